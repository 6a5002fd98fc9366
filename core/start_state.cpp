#include "core/start_state.h"

#include "core/control_ids.h"
#include "core/field_text.h"
#include "core/preset_lists.h"

const char *StartText(int id)
{
    switch (id) {
    case IDC_SIZE_PRESET:
        return PresetEntry(PRESETS_SIZE, START_SIZE);
    case IDC_SIZE_MUL:
        return PresetEntry(PRESETS_MULTIPLIER, START_MULTIPLIER);
    case IDC_SIZE_DIV:
        return PresetEntry(PRESETS_DIVISOR, START_DIVISOR);
    case IDC_FPS:
        return PresetEntry(PRESETS_FPS, START_FPS);
    case IDC_HOURS:
        return START_TEXT_HOURS;
    case IDC_MINUTES:
        return START_TEXT_MINUTES;
    case IDC_SECONDS:
        return START_TEXT_SECONDS;
    case IDC_FRAMES:
        return START_TEXT_FRAMES;
    case IDC_A_TRACKS:
        return PresetEntry(PRESETS_TRACKS, START_TRACKS_A);
    case IDC_B_TRACKS:
        return PresetEntry(PRESETS_TRACKS, START_TRACKS_B);
    case IDC_A_FORMAT:
    case IDC_B_FORMAT:
        return PresetEntry(PRESETS_FORMAT, START_FORMAT);
    case IDC_A_RATE:
    case IDC_B_RATE:
        return PresetEntry(PRESETS_RATE, START_RATE);
    case IDC_A_IL_FRAMES:
    case IDC_B_IL_FRAMES:
        return PresetEntry(PRESETS_INTERLEAVE, START_INTERLEAVE);
    case IDC_A_IL_DELAY:
    case IDC_B_IL_DELAY:
        return START_TEXT_DELAY;
    }
    return "";
}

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
