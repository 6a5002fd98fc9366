// The resources of the shipped executable, read from the file itself.
#include <windows.h>
#include <imagehlp.h>
#include <msxml2.h>

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/control_ids.h"
#include "res/version.h"

namespace {
// GetModuleFileNameA(nullptr) gives the running test program's own full path, and everything after
// its last backslash is overwritten. C:\out\tests.exe thus becomes C:\out\ondrel.exe: both
// programs must sit in one directory, while the current directory doesn't matter.
std::string ProgramPath()
{
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::strcpy(std::strrchr(path, '\\') + 1, "ondrel.exe");
    return path;
}

// The file is loaded on the first call and the handle, or the null of a failed load, is kept for
// every later call. Nothing frees it, so pointers returned by Resource() stay valid across tests.
HMODULE Program()
{
    static HMODULE module = [] {
        // Mapping as a data file runs no code of the program. Windows marks such a handle in its
        // low bits, so it isn't a plain image address; the checksum test masks those bits off.
        return LoadLibraryExA(ProgramPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    }();
    return module;
}

// Takes type before name, the reverse of FindResourceA; both are LPCSTR, so swapped arguments
// would still compile. When the resource isn't found the result is null and *size is left as it
// was. The pointer leads into the mapped file and mustn't be freed or written to.
const BYTE *Resource(LPCSTR type, LPCSTR name, DWORD *size = nullptr)
{
    HRSRC found = FindResourceA(Program(), name, type);
    if (!found)
        return nullptr;
    if (size)
        *size = SizeofResource(Program(), found);
    return (const BYTE *)LockResource(LoadResource(Program(), found));
}

// Reads a dialog template in its original (not extended) form.
struct Reader {
    // The read position, moved on by every call below. It carries no end, so a caller must ask for
    // exactly the fields the format has, in their order.
    const BYTE *p;
    // Copied with memcpy because a field may lie at an address that isn't a multiple of its size.
    WORD word() { WORD w; std::memcpy(&w, p, 2); p += 2; return w; }
    DWORD dword() { DWORD d; std::memcpy(&d, p, 4); p += 4; return d; }
    short coord() { return (short)word(); }
    // Reads 16-bit characters up to and including the zero that ends them, so an empty text still
    // uses up two bytes. Each character is cut to one byte, enough for the plain ASCII expected
    // here.
    std::string text()
    {
        std::string s;
        for (WORD c; (c = word()) != 0;)
            s += char(c);
        return s;
    }
    // A name or an ordinal; ordinals of the predefined classes become their names.
    std::string nameOrOrdinal()
    {
        // Only peeked at: unless it is the 0xFFFF marker, this word is already the first character
        // of the text, or the zero of an empty one, and text() has to read it again.
        WORD first;
        std::memcpy(&first, p, 2);
        if (first != 0xFFFF)
            return text();
        p += 2;
        // The words FFFF 0080 give "BUTTON". A class not listed here, such as FFFF 0083, gives
        // "#131", so a failed comparison still shows which one was found.
        switch (WORD ordinal = word()) {
        case 0x80: return "BUTTON";
        case 0x81: return "EDIT";
        case 0x82: return "STATIC";
        case 0x85: return "COMBOBOX";
        default: return "#" + std::to_string(ordinal);
        }
    }
    // Rounds up to a multiple of four: an address ending in 2 moves to 4, one ending in 4 stays.
    // It works on the address, not on the offset into the template, so the template itself must
    // start on such a boundary.
    void align() { p = (const BYTE *)(((UINT_PTR)p + 3) & ~UINT_PTR(3)); }
};

// One expected control, with its fields spelled as Reader returns them: cls is the name
// nameOrOrdinal() gives for the class ordinal. Position and size are in dialog units, not pixels.
struct ControlRow {
    int id;
    const char *cls;
    const char *text;
    DWORD style;
    DWORD exStyle;
    short x, y, cx, cy;
};

// Styles are compared for equality, so these sets must name every bit in the template. The low
// bits mean different things to each window class; GROUP, for instance, comes to 0x50000007.
const DWORD CHILD = WS_CHILD | WS_VISIBLE;
const DWORD GROUP = CHILD | BS_GROUPBOX;
// SS_LEFT is zero, so this equals CHILD; it is written out to show the alignment.
const DWORD LABEL = CHILD | SS_LEFT;
const DWORD COMBO = CHILD | CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP;
const DWORD DROPLIST = CHILD | CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
const DWORD RADIO = CHILD | BS_AUTORADIOBUTTON | WS_TABSTOP;
const DWORD EDGE = WS_EX_CLIENTEDGE;

// Rows follow the template's order, which is also the tab order, so moving a row means moving the
// control. WS_GROUP on the first radio button of each pair separates the pairs; without it,
// automatic radio buttons would clear buttons of another pair. The height of 80 on combo boxes
// includes the dropped list.
const ControlRow CONTROLS[] = {
    {IDC_VIDEO_GROUP, "BUTTON", "Video", GROUP, 0, 4, 44, 228, 75},
    {IDC_B_GROUP, "BUTTON", "Audio B", GROUP, 0, 118, 116, 114, 95},
    {IDC_A_GROUP, "BUTTON", "Audio A", GROUP, 0, 4, 116, 113, 95},
    {IDC_B_IL_GROUP, "BUTTON", "Audio B  Interleaving", GROUP, 0, 118, 208, 114, 43},
    {IDC_A_IL_GROUP, "BUTTON", "Audio A  Interleaving", GROUP, 0, 4, 208, 113, 43},
    {IDC_SIZE_LABEL, "STATIC", "Target size (KB)", LABEL, 0, 10, 8, 64, 9},
    {IDC_SIZE_PRESET, "COMBOBOX", "", COMBO, 0, 66, 6, 78, 80},
    {IDC_MUL_LABEL, "STATIC", "*", LABEL, 0, 147, 8, 8, 9},
    {IDC_SIZE_MUL, "COMBOBOX", "", COMBO, 0, 154, 6, 32, 80},
    {IDC_DIV_LABEL, "STATIC", "/", LABEL, 0, 190, 8, 8, 9},
    {IDC_SIZE_DIV, "COMBOBOX", "", COMBO, 0, 196, 6, 32, 80},
    {IDC_BITRATE_LABEL, "STATIC", "Bitrate = ", LABEL, 0, 10, 24, 36, 9},
    {IDC_BITRATE, "EDIT", "", CHILD | ES_READONLY | WS_TABSTOP, 0, 46, 24, 98, 13},
    {IDC_SIZE_KB, "EDIT", "", CHILD | WS_TABSTOP, EDGE, 154, 22, 74, 13},
    {IDC_BY_DURATION, "BUTTON", "Duration", RADIO | WS_GROUP, 0, 20, 62, 40, 11},
    {IDC_BY_FRAMES, "BUTTON", "Frames", RADIO, 0, 20, 78, 40, 11},
    {IDC_HOURS_LABEL, "STATIC", "hours", LABEL, 0, 75, 52, 24, 9},
    {IDC_HOURS, "EDIT", "1", CHILD | ES_NUMBER | WS_DISABLED | WS_TABSTOP, EDGE, 70, 62, 28, 13},
    {IDC_MINUTES_LABEL, "STATIC", "minutes", LABEL, 0, 102, 52, 32, 9},
    {IDC_MINUTES, "EDIT", "30", CHILD | ES_NUMBER | WS_DISABLED | WS_TABSTOP, EDGE, 100, 62, 28, 13},
    {IDC_SECONDS_LABEL, "STATIC", "seconds", LABEL, 0, 139, 52, 40, 9},
    {IDC_SECONDS, "EDIT", "0.000", CHILD | WS_DISABLED | WS_TABSTOP, EDGE, 130, 62, 46, 13},
    {IDC_FRAMES, "EDIT", "135000", CHILD | ES_NUMBER | WS_TABSTOP, EDGE, 70, 78, 58, 13},
    {IDC_FPS_LABEL, "STATIC", "Frames per second", LABEL, 0, 134, 96, 62, 9},
    {IDC_FPS, "COMBOBOX", "", COMBO, 0, 70, 94, 58, 80},
    {IDC_A_TRACKS_LABEL, "STATIC", "Tracks", LABEL, 0, 12, 130, 24, 9},
    {IDC_A_TRACKS, "COMBOBOX", "", COMBO, 0, 44, 128, 64, 80},
    {IDC_A_FORMAT_LABEL, "STATIC", "Format", LABEL, 0, 12, 146, 22, 9},
    {IDC_A_FORMAT, "COMBOBOX", "", DROPLIST, 0, 44, 144, 64, 80},
    {IDC_A_BY_RATE, "BUTTON", "kbps", RADIO | WS_GROUP, 0, 10, 170, 30, 11},
    {IDC_A_BY_SIZE, "BUTTON", "KB", RADIO, 0, 10, 186, 24, 11},
    {IDC_A_RATE, "COMBOBOX", "", COMBO, 0, 44, 170, 64, 80},
    {IDC_A_SIZE, "EDIT", "", CHILD | WS_DISABLED | WS_TABSTOP, EDGE, 44, 186, 64, 13},
    {IDC_A_IL_LABEL, "STATIC", "Frames", LABEL, 0, 12, 222, 26, 9},
    {IDC_A_IL_FRAMES, "COMBOBOX", "", COMBO, 0, 44, 220, 64, 80},
    {IDC_A_IL_DELAY, "STATIC", "0 ms", LABEL, 0, 44, 236, 64, 9},
    {IDC_B_TRACKS_LABEL, "STATIC", "Tracks", LABEL, 0, 126, 130, 24, 9},
    {IDC_B_TRACKS, "COMBOBOX", "", COMBO, 0, 158, 128, 64, 80},
    {IDC_B_FORMAT_LABEL, "STATIC", "Format", LABEL, 0, 126, 146, 22, 9},
    {IDC_B_FORMAT, "COMBOBOX", "", DROPLIST, 0, 158, 144, 64, 80},
    {IDC_B_BY_RATE, "BUTTON", "kbps", RADIO | WS_GROUP, 0, 124, 170, 30, 11},
    {IDC_B_BY_SIZE, "BUTTON", "KB", RADIO, 0, 124, 186, 24, 11},
    {IDC_B_RATE, "COMBOBOX", "", COMBO, 0, 158, 170, 64, 80},
    {IDC_B_SIZE, "EDIT", "", CHILD | WS_DISABLED | WS_TABSTOP, EDGE, 158, 186, 64, 13},
    {IDC_B_IL_LABEL, "STATIC", "Frames", LABEL, 0, 126, 222, 26, 9},
    {IDC_B_IL_FRAMES, "COMBOBOX", "", COMBO, 0, 158, 220, 64, 80},
    {IDC_B_IL_DELAY, "STATIC", "0 ms", LABEL, 0, 158, 236, 64, 9},
    {IDC_FRAME_OVERHEAD, "BUTTON", "Frame overhead", CHILD | BS_AUTOCHECKBOX | WS_TABSTOP, 0, 12, 258, 68, 8},
    {IDC_CLOSE_BUTTON, "BUTTON", "Close", CHILD | BS_PUSHBUTTON | WS_TABSTOP, 0, 178, 256, 52, 15},
};
} // namespace

TEST(Resources, DialogTemplateHeader)
{
    // Checked first, so that a program that didn't load isn't mistaken for one without a dialog.
    ASSERT_NE(Program(), nullptr);
    const BYTE *data = Resource(RT_DIALOG, MAKEINTRESOURCEA(IDD_MAIN));
    ASSERT_NE(data, nullptr);
    Reader r{data};
    EXPECT_EQ(r.dword(), 0x10CA0840u); // visible, caption, system menu, minimize box, centred, font
    EXPECT_EQ(r.dword(), 0u);
    // Must equal the number of rows in CONTROLS; adding or removing a control changes both.
    EXPECT_EQ(r.word(), 49);
    EXPECT_EQ(r.coord(), 0);
    EXPECT_EQ(r.coord(), 0);
    EXPECT_EQ(r.coord(), 236);
    EXPECT_EQ(r.coord(), 276);
    EXPECT_EQ(r.nameOrOrdinal(), ""); // no menu
    EXPECT_EQ(r.nameOrOrdinal(), ""); // the standard dialog class
    EXPECT_EQ(r.text(), "");          // caption comes with the first pass
    // The point size and face name are present only because the style above includes DS_SETFONT
    // (0x40).
    EXPECT_EQ(r.word(), 8);
    EXPECT_EQ(r.text(), "Tahoma");
}

TEST(Resources, DialogControlsInTemplateOrder)
{
    Reader r{Resource(RT_DIALOG, MAKEINTRESOURCEA(IDD_MAIN))};
    ASSERT_NE(r.p, nullptr);
    // The fixed part of the header: two DWORDs, the control count and four coordinates, 4 + 4 + 2
    // + 8 = 18 bytes.
    r.p += 18;
    // Menu, class, caption, point size and face name are read only to get past them, since their
    // lengths vary with their content.
    r.nameOrOrdinal();
    r.nameOrOrdinal();
    r.text();
    r.word();
    r.text();
    for (const ControlRow &want : CONTROLS) {
        SCOPED_TRACE(want.id);
        // Each item starts on a four-byte boundary, but the texts before it can end on any even
        // address. Without this step every later field would be read from the wrong place.
        r.align();
        // The original form stores the style before the extended style; the extended form has them
        // the other way round.
        EXPECT_EQ(r.dword(), want.style);
        EXPECT_EQ(r.dword(), want.exStyle);
        EXPECT_EQ(r.coord(), want.x);
        EXPECT_EQ(r.coord(), want.y);
        EXPECT_EQ(r.coord(), want.cx);
        EXPECT_EQ(r.coord(), want.cy);
        EXPECT_EQ(r.word(), want.id);
        EXPECT_EQ(r.nameOrOrdinal(), want.cls);
        EXPECT_EQ(r.nameOrOrdinal(), want.text);
        // Reading this also moves past the item's last field. Were it not zero, the data after it
        // would not be skipped and the following rows would fail too.
        EXPECT_EQ(r.word(), 0); // no creation data
    }
}

TEST(Resources, IconIsOne32x32ImageAt16Colours)
{
    const BYTE *group = Resource(RT_GROUP_ICON, MAKEINTRESOURCEA(IDI_MAIN));
    ASSERT_NE(group, nullptr);
    Reader r{group};
    EXPECT_EQ(r.word(), 0);
    EXPECT_EQ(r.word(), 1); // icons
    EXPECT_EQ(r.word(), 1); // one image
    // Width, height and colour count are single bytes. Indexing doesn't move the reader, so the
    // four bytes, with the reserved one, are stepped over below.
    EXPECT_EQ(r.p[0], 32);
    EXPECT_EQ(r.p[1], 32);
    EXPECT_EQ(r.p[2], 16);
    r.p += 4;
    EXPECT_EQ(r.word(), 1); // planes
    EXPECT_EQ(r.word(), 4); // bits per pixel
    // Skips the size in bytes of the image.
    r.dword();
    // This number links the directory to its image, which is why RT_ICON 1 is fetched next.
    EXPECT_EQ(r.word(), 1); // icon resource 1

    const BYTE *image = Resource(RT_ICON, MAKEINTRESOURCEA(1));
    ASSERT_NE(image, nullptr);
    BITMAPINFOHEADER header;
    std::memcpy(&header, image, sizeof header);
    EXPECT_EQ(header.biWidth, 32);
    EXPECT_EQ(header.biHeight, 64); // colour image and mask
    EXPECT_EQ(header.biBitCount, 4);
}

TEST(Resources, ManifestAsksForCommonControls6AsInvoker)
{
    DWORD size = 0;
    // Resource type 24 is RT_MANIFEST, and 1 is the name under which a program's own manifest is
    // looked up. The size is needed because the data has no terminating zero.
    const BYTE *data = Resource(MAKEINTRESOURCEA(24), MAKEINTRESOURCEA(1), &size);
    ASSERT_NE(data, nullptr);
    std::string manifest((const char *)data, size);
    // These are compared as raw text, so attribute order, spacing and quotes must match exactly.
    // The macros must be string literals, as they are joined to their neighbours at compile time.
    for (const char *part :
         {"<assemblyIdentity type=\"win32\" name=\"Ondrel.Ondrel\" version=\"" ONDREL_VERSION_TEXT
          "\" processorArchitecture=\"*\"/>",
          "<description>" ONDREL_DESCRIPTION "</description>",
          "name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"",
          "<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>"})
        EXPECT_NE(manifest.find(part), std::string::npos) << part;
}

namespace {
// One element of the manifest as an XML parser sees it.
struct XmlElement {
    // Names are stored without any prefix and namespaces separately, so the comparison doesn't
    // depend on which prefix the manifest uses.
    std::wstring name, nameSpace, text, parentName, parentNameSpace;
};

// Takes over the string: copies it, then frees it. A null BSTR, as for an element with no
// namespace, becomes an empty string.
std::wstring Take(BSTR text)
{
    std::wstring taken = text ? text : L"";
    SysFreeString(text);
    return taken;
}

std::vector<XmlElement> ElementsNamed(IXMLDOMDocument *document, const wchar_t *name)
{
    std::vector<XmlElement> found;
    BSTR tag = SysAllocString(name);
    IXMLDOMNodeList *list = nullptr;
    document->getElementsByTagName(tag, &list);
    SysFreeString(tag);
    long count = 0;
    list->get_length(&count);
    for (long i = 0; i < count; ++i) {
        IXMLDOMNode *node = nullptr, *parent = nullptr;
        list->get_item(i, &node);
        XmlElement e;
        // One variable serves all the getters; Take() frees each string before the next getter
        // overwrites the pointer.
        BSTR text = nullptr;
        node->get_baseName(&text), e.name = Take(text);
        node->get_namespaceURI(&text), e.nameSpace = Take(text);
        node->get_text(&text), e.text = Take(text);
        node->get_parentNode(&parent);
        parent->get_baseName(&text), e.parentName = Take(text);
        parent->get_namespaceURI(&text), e.parentNameSpace = Take(text);
        parent->Release();
        node->Release();
        found.push_back(e);
    }
    list->Release();
    return found;
}
} // namespace

// Read by a real XML parser, as the system's loader would read it: a wrong
// namespace would leave the declaration unseen, or stop the program on Windows.
TEST(Resources, ManifestDeclaresSystemDpiAwareness)
{
    DWORD size = 0;
    const BYTE *data = Resource(MAKEINTRESOURCEA(24), MAKEINTRESOURCEA(1), &size);
    ASSERT_NE(data, nullptr);
    // Only S_OK will do: S_FALSE would mean COM had already been initialised on this thread.
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    CLSID parser;
    ASSERT_EQ(CLSIDFromProgID(L"Msxml2.DOMDocument.3.0", &parser), S_OK);
    IXMLDOMDocument *document = nullptr;
    ASSERT_EQ(CoCreateInstance(parser, nullptr, CLSCTX_INPROC_SERVER,
                               IID_IXMLDOMDocument, (void **)&document),
              S_OK);
    // Otherwise load() could return before parsing ends and the queries below would see an
    // unfinished document.
    document->put_async(VARIANT_FALSE);
    // Loaded from its bytes, so the parser honours the encoding it declares.
    VARIANT bytes;
    VariantInit(&bytes);
    V_VT(&bytes) = VT_ARRAY | VT_UI1;
    // The variant owns this array, so VariantClear() frees it after the load.
    V_ARRAY(&bytes) = SafeArrayCreateVector(VT_UI1, 0, size);
    std::memcpy(V_ARRAY(&bytes)->pvData, data, size);
    VARIANT_BOOL loaded = VARIANT_FALSE;
    document->load(bytes, &loaded);
    VariantClear(&bytes);
    ASSERT_EQ(loaded, VARIANT_TRUE);

    const wchar_t *V1 = L"urn:schemas-microsoft-com:asm.v1";
    const wchar_t *V3 = L"urn:schemas-microsoft-com:asm.v3";
    const wchar_t *SMI2005 = L"http://schemas.microsoft.com/SMI/2005/WindowsSettings";
    const wchar_t *SMI2016 = L"http://schemas.microsoft.com/SMI/2016/WindowsSettings";
    // An element's text includes that of its descendants, with white space between them dropped.
    // The two inner settings, "true" and "system", therefore make "truesystem" for both enclosing
    // elements.
    const struct {
        const wchar_t *name, *nameSpace, *text, *parent, *parentNameSpace;
    } expected[] = {
        {L"application", V3, L"truesystem", L"assembly", V1},
        {L"windowsSettings", V3, L"truesystem", L"application", V3},
        {L"dpiAware", SMI2005, L"true", L"windowsSettings", V3},
        {L"dpiAwareness", SMI2016, L"system", L"windowsSettings", V3},
    };
    for (const auto &e : expected) {
        std::vector<XmlElement> found = ElementsNamed(document, e.name);
        // Exactly one, so a repeated declaration fails as well, and found[0] below is sure to
        // exist.
        ASSERT_EQ(found.size(), 1u) << "one <" << std::string(e.name, e.name + wcslen(e.name)) << ">";
        EXPECT_EQ(found[0].nameSpace, e.nameSpace);
        EXPECT_EQ(found[0].text, e.text);
        EXPECT_EQ(found[0].parentName, e.parent);
        EXPECT_EQ(found[0].parentNameSpace, e.parentNameSpace);
    }
    // The document must be released before COM is shut down.
    document->Release();
    CoUninitialize();
}

TEST(Resources, VersionRecord)
{
    DWORD size = 0;
    const BYTE *data = Resource(RT_VERSION, MAKEINTRESOURCEA(1), &size);
    ASSERT_NE(data, nullptr);
    // VerQueryValueA returns pointers that last only as long as the block it searches, so this
    // copy must outlive fixed and value.
    std::vector<BYTE> copy(data, data + size);
    VS_FIXEDFILEINFO *fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(copy.data(), "\\", (void **)&fixed, &length));
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(fixed->dwFileOS, DWORD(VOS__WINDOWS32));
    EXPECT_EQ(fixed->dwFileType, DWORD(VFT_APP));
    // 040904E4 names the string table: language 0409, US English, and code page 04E4, which is
    // 1252. It is separate from the language of the resource itself, which AllAreLanguageNeutral
    // wants neutral.
    const struct {
        const char *path, *value;
    } strings[] = {{"\\StringFileInfo\\040904E4\\FileDescription", ONDREL_DESCRIPTION},
                   {"\\StringFileInfo\\040904E4\\FileVersion", ONDREL_VERSION_TEXT},
                   {"\\StringFileInfo\\040904E4\\CompanyName", ONDREL_COMPANY}};
    for (const auto &s : strings) {
        char *value = nullptr;
        ASSERT_TRUE(VerQueryValueA(copy.data(), s.path, (void **)&value, &length)) << s.path;
        EXPECT_STREQ(value, s.value);
    }
}

