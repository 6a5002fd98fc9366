// Fields whose text is wider than the field: every key and message that edits
// the text, in a plain edit, a digit-only edit and a combo box's edit. An
// insertion is refused and leaves text and caret alone; a deletion removes
// exactly what it should; the heap stays whole.
#include <windows.h>

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "live_dialog.h"
#include "template_dialog.h"
#include "wine_differences.h"

namespace {
HWND EditOf(LiveDialog &d, int id)
{
    HWND inner = FindWindowExA(d.item(id), nullptr, "Edit", nullptr);
    return inner ? inner : d.item(id);
}

// Digits, as many as make the text wider than the field, and six more: the
// text outside any selection of the table stays wider than the field.
std::string OverfullDigits(HWND edit)
{
    std::string text;
    while (TextWidth(edit, text) <= FieldWidth(edit))
        text += char('1' + text.size() % 9);
    return text + "123456";
}

// A text exactly this many pixels wide, of digits and narrower characters.
std::string TextOfWidth(HWND edit, int width)
{
    for (std::string digits = OverfullDigits(edit); !digits.empty(); digits.pop_back())
        for (const char *narrow : {".", " ", "-", ","})
            for (std::string text = digits; TextWidth(edit, text) <= width; text += narrow)
                if (TextWidth(edit, text) == width)
                    return text;
    return "";
}

void SetKeys(bool shift, bool control)
{
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[VK_SHIFT] = shift ? 0x80 : 0;
    keys[VK_CONTROL] = control ? 0x80 : 0;
    SetKeyboardState(keys);
}

std::string Clipboard()
{
    OpenClipboard(nullptr);
    HANDLE data = GetClipboardData(CF_TEXT);
    std::string text = data ? (const char *)GlobalLock(data) : "";
    if (data)
        GlobalUnlock(data);
    CloseClipboard();
    return text;
}

DWORD Caret(HWND edit, DWORD *end)
{
    DWORD start = 0;
    SendMessageA(edit, EM_GETSEL, (WPARAM)&start, (LPARAM)end);
    return start;
}

// A position in the text: from the start, or counted back from its end.
const int END = -1, MIDDLE = -100;
DWORD At(int position, size_t length)
{
    if (position == MIDDLE)
        return DWORD(length / 2);
    return position < 0 ? DWORD(int(length) + position + 1) : DWORD(position);
}

void Char(HWND edit, WPARAM c) { PostMessageA(edit, WM_CHAR, c, 1); }

void Key(HWND edit, UINT key, bool shift, bool control)
{
    SetKeys(shift, control);
    PostMessageA(edit, WM_KEYDOWN, key, 1);
    PostMessageA(edit, WM_KEYUP, key, 0xC0000001);
}

struct Action {
    const char *name;
    int selectFrom, selectTo;           // before the action
    std::function<void(HWND)> act;
    int removeFrom, removeTo;           // what it removes; equal: nothing
    bool cuts;
};

const Action ACTIONS[] = {
    {"type at the start", 0, 0, [](HWND e) { Char(e, '5'); }, 0, 0, false},
    {"type in the middle", MIDDLE, MIDDLE, [](HWND e) { Char(e, '5'); }, 0, 0, false},
    {"type at the end", END, END, [](HWND e) { Char(e, '5'); }, 0, 0, false},
    {"Backspace at position 1", 1, 1, [](HWND e) { Char(e, VK_BACK); }, 0, 1, false},
    {"Backspace at the end", END, END, [](HWND e) { Char(e, VK_BACK); }, END - 1, END, false},
    {"Delete at position 0", 0, 0, [](HWND e) { Key(e, VK_DELETE, false, false); }, 0, 1, false},
    {"Shift+Delete on a selection", 2, 5, [](HWND e) { Key(e, VK_DELETE, true, false); }, 2, 5, true},
    {"Ctrl+Delete", 3, 3, [](HWND e) { Key(e, VK_DELETE, false, true); }, 3, END, false},
    {"Shift+Insert", 3, 3, [](HWND e) { Key(e, VK_INSERT, true, false); }, 0, 0, false},
    {"Ctrl+V", 3, 3, [](HWND e) { Char(e, 0x16); }, 0, 0, false},
    {"Ctrl+X", 1, 4, [](HWND e) { Char(e, 0x18); }, 1, 4, true},
    {"Ctrl+Z", END, END, [](HWND e) { Char(e, 0x1A); }, 0, 0, false},
    {"type over a selection", 2, 6, [](HWND e) { Char(e, '5'); }, 2, 6, false},
    {"paste over a selection", 2, 6, [](HWND e) { PostMessageA(e, WM_PASTE, 0, 0); }, 2, 6, false},
    {"WM_CLEAR", 0, 2, [](HWND e) { PostMessageA(e, WM_CLEAR, 0, 0); }, 0, 2, false},
    {"EM_REPLACESEL", 3, 3, [](HWND e) { SendMessageA(e, EM_REPLACESEL, TRUE, (LPARAM)"7"); }, 0, 0, false},
    {"WM_IME_CHAR", 0, 0, [](HWND e) { PostMessageA(e, WM_IME_CHAR, '5', 1); }, 0, 0, false},
    {"middle click", 3, 3,
     [](HWND e) {
         PostMessageA(e, WM_MBUTTONDOWN, MK_MBUTTON, MAKELPARAM(5, 5));
         PostMessageA(e, WM_MBUTTONUP, 0, MAKELPARAM(5, 5));
     },
     0, 0, false},
};

struct Field {
    const char *name;
    int id;
};
const Field FIELDS[] = {{"plain edit", IDC_SIZE_KB}, {"digit-only edit", IDC_FRAMES},
                        {"combo box edit", IDC_A_RATE}};
} // namespace

