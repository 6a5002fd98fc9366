#include "web/page_state.h"

#include <stdio.h>
#include <string.h>

#include "core/control_ids.h"
#include "core/start_state.h"

// In the dialog's tab order.
const PageFieldInfo PAGE_FIELDS[PAGE_FIELD_COUNT] = {
    {IDC_SIZE_PRESET, "size-preset", PAGE_COMBO},
    {IDC_SIZE_MUL, "size-mul", PAGE_COMBO},
    {IDC_SIZE_DIV, "size-div", PAGE_COMBO},
    {IDC_BITRATE, "bitrate", PAGE_OUTPUT},
    {IDC_SIZE_KB, "size-kb", PAGE_EDIT},
    {IDC_BY_DURATION, "by-duration", PAGE_RADIO},
    {IDC_BY_FRAMES, "by-frames", PAGE_RADIO},
    {IDC_HOURS, "hours", PAGE_EDIT},
    {IDC_MINUTES, "minutes", PAGE_EDIT},
    {IDC_SECONDS, "seconds", PAGE_EDIT},
    {IDC_FRAMES, "frames", PAGE_EDIT},
    {IDC_FPS, "fps", PAGE_COMBO},
    {IDC_A_TRACKS, "a-tracks", PAGE_COMBO},
    {IDC_A_FORMAT, "a-format", PAGE_LIST},
    {IDC_A_BY_RATE, "a-by-rate", PAGE_RADIO},
    {IDC_A_BY_SIZE, "a-by-size", PAGE_RADIO},
    {IDC_A_RATE, "a-rate", PAGE_COMBO},
    {IDC_A_SIZE, "a-size", PAGE_EDIT},
    {IDC_A_IL_FRAMES, "a-il-frames", PAGE_COMBO},
    {IDC_A_IL_DELAY, "a-il-delay", PAGE_OUTPUT},
    {IDC_B_TRACKS, "b-tracks", PAGE_COMBO},
    {IDC_B_FORMAT, "b-format", PAGE_LIST},
    {IDC_B_BY_RATE, "b-by-rate", PAGE_RADIO},
    {IDC_B_BY_SIZE, "b-by-size", PAGE_RADIO},
    {IDC_B_RATE, "b-rate", PAGE_COMBO},
    {IDC_B_SIZE, "b-size", PAGE_EDIT},
    {IDC_B_IL_FRAMES, "b-il-frames", PAGE_COMBO},
    {IDC_B_IL_DELAY, "b-il-delay", PAGE_OUTPUT},
    {IDC_FRAME_OVERHEAD, "frame-overhead", PAGE_CHECK},
    {PAGE_MODE_XVID, "mode-xvid", PAGE_MODE},
    {PAGE_MODE_DIVX, "mode-divx", PAGE_MODE},
};

static const int BY_SIZE_IDS[2] = {IDC_A_BY_SIZE, IDC_B_BY_SIZE};

// A function, not a column of the table: the lists are references into the
// core, and the module runs no constructors.
const PresetList *PagePresets(int id)
{
    switch (id) {
    case IDC_SIZE_PRESET:
        return &PRESETS_SIZE;
    case IDC_SIZE_MUL:
        return &PRESETS_MULTIPLIER;
    case IDC_SIZE_DIV:
        return &PRESETS_DIVISOR;
    case IDC_FPS:
        return &PRESETS_FPS;
    case IDC_A_TRACKS:
    case IDC_B_TRACKS:
        return &PRESETS_TRACKS;
    case IDC_A_FORMAT:
    case IDC_B_FORMAT:
        return &PRESETS_FORMAT;
    case IDC_A_RATE:
    case IDC_B_RATE:
        return &PRESETS_RATE;
    case IDC_A_IL_FRAMES:
    case IDC_B_IL_FRAMES:
        return &PRESETS_INTERLEAVE;
    }
    return 0;
}

static const char *const SOURCE_NAMES[2] = {"presets", "typed"};
static const char *const MODE_NAMES[2] = {"xvid", "divx"};
static const char TITLE[] = " Ondrel";

int PageFieldIndex(int id)
{
    for (int i = 0; i < PAGE_FIELD_COUNT; ++i)
        if (PAGE_FIELDS[i].id == id)
            return i;
    return -1;
}

static PageField &Field(PageState *page, int id) { return page->fields[PageFieldIndex(id)]; }
static const PageField &Field(const PageState &page, int id)
{
    return page.fields[PageFieldIndex(id)];
}

// The other radio button of the pair: each pair has neighbouring identifiers,
// the first of them odd.
static int RadioPartner(int id) { return id % 2 ? id + 1 : id - 1; }

