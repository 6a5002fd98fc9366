// The page's WebAssembly module: the binding over the one page it serves.
// Texts pass through one buffer: the script writes a text there before a call
// that takes one, and reads the length a call returns from there.
#include <stdio.h>
#include <string.h>

#include "web/page_state.h"

static PageState g_page;
static char g_io[PAGE_ADDRESS_SIZE];

#define EXPORT(name) extern "C" __attribute__((export_name(#name)))

static int Out(const char *text)
{
    snprintf(g_io, sizeof g_io, "%s", text);
    return (int)strlen(g_io);
}

EXPORT(io) char *Io() { return g_io; }
EXPORT(io_size) int IoSize() { return sizeof g_io; }
EXPORT(start) void Start() { StartPage(&g_page); }

// The field at this index in the page's order: its name into the buffer, its
// identifier returned; 0 past the last.
EXPORT(field) int Field(int index)
{
    if (index < 0 || index >= FIELD_COUNT)
        return 0;
    Out(PageName(FIELD_TABLE[index]));
    return FIELD_TABLE[index].id;
}

EXPORT(kind) int Kind(int id) { return FIELD_TABLE[FieldIndex(id)].kind; }

// Entry i of the field's preset list into the buffer; -1 past the last.
EXPORT(preset) int Preset(int id, int i)
{
    const PresetList *list = FieldPresets(id);
    if (!list || i < 0 || i >= list->count)
        return -1;
    return Out(PresetEntry(*list, i));
}

EXPORT(text) int Text(int id) { return Out(PageText(g_page, id)); }
EXPORT(checked) bool Checked(int id) { return PageChecked(g_page, id); }
EXPORT(selection) int Selection(int id) { return PageSelection(g_page, id); }
EXPORT(enabled) bool Enabled(int id) { return PageEnabled(g_page, id); }
EXPORT(change) void Change(int id) { ChangeText(&g_page, id, g_io); }
EXPORT(choose) void ChooseField(int id, int value) { Choose(&g_page, id, value); }
EXPORT(pick) void Pick(int id, double bytes) { PickFileSize(&g_page, id, bytes); }

// The identifier of the i-th field the last change wrote; 0 past the last.
EXPORT(written) int Written(int i)
{
    return i >= 0 && i < g_page.writtenCount ? g_page.written[i] : 0;
}

EXPORT(colour) int Colour(int id)
{
    PageColour(g_page, id, g_io, sizeof g_io);
    return (int)strlen(g_io);
}

EXPORT(caption) int Caption()
{
    PageCaption(g_page, g_io, sizeof g_io);
    return (int)strlen(g_io);
}

// The bar's video, audio and overhead percentages, separated by spaces; 0 when
// the bar is not drawn.
EXPORT(bar) int Bar()
{
    char parts[BAR_PARTS][FIELD_TEXT_SIZE];
    if (!PageBar(g_page, parts))
        return 0;
    snprintf(g_io, sizeof g_io, "%s %s %s", parts[BAR_VIDEO], parts[BAR_AUDIO], parts[BAR_OVERHEAD]);
    return (int)strlen(g_io);
}

EXPORT(address) int Address()
{
    WritePageAddress(g_page, g_io, sizeof g_io);
    return (int)strlen(g_io);
}

EXPORT(load) bool Load() { return ReadPageAddress(&g_page, g_io); }
EXPORT(pass) void Pass(int trigger) { PagePass(&g_page, trigger); }

// Value i of the last pass (PAGE_VALUE_NAMES); its name into the buffer.
EXPORT(value) double Value(int i)
{
    double values[PAGE_VALUE_COUNT];
    PageValues(g_page.results, values);
    Out(PAGE_VALUE_NAMES[i]);
    return values[i];
}
EXPORT(values) int Values() { return PAGE_VALUE_COUNT; }