TEST(OverfullEdit, EveryEditOfTheTextInEveryKindOfField)
{
    for (const Field &f : FIELDS) {
        for (const Action &a : ACTIONS) {
            SCOPED_TRACE(std::string(f.name) + ": " + a.name);
            LiveDialog d;
            HWND edit = EditOf(d, f.id);
            std::string text = OverfullDigits(edit);
            SendMessageA(edit, WM_SETTEXT, 0, (LPARAM)text.c_str());
            d.focus(f.id);
            SendMessageA(edit, EM_SETSEL, At(a.selectFrom, text.size()), At(a.selectTo, text.size()));
            PutOnClipboard("42");
            d.pump();
            d.passes = 0;

            a.act(edit);
            d.pump();
            SetKeys(false, false);

            DWORD from = At(a.removeFrom, text.size()), to = At(a.removeTo, text.size());
            std::string expected = text;
            expected.erase(from, to - from);
            EXPECT_EQ(WindowText(edit), expected);
            DWORD end = 0, start = Caret(edit, &end);
            if (from < to) {
                EXPECT_EQ(start, from);
                EXPECT_EQ(end, from);
            } else {
                EXPECT_EQ(start, At(a.selectFrom, text.size()));
                EXPECT_EQ(end, At(a.selectTo, text.size()));
            }
            EXPECT_EQ(d.passes, from < to ? 1 : 0);
            if (a.cuts) {
                EXPECT_EQ(Clipboard(), text.substr(from, to - from));
            }
            EXPECT_TRUE(HeapValidate(GetProcessHeap(), 0, nullptr));
        }
    }
}

// At exactly the field's width the edit itself refuses the key; a pixel more
// and nothing inserted could fit.
TEST(OverfullEdit, ExactlyTheFieldsWidthAndAPixelMore)
{
    for (int extra : {0, 1}) {
        SCOPED_TRACE(extra);
        LiveDialog d;
        HWND edit = EditOf(d, IDC_SIZE_KB);
        std::string text = TextOfWidth(edit, FieldWidth(edit) + extra);
        ASSERT_FALSE(text.empty()) << "no text of that width";
        SendMessageA(edit, WM_SETTEXT, 0, (LPARAM)text.c_str());
        d.focus(IDC_SIZE_KB);
        for (int position : {0, END}) {
            SendMessageA(edit, EM_SETSEL, At(position, text.size()), At(position, text.size()));
            d.passes = 0;
            Char(edit, '5');
            d.pump();
            EXPECT_EQ(WindowText(edit), text);
            {
                // Under Wine the edit reports the key it refused, which runs
                // one pass over unchanged fields; a pixel more and the
                // program refuses the key before the edit sees it.
                WineDifference refusedKeyNotifies(WINE_FULL_EDIT_NOTIFIES, extra == 0);
                EXPECT_EQ(d.passes, 0);
            }
            EXPECT_TRUE(HeapValidate(GetProcessHeap(), 0, nullptr));
        }
    }
}

// A field that fits is the edit's own: typing inserts.
TEST(OverfullEdit, AFieldThatFitsIsLeftToTheEdit)
{
    LiveDialog d;
    HWND edit = EditOf(d, IDC_A_RATE);
    d.focus(IDC_A_RATE);
    SendMessageA(edit, EM_SETSEL, 0, 0);
    d.passes = 0;
    Char(edit, '1');
    d.pump();
    EXPECT_EQ(WindowText(edit), "1192");
    EXPECT_EQ(d.passes, 1);
}
