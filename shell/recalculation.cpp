#include "shell/recalculation.h"

#include <fenv.h>

#include "core/pass_fields.h"
#include "core/routing.h"
#include "platform/float_environment.h"

SizeSource g_sizeSource = SIZE_FROM_PRESETS;
HWND g_writeGuard;
COLORREF g_bitrateColour = COLOUR_OK;
COLORREF g_sizeColour = COLOUR_OK;

static void FieldText(void *, int id, char text[FIELD_TEXT_SIZE])
{
    text[0] = '\0';
    GetWindowTextA(Control(id), text, FIELD_TEXT_SIZE);
}

// The check box by its handle, the radio buttons by their identifiers.
static bool FieldChecked(void *, int id)
{
    if (id == IDC_FRAME_OVERHEAD)
        return SendMessageA(Control(IDC_FRAME_OVERHEAD), BM_GETCHECK, 0, 0) == BST_CHECKED;
    return IsDlgButtonChecked(g_dialog, id) == BST_CHECKED;
}

static int FieldSelection(void *, int id)
{
    return (int)SendMessageA(Control(id), CB_GETCURSEL, 0, 0);
}

static void WriteGuarded(HWND field, const char *text)
{
    g_writeGuard = field;
    SetWindowTextA(field, text);
    g_writeGuard = 0;
}

// Each group's interleave combo is enabled or disabled by its format just
// before the group's delay is written; the results go under the guard.
static void ApplyWrite(const Inputs &in, const Results &r, const FieldWrite &write)
{
    HWND field = Control(write.id);
    int g = AudioGroupOf(write.id);
    if (g >= 0) {
        if (write.id == GroupFieldId(g, IDC_A_IL_DELAY))
            EnableWindow(Control(GroupFieldId(g, IDC_A_IL_FRAMES)),
                         InterleaveEnabled(in.audio[g].format));
        SetWindowTextA(field, write.text);
    } else if (write.id == IDC_BITRATE) {
        g_bitrateColour = r.bitrate.colour;
        WriteGuarded(field, write.text);
        g_sizeColour = r.size.colour;
    } else if (write.id == IDC_SIZE_KB) {
        WriteGuarded(field, write.text);
    } else {
        SetWindowTextA(field, write.text);
    }
}

Results Recalculate(HWND trigger)
{
    ResetFloatEnvironment();
    g_sizeSource = SizeSourceAfter(g_sizeSource, IdOfControl(trigger));
    FieldReader fields = {0, FieldText, FieldChecked, FieldSelection};
    Inputs in = ReadInputs(fields, g_sizeSource);
    Results r = Compute(in);
    FieldWrite writes[PASS_WRITES_MAX];
    int count = PassWrites(in, r, writes);
    for (int i = 0; i < count; ++i)
        ApplyWrite(in, r, writes[i]);
    // Formatting the texts may raise flags of its own; the pass leaves none.
    feclearexcept(FE_ALL_EXCEPT);
    return r;
}
