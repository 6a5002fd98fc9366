/*
 * Answers what a change in the dialog leads to with plain lookups on a control identifier or a
 * choice. The functions share no state, so the caller has to keep the size source between changes
 * and pass it back in.
 */
#include "core/routing.h"

#include "core/control_ids.h"

const char *const MODE_LABELS[2] = {"X V I D ", "D I V X "};
const char *const MODE_NAMES[2] = {"xvid", "divx"};

SizeSource SizeSourceAfter(SizeSource current, int triggerId)
{
    switch (triggerId) {
    case IDC_SIZE_PRESET:
    case IDC_SIZE_MUL:
    case IDC_SIZE_DIV:
        return SIZE_FROM_PRESETS;
    case IDC_SIZE_KB:
        return SIZE_TYPED;
    }
    return current;
}

bool ChangeRecalculates(int id)
{
    switch (id) {
    case IDC_A_BY_RATE:
    case IDC_A_BY_SIZE:
    case IDC_B_BY_RATE:
    case IDC_B_BY_SIZE:
    case IDC_CLOSE_BUTTON:
        return false;
    }
    return true;
}

bool LengthFieldEnabled(int id, bool byDuration)
{
    // Any identifier but IDC_FRAMES counts as a duration field here, so pass length fields only.
    return id == IDC_FRAMES ? !byDuration : byDuration;
}

bool AudioFieldEnabled(int id, bool bySize)
{
    return id == IDC_A_SIZE || id == IDC_B_SIZE ? bySize : !bySize;
}

bool InterleaveEnabled(int format)
{
    return !ForcesInterleave(format);
}

bool ModeCountsFrameOverhead(CodecMode mode)
{
    return mode == MODE_DIVX;
}
