// The calculation once more, against the field stand-in, inside namespace
// standin: the soak test compares the real dialog with it after every action.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fenv.h>
#include <functional>
#include <limits.h>
#include <map>
#include <math.h>
#include <memory>
#include <stdarg.h>
#include <stdexcept>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>

#define ONDREL_MEMORY_FIELDS
namespace standin {
#include "calc/control_table.cpp"
#include "calc/field_conversions.cpp"
#include "calc/recalculation.cpp"
#include "memory_fields/memory_fields.cpp"
#include "standin/standin_dialog.cpp"
} // namespace standin

#include "standin_calc.h"

// Loads a dialog local to this call from the input, runs one pass and copies the outcome out, so
// no control state passes from one call to the next.
StandinPassResult RunStandinPass(const StandinPassInput &input)
{
    using namespace standin;
    StandinDialog d;
    for (const auto &[id, text] : input.texts)
        d.setText(id, text);
    for (const auto &[id, state] : input.checks)
        d.control(id)->check = state;
    d.control(IDC_A_FORMAT)->selection = input.aFormat;
    d.control(IDC_B_FORMAT)->selection = input.bFormat;
    // The size source is a global, not part of the dialog, so the input has to set it before the
    // pass; its value afterwards goes back in the result.
    g_sizeSource = input.typedSize ? SIZE_TYPED : SIZE_FROM_PRESETS;
    // Trigger 0 becomes a null pointer, which stands for a pass that no control caused.
    Recalculate(input.trigger ? d.control(input.trigger) : nullptr);
    StandinPassResult result{{}, g_bitrateColour, g_sizeColour, g_sizeSource == SIZE_TYPED};
    // Only the identifiers the input named are read back.
    for (const auto &[id, text] : input.texts)
        result.texts[id] = d.text(id);
    return result;
}
