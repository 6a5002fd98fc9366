/*
 * Turns the dialog's start-up texts into the numbers a calculation takes. A helper fills one audio
 * group from the three control identifiers it is given, and the main function calls it for both
 * groups after reading size, length and frame rate. Choices that are no text come from the
 * header's constants.
 */
#include "core/start_state.h"

#include "core/control_ids.h"
#include "core/field_text.h"

static AudioInputs StartAudio(int tracksId, int rateId, int interleaveId)
{
    AudioInputs group = {};
    group.tracks = ReadCount(StartText(tracksId));
    group.format = START_FORMAT;
    group.interleave = ReadCount(StartText(interleaveId));
    group.bySize = START_BY_SIZE;
    group.rate = ReadNumber(StartText(rateId));
    return group;
}

Inputs DefaultInputs()
{
    // Initialized as a whole, so that members not assigned below, such as containerSettings, hold
    // no indeterminate values.
    Inputs in = {};
    in.sizeSource = SIZE_FROM_PRESETS;
    in.preset = ReadNumber(StartText(IDC_SIZE_PRESET));
    in.multiplier = ReadNumber(StartText(IDC_SIZE_MUL));
    in.divisor = ReadNumber(StartText(IDC_SIZE_DIV));
    in.byFrames = START_BY_FRAMES;
    in.frames = ReadNumber(StartText(IDC_FRAMES));
    in.hours = ReadNumber(StartText(IDC_HOURS));
    in.minutes = ReadNumber(StartText(IDC_MINUTES));
    in.seconds = ReadNumber(StartText(IDC_SECONDS));
    in.fps = ReadNumber(StartText(IDC_FPS));
    in.audio[0] = StartAudio(IDC_A_TRACKS, IDC_A_RATE, IDC_A_IL_FRAMES);
    in.audio[1] = StartAudio(IDC_B_TRACKS, IDC_B_RATE, IDC_B_IL_FRAMES);
    in.frameOverhead = ModeCountsFrameOverhead(START_MODE);
    return in;
}
