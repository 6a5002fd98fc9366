// One run of the command line: the dialog's start-up state, the options'
// texts and choices put into its fields as the user would, then the passes.
#include "cli/cli.h"

#include <stdlib.h>

#include "calc/field_conversions.h"
#include "calc/preset_lists.h"
#include "calc/recalculation.h"
#include "cli/request.h"

// The dialog once start-up has run and before the first pass.
static void LoadStartup()
{
    InitMemoryFields();
    for (const PresetLoad &load : PRESET_LOADS) {
        ControlIndex combos[2] = {load.first, load.second};
        int starts[2] = {load.firstStart, load.secondStart};
        for (int i = 0; i < 2 && combos[i] != CI_COUNT; ++i) {
            if (load.selected)
                Control(combos[i])->selection = starts[i];
            else
                SetMemoryFieldText(Control(combos[i]), PresetEntry(*load.list, starts[i]));
        }
    }
    SetMemoryFieldText(Control(CI_HOURS), START_TEXT_HOURS);
    SetMemoryFieldText(Control(CI_MINUTES), START_TEXT_MINUTES);
    SetMemoryFieldText(Control(CI_SECONDS), START_TEXT_SECONDS);
    SetMemoryFieldText(Control(CI_FRAMES), START_TEXT_FRAMES);
    SetMemoryFieldText(Control(CI_A_IL_DELAY), START_TEXT_DELAY);
    SetMemoryFieldText(Control(CI_B_IL_DELAY), START_TEXT_DELAY);
    MemoryFieldById(IDC_BY_FRAMES)->check = BST_CHECKED;
    MemoryFieldById(IDC_A_BY_RATE)->check = BST_CHECKED;
    MemoryFieldById(IDC_B_BY_RATE)->check = BST_CHECKED;
    g_sizeSource = SIZE_FROM_PRESETS;
    g_bitrateColour = COLOUR_OK;
    g_sizeColour = COLOUR_OK;
}

static void Type(const Request &request, int option, ControlIndex field)
{
    if (request.given[option])
        SetMemoryFieldText(Control(field), request.text[option]);
}

// A choice of radio button, with the fields it enables and disables.
static void ChooseDuration()
{
    MemoryFieldById(IDC_BY_DURATION)->check = BST_CHECKED;
    MemoryFieldById(IDC_BY_FRAMES)->check = BST_UNCHECKED;
    EnableWindow(Control(CI_HOURS), 1);
    EnableWindow(Control(CI_MINUTES), 1);
    EnableWindow(Control(CI_SECONDS), 1);
    EnableWindow(Control(CI_FRAMES), 0);
}

static void ChooseBySize(AudioGroup group, int byRateId)
{
    MemoryFieldById(group[AG_BY_SIZE].id)->check = BST_CHECKED;
    MemoryFieldById(byRateId)->check = BST_UNCHECKED;
    EnableWindow(group[AG_SIZE].handle, 1);
    EnableWindow(group[AG_RATE].handle, 0);
}

// Group B's option for one of group A's.
static int ForGroup(int g, int aOption) { return aOption + g * AUDIO_OPTIONS; }

static void ApplyAudioGroup(const Request &request, int g)
{
    AudioGroup group = g == 0 ? AudioGroupA() : AudioGroupB();
    if (request.given[ForGroup(g, OPT_A_TRACKS)])
        SetMemoryFieldText(group[AG_TRACKS].handle, request.text[ForGroup(g, OPT_A_TRACKS)]);
    if (request.format[g] >= 0)
        group[AG_FORMAT].handle->selection = request.format[g];
    if (request.given[ForGroup(g, OPT_A_INTERLEAVE)])
        SetMemoryFieldText(group[AG_IL_FRAMES].handle, request.text[ForGroup(g, OPT_A_INTERLEAVE)]);
    if (request.given[ForGroup(g, OPT_A_KBPS)])
        SetMemoryFieldText(group[AG_RATE].handle, request.text[ForGroup(g, OPT_A_KBPS)]);
    int byRate = g == 0 ? IDC_A_BY_RATE : IDC_B_BY_RATE;
    if (request.given[ForGroup(g, OPT_A_KB)]) {
        ChooseBySize(group, byRate);
        SetMemoryFieldText(group[AG_SIZE].handle, request.text[ForGroup(g, OPT_A_KB)]);
    } else if (request.given[ForGroup(g, OPT_A_FILE)]) {
        // As the file pick shows a file's size.
        ChooseBySize(group, byRate);
        WriteNumber((double)request.fileBytes[g] / 1024, 3, group[AG_SIZE].handle);
    }
}

// Puts every option into its field; returns the trigger of the pass.
static HWND ApplyRequest(const Request &request)
{
    Type(request, OPT_SIZE, CI_SIZE_PRESET);
    Type(request, OPT_MULTIPLIER, CI_SIZE_MUL);
    Type(request, OPT_DIVISOR, CI_SIZE_DIV);
    Type(request, OPT_SIZE_KB, CI_SIZE_KB);
    Type(request, OPT_FRAMES, CI_FRAMES);
    if (request.given[OPT_HOURS] || request.given[OPT_MINUTES] || request.given[OPT_SECONDS] ||
        request.given[OPT_DURATION])
        ChooseDuration();
    Type(request, OPT_HOURS, CI_HOURS);
    Type(request, OPT_MINUTES, CI_MINUTES);
    Type(request, OPT_SECONDS, CI_SECONDS);
    Type(request, OPT_FPS, CI_FPS);
    ApplyAudioGroup(request, 0);
    ApplyAudioGroup(request, 1);

    // The codec mode sets the check box; an explicit choice then overrides it.
    HWND overhead = Control(CI_FRAME_OVERHEAD);
    overhead->check = request.mode == MODE_DIVX ? BST_CHECKED : BST_UNCHECKED;
    if (request.given[OPT_FRAME_OVERHEAD])
        overhead->check = BST_CHECKED;
    if (request.given[OPT_NO_FRAME_OVERHEAD])
        overhead->check = BST_UNCHECKED;
    return request.given[OPT_SIZE_KB] ? Control(CI_SIZE_KB) : 0;
}

// --bitrate: the size at which the other inputs give that rate, typed into
// the size field, and the pass with it.
static void RunReverse(const Request &request)
{
    PassValues pass = Recalculate(0);
    double S = SizeForBitrate(atof(request.text[OPT_BITRATE]), pass);
    WriteNumber(S, IsNonFinite(S) ? 4 : 3, Control(CI_SIZE_KB));
    Recalculate(Control(CI_SIZE_KB));
}

int RunCli(int argc, char **argv, FILE *out, FILE *err)
{
    Request request;
    switch (ParseOptions(argc, argv, &request, out, err)) {
    case PARSE_DONE:
        return 0;
    case PARSE_USAGE_ERROR:
        return EXIT_USAGE;
    case PARSE_RUN:
        break;
    }
    LoadStartup();
    HWND trigger = ApplyRequest(request);
    if (request.given[OPT_BITRATE])
        RunReverse(request);
    else
        Recalculate(trigger);
    PrintResult(request, out);
    int status = g_bitrateColour == COLOUR_OK ? EXIT_RATE_OK : EXIT_RATE_BAD;
    FreeMemoryFields();
    return status;
}