static void SetText(PageField *field, const char *text)
{
    snprintf(field->text, FIELD_TEXT_SIZE, "%s", text);
}

static void ReadText(void *context, int id, char text[FIELD_TEXT_SIZE])
{
    snprintf(text, FIELD_TEXT_SIZE, "%s", PageText(*(const PageState *)context, id));
}

static bool ReadChecked(void *context, int id) { return PageChecked(*(const PageState *)context, id); }

static int ReadSelection(void *context, int id)
{
    return PageSelection(*(const PageState *)context, id);
}

void PagePass(PageState *page, int trigger)
{
    page->source = SizeSourceAfter(page->source, trigger);
    FieldReader reader = {page, ReadText, ReadChecked, ReadSelection};
    page->inputs = ReadInputs(reader, page->source);
    page->results = Compute(page->inputs);
    FieldWrite writes[PASS_WRITES_MAX];
    page->writtenCount = PassWrites(page->inputs, page->results, writes);
    for (int i = 0; i < page->writtenCount; ++i) {
        SetText(&Field(page, writes[i].id), writes[i].text);
        page->written[i] = writes[i].id;
    }
}

// A change runs a pass when the dialog's would; buttons carry no trigger.
static void AfterChange(PageState *page, int id, bool carriesTrigger)
{
    page->writtenCount = 0;
    if (ChangeRecalculates(id))
        PagePass(page, carriesTrigger ? id : 0);
}

void StartPage(PageState *page)
{
    memset(page, 0, sizeof *page);
    for (int i = 0; i < PAGE_FIELD_COUNT; ++i)
        SetText(&page->fields[i], StartText(PAGE_FIELDS[i].id));
    Field(page, IDC_BY_FRAMES).checked = START_BY_FRAMES;
    Field(page, IDC_BY_DURATION).checked = !START_BY_FRAMES;
    for (int g = 0; g < 2; ++g) {
        Field(page, BY_SIZE_IDS[g]).checked = START_BY_SIZE;
        Field(page, RadioPartner(BY_SIZE_IDS[g])).checked = !START_BY_SIZE;
    }
    Field(page, IDC_A_FORMAT).selection = START_FORMAT;
    Field(page, IDC_B_FORMAT).selection = START_FORMAT;
    page->mode = START_MODE;
    Field(page, IDC_FRAME_OVERHEAD).checked = ModeCountsFrameOverhead(START_MODE);
    page->source = SIZE_FROM_PRESETS;
    page->inputs = DefaultInputs();
    PagePass(page, 0);
}

void ChangeText(PageState *page, int id, const char *text)
{
    SetText(&Field(page, id), text);
    AfterChange(page, id, true);
}

void Choose(PageState *page, int id, int value)
{
    PageField &field = Field(page, id);
    switch (PAGE_FIELDS[PageFieldIndex(id)].kind) {
    case PAGE_RADIO:
        field.checked = true;
        Field(page, RadioPartner(id)).checked = false;
        break;
    case PAGE_CHECK:
        field.checked = value != 0;
        break;
    case PAGE_LIST:
        field.selection = value;
        AfterChange(page, id, true);
        return;
    case PAGE_MODE:
        page->mode = id == PAGE_MODE_DIVX ? MODE_DIVX : MODE_XVID;
        Field(page, IDC_FRAME_OVERHEAD).checked = ModeCountsFrameOverhead(page->mode);
        break;
    default:
        return;
    }
    AfterChange(page, id, false);
}

void PickFileSize(PageState *page, int id, double bytes)
{
    char text[FIELD_TEXT_SIZE];
    WriteFileSizeKb((unsigned long long)bytes, text, sizeof text);
    ChangeText(page, id, text);
}

const char *PageText(const PageState &page, int id) { return Field(page, id).text; }
bool PageChecked(const PageState &page, int id)
{
    if (PAGE_FIELDS[PageFieldIndex(id)].kind == PAGE_MODE)
        return (id == PAGE_MODE_DIVX) == (page.mode == MODE_DIVX);
    return Field(page, id).checked;
}
int PageSelection(const PageState &page, int id) { return Field(page, id).selection; }

bool PageEnabled(const PageState &page, int id)
{
    int group = AudioGroupOf(id);
    switch (id) {
    case IDC_HOURS:
    case IDC_MINUTES:
    case IDC_SECONDS:
    case IDC_FRAMES:
        return LengthFieldEnabled(id, PageChecked(page, IDC_BY_DURATION));
    case IDC_A_RATE:
    case IDC_A_SIZE:
    case IDC_B_RATE:
    case IDC_B_SIZE:
        return AudioFieldEnabled(id, PageChecked(page, BY_SIZE_IDS[group]));
    case IDC_A_IL_FRAMES:
    case IDC_B_IL_FRAMES:
        // The pass enables and disables it, by the format it read.
        return InterleaveEnabled(page.inputs.audio[group].format);
    }
    return true;
}