namespace {
// Innermost of three nested enumerations: CollectType goes through the names of a type,
// CollectName through the languages of a name, and this adds one entry for each. The vector's
// address travels through all of them as out. Returning TRUE keeps the enumeration going.
BOOL CALLBACK CollectLanguage(HMODULE, LPCSTR, LPCSTR, WORD language, LONG_PTR out)
{
    ((std::vector<WORD> *)out)->push_back(language);
    return TRUE;
}
BOOL CALLBACK CollectName(HMODULE module, LPCSTR type, LPSTR name, LONG_PTR out)
{
    return EnumResourceLanguagesA(module, type, name, CollectLanguage, out);
}
BOOL CALLBACK CollectType(HMODULE module, LPSTR type, LONG_PTR out)
{
    return EnumResourceNamesA(module, type, CollectName, out);
}
} // namespace

// The linker writes the header's checksum and no time stamp, so the same
// sources always give the same bytes and the checksum stays correct.
TEST(Executable, HeaderChecksumIsCorrectAndNoTimeIsStamped)
{
    DWORD stored = 0, computed = 0;
    ASSERT_EQ(MapFileAndCheckSumA(ProgramPath().c_str(), &stored, &computed), CHECKSUM_SUCCESS);
    // Zero would mean that no checksum was written at all.
    EXPECT_NE(stored, 0u);
    EXPECT_EQ(stored, computed);
    // Clears the data-file marks in the low two bits, leaving the address where the file's first
    // byte is mapped.
    const BYTE *image = (const BYTE *)((ULONG_PTR)Program() & ~(ULONG_PTR)3);
    LONG header;
    // The DOS header keeps the offset of the PE header at 0x3C.
    std::memcpy(&header, image + 0x3C, sizeof header);
    // The time stamp lies before the part that differs between 32-bit and 64-bit images, so this
    // layout finds it in either.
    IMAGE_NT_HEADERS32 nt;
    std::memcpy(&nt, image + header, sizeof nt);
    EXPECT_EQ(nt.FileHeader.TimeDateStamp, 0u);
}

TEST(Resources, AllAreLanguageNeutral)
{
    std::vector<WORD> languages;
    EnumResourceTypesA(Program(), CollectType, (LONG_PTR)&languages);
    // Counts every combination of type, name and language: a second icon image, or one resource in
    // two languages, would make six.
    EXPECT_EQ(languages.size(), 5u); // dialog, icon, icon group, manifest, version
    for (WORD language : languages)
        EXPECT_EQ(language, MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL));
}