void PageColour(const PageState &page, int id, char *text, int size)
{
    unsigned colour;
    if (id == IDC_BITRATE)
        colour = page.results.bitrate.colour;
    else if (id == IDC_SIZE_KB)
        colour = page.results.size.colour;
    else {
        snprintf(text, size, "%s", "");
        return;
    }
    snprintf(text, size, "rgb(%u, %u, %u)", colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

void PageCaption(const PageState &page, char *text, int size)
{
    snprintf(text, size, "%.*s%s", MODE_LABEL_LENGTH, MODE_LABELS[page.mode], TITLE);
}

bool PageBar(const PageState &page, char parts[BAR_PARTS][FIELD_TEXT_SIZE])
{
    const Results &r = page.results;
    double value[BAR_PARTS] = {0, 0, r.O};
    for (int g = 0; g < 2; ++g) {
        value[BAR_AUDIO] += r.audio[g].size * page.inputs.audio[g].tracks;
        value[BAR_OVERHEAD] += r.audio[g].chunkOverhead;
    }
    value[BAR_VIDEO] = r.S - r.audio[0].total - r.audio[1].total - r.O;
    if (IsNonFinite(value[BAR_VIDEO]) || !(value[BAR_VIDEO] > 0))
        return false;
    for (int i = 0; i < BAR_PARTS; ++i) {
        if (IsNonFinite(value[i]) || value[i] < 0)
            return false;
        WriteNumber(value[i] * 100 / r.S, 3, parts[i], FIELD_TEXT_SIZE);
    }
    return true;
}

const char *const PAGE_VALUE_NAMES[PAGE_VALUE_COUNT] = {
    "T", "N", "hours", "minutes", "seconds",
    "a.interleave", "a.delayMs", "a.rate", "a.size", "a.chunkOverhead", "a.total",
    "b.interleave", "b.delayMs", "b.rate", "b.size", "b.chunkOverhead", "b.total",
    "O", "S", "V", "bitrate.colour", "bitrate.decimals", "size.colour", "size.decimals",
};

void PageValues(const Results &r, double v[PAGE_VALUE_COUNT])
{
    const double length[] = {r.T, r.N, r.hours, r.minutes, r.seconds};
    const double rest[] = {r.O, r.S, r.V, (double)r.bitrate.colour, (double)r.bitrate.decimals,
                           (double)r.size.colour, (double)r.size.decimals};
    memcpy(v, length, sizeof length);
    double *p = v + 5;
    for (const AudioResults &a : r.audio) {
        const double group[] = {(double)a.interleave, a.delayMs, a.rate, a.size, a.chunkOverhead,
                                a.total};
        memcpy(p, group, sizeof group);
        p += 6;
    }
    memcpy(p, rest, sizeof rest);
}

// The address: key=value pairs joined by "&", values percent-encoded. Texts
// under their field's name; radios and the check box as 0 or 1; lists by the
// index of their entry; then the size source and the mode.
static bool InAddress(PageFieldKind kind) { return kind != PAGE_OUTPUT && kind != PAGE_MODE; }

static bool Unreserved(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

// Appends to text at *length, within size; the end stays terminated.
static void Append(char *text, int size, int *length, const char *format, const char *value)
{
    int n = snprintf(text + *length, size - *length, format, value);
    if (n > 0)
        *length = *length + n < size ? *length + n : size - 1;
}

static void AppendEncoded(char *text, int size, int *length, const char *value)
{
    for (const char *p = value; *p; ++p) {
        char c[4] = {*p, 0};
        if (!Unreserved(*p))
            snprintf(c, sizeof c, "%%%02X", (unsigned char)*p);
        Append(text, size, length, "%s", c);
    }
}

void WritePageAddress(const PageState &page, char *text, int size)
{
    int length = 0;
    text[0] = '\0';
    for (int i = 0; i < PAGE_FIELD_COUNT; ++i) {
        const PageFieldInfo &info = PAGE_FIELDS[i];
        if (!InAddress(info.kind))
            continue;
        Append(text, size, &length, "%s=", info.name);
        char choice[FIELD_TEXT_SIZE];
        const char *value = page.fields[i].text;
        if (info.kind == PAGE_RADIO || info.kind == PAGE_CHECK)
            value = page.fields[i].checked ? "1" : "0";
        if (info.kind == PAGE_LIST) {
            snprintf(choice, sizeof choice, "%d", page.fields[i].selection);
            value = choice;
        }
        AppendEncoded(text, size, &length, value);
        Append(text, size, &length, "%s", "&");
    }
    Append(text, size, &length, "source=%s", SOURCE_NAMES[page.source]);
    Append(text, size, &length, "&mode=%s", MODE_NAMES[page.mode]);
}

static int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Decodes value[0, length) into out; false for a bad escape, a zero byte or
// a text longer than a field reads.
static bool Decode(const char *value, int length, char out[FIELD_TEXT_SIZE])
{
    int n = 0;
    for (int i = 0; i < length; ++i) {
        int c = (unsigned char)value[i];
        if (c == '%') {
            if (i + 2 >= length || HexDigit(value[i + 1]) < 0 || HexDigit(value[i + 2]) < 0)
                return false;
            int high = HexDigit(value[i + 1]), low = HexDigit(value[i + 2]);
            c = high * 16 + low;
            i += 2;
        }
        if (c == 0 || n == FIELD_TEXT_SIZE - 1)
            return false;
        out[n++] = (char)c;
    }
    out[n] = '\0';
    return true;
}

static int NameIndex(const char *const names[2], const char *value)
{
    for (int i = 0; i < 2; ++i)
        if (strcmp(names[i], value) == 0)
            return i;
    return -1;
}

static int AddressFieldIndex(const char *key)
{
    for (int i = 0; i < PAGE_FIELD_COUNT; ++i)
        if (InAddress(PAGE_FIELDS[i].kind) && strcmp(PAGE_FIELDS[i].name, key) == 0)
            return i;
    return -1;
}

// After the fields, the size source and the mode.
const int ADDRESS_SOURCE = PAGE_FIELD_COUNT;
const int ADDRESS_MODE = PAGE_FIELD_COUNT + 1;
const int ADDRESS_ITEMS = PAGE_FIELD_COUNT + 2;

// Sets what one pair names; false when its key is unknown or seen before, or
// its value is not one the key takes.
static bool ReadPair(PageState *page, bool seen[ADDRESS_ITEMS], const char *key, const char *value)
{
    int index = strcmp(key, "source") == 0 ? ADDRESS_SOURCE
                : strcmp(key, "mode") == 0 ? ADDRESS_MODE
                                           : AddressFieldIndex(key);
    if (index < 0 || seen[index])
        return false;
    seen[index] = true;
    int name = NameIndex(index == ADDRESS_SOURCE ? SOURCE_NAMES : MODE_NAMES, value);
    if (index == ADDRESS_SOURCE && name >= 0)
        page->source = (SizeSource)name;
    if (index == ADDRESS_MODE && name >= 0)
        page->mode = (CodecMode)name;
    if (index >= ADDRESS_SOURCE)
        return name >= 0;
    PageField &field = page->fields[index];
    const PageFieldInfo &info = PAGE_FIELDS[index];
    if (info.kind == PAGE_RADIO || info.kind == PAGE_CHECK) {
        field.checked = value[0] == '1';
        return strcmp(value, "0") == 0 || strcmp(value, "1") == 0;
    }
    if (info.kind == PAGE_LIST) {
        field.selection = value[0] - '0';
        return value[0] >= '0' && value[0] < '0' + PagePresets(info.id)->count && value[1] == '\0';
    }
    SetText(&field, value);
    return true;
}

bool ReadPageAddress(PageState *page, const char *text)
{
    PageState read = *page;
    bool seen[ADDRESS_ITEMS] = {};
    for (int i = 0; i < PAGE_FIELD_COUNT; ++i)
        seen[i] = !InAddress(PAGE_FIELDS[i].kind);
    const char *p = text;
    for (;;) {
        const char *end = strchr(p, '&');
        int length = end ? (int)(end - p) : (int)strlen(p);
        const char *equals = (const char *)memchr(p, '=', length);
        char key[FIELD_TEXT_SIZE], value[FIELD_TEXT_SIZE];
        if (!equals || !Decode(p, (int)(equals - p), key) ||
            !Decode(equals + 1, length - (int)(equals + 1 - p), value) ||
            !ReadPair(&read, seen, key, value))
            return false;
        if (!end)
            break;
        p = end + 1;
    }
    for (bool s : seen)
        if (!s)
            return false;
    for (int i = 0; i < PAGE_FIELD_COUNT; ++i)
        if (PAGE_FIELDS[i].kind == PAGE_RADIO &&
            read.fields[i].checked == PageChecked(read, RadioPartner(PAGE_FIELDS[i].id)))
            return false;
    *page = read;
    return true;
}
