// One run of the command line: the start-up inputs, changed by the options as
// the user would change the dialog's fields, then the plan and its pass.
#include "cli/cli.h"

#include <stdio.h>
#include <string.h>

#include "cli/plan_messages.h"
#include "console/finding_words.h"
#include "cli/request.h"
#include "core/control_ids.h"
#include "core/field_text.h"
#include "core/pass_fields.h"
#include "core/plan/plan.h"
#include "core/start_state.h"

// Everything TextAfterRun needs to find a field's text. RunCli sets request before InputsOf fills
// fileSize, and sets plan and the writes before PrintResult asks for texts. The pointers are
// borrowed, so the request and the plan must outlive the run.
struct Run {
    const Request *request;
    const Plan *plan;
    char fileSize[2][FIELD_TEXT_SIZE]; // without --container: --a-file, --b-file as the size field shows them
    FieldWrite writes[PASS_WRITES_MAX];
    int writeCount;
};

// A field's text after the run: the pass's write, else what an option typed,
// else the start-up text.
static const char *TextAfterRun(const void *context, int id)
{
    const Run &run = *(const Run *)context;
    const Request &request = *run.request;
    for (int i = 0; i < run.writeCount; ++i)
        if (run.writes[i].id == id)
            return run.writes[i].text;
    // With --bitrate the size is a result and not an input, so the plan's text stands ahead of
    // options and start-up text.
    if (id == IDC_SIZE_KB && request.given[OPT_BITRATE])
        return run.plan->sizeText;
    // The size field shows a number worked out from the file, not the option's own text: without a
    // container the one ApplyAudioGroup wrote, with one the plan's.
    for (int g = 0; g < 2; ++g)
        if (id == GroupFieldId(g, IDC_A_SIZE) && request.given[OptionForGroup(g, OPT_A_FILE)])
            return request.container < 0 ? run.fileSize[g] : run.plan->groupFileText[g];
    // If two given options share a field, the one with the lower option number supplies the text.
    for (int option = 0; option < OPT_COUNT; ++option)
        if (OptionField(option) == id && request.given[option])
            return request.text[option];
    return StartText(id);
}

// Lays the options of group g over the defaults already in group; what was not given keeps its
// value. OptionForGroup maps each A option to the group's own, so one body serves both groups.
static void ApplyAudioGroup(const Request &request, int g, Run *run, AudioInputs *group)
{
    if (request.given[OptionForGroup(g, OPT_A_TRACKS)])
        group->tracks = ReadCount(request.text[OptionForGroup(g, OPT_A_TRACKS)]);
    // A negative index means no format was chosen, so the default stays.
    if (request.format[g] >= 0)
        group->format = request.format[g];
    if (request.given[OptionForGroup(g, OPT_A_INTERLEAVE)])
        group->interleave = ReadCount(request.text[OptionForGroup(g, OPT_A_INTERLEAVE)]);
    // Leaves bySize alone, so a group given a size or a file as well still ends up sized by KB.
    if (request.given[OptionForGroup(g, OPT_A_KBPS)])
        group->rate = ReadNumber(request.text[OptionForGroup(g, OPT_A_KBPS)]);
    if (request.given[OptionForGroup(g, OPT_A_KB)]) {
        group->bySize = true;
        group->size = ReadNumber(request.text[OptionForGroup(g, OPT_A_KB)]);
    } else if (request.given[OptionForGroup(g, OPT_A_FILE)] && request.container < 0) {
        // As the file pick shows a file's size, and the pass then reads it.
        // With a container the plan sizes it by the payload that muxer stores.
        group->bySize = true;
        // The size is read back from the text and not computed from the bytes, so the pass works
        // with the very number TextAfterRun shows.
        WriteFileSizeKb(request.fileBytes[g], run->fileSize[g], FIELD_TEXT_SIZE);
        group->size = ReadNumber(run->fileSize[g]);
    }
}

// The options that give one number of the inputs, read as its field is read.
static const struct {
    int option;
    // A pointer to member lets the one loop in InputsOf store into whichever input the row names;
    // each must be a double.
    double Inputs::*field;
} NUMBER_OPTIONS[] = {
    {OPT_SIZE, &Inputs::preset}, {OPT_MULTIPLIER, &Inputs::multiplier},
    {OPT_DIVISOR, &Inputs::divisor}, {OPT_SIZE_KB, &Inputs::typedSize},
    {OPT_FRAMES, &Inputs::frames}, {OPT_HOURS, &Inputs::hours}, {OPT_MINUTES, &Inputs::minutes},
    {OPT_SECONDS, &Inputs::seconds}, {OPT_FPS, &Inputs::fps},
};

// Starts from the defaults and changes only what the options name. It also writes the file size
// texts into run, which TextAfterRun returns later.
static Inputs InputsOf(const Request &request, Run *run)
{
    Inputs in = DefaultInputs();
    for (const auto &number : NUMBER_OPTIONS)
        if (request.given[number.option])
            in.*number.field = ReadNumber(request.text[number.option]);
    // A size typed in KB switches the size source, as editing that field would; --size,
    // --multiplier and --divisor do not switch it here.
    if (request.given[OPT_SIZE_KB])
        in.sizeSource = SizeSourceAfter(in.sizeSource, IDC_SIZE_KB);
    // One part of a duration is enough, and it wins over --frames if both are given.
    if (request.given[OPT_HOURS] || request.given[OPT_MINUTES] || request.given[OPT_SECONDS] ||
        request.given[OPT_DURATION])
        in.byFrames = false;
    for (int g = 0; g < 2; ++g)
        ApplyAudioGroup(request, g, run, &in.audio[g]);

    // The codec mode sets the check box; an explicit choice then overrides it.
    in.frameOverhead = ModeCountsFrameOverhead(request.mode);
    if (request.given[OPT_FRAME_OVERHEAD])
        in.frameOverhead = true;
    // Tested last, so with both options given the frame overhead is off.
    if (request.given[OPT_NO_FRAME_OVERHEAD])
        in.frameOverhead = false;
    return in;
}

// What the options ask the plan for: with --container, the video's settings
// and every stream, as read.
static void FillPlanRequest(const Request &request, const Inputs &in, PlanRequest *p)
{
    // Has to come first: the lines below overwrite what it set, and without --container all but
    // the bit rate keeps its values.
    StartPlanRequest(p, in);
    p->byBitrate = request.given[OPT_BITRATE];
    p->bitrate = ReadNumber(request.text[OPT_BITRATE]);
    if (request.container < 0)
        return;
    p->container = request.container;
    p->muxer = request.muxer;
    p->video = request.video;
    p->keyint = ReadNumber(request.text[OPT_KEYINT]);
    p->bframes = ReadNumber(request.text[OPT_BFRAMES]);
    p->firstPass = request.firstPass;
    for (int g = 0; g < 2; ++g) {
        PlanGroup &group = p->group[g];
        group.formatChosen = request.given[OptionForGroup(g, OPT_A_FORMAT)];
        group.sampleRate = ReadNumber(request.text[OptionForGroup(g, OPT_A_SAMPLE_RATE)]);
        // Null means the group has no file. Otherwise this points into the request, which must
        // live until the plan is made.
        group.file = request.given[OptionForGroup(g, OPT_A_FILE)] ? &request.stream[g] : 0;
    }
    p->addedCount = request.addedCount;
    for (int i = 0; i < request.addedCount; ++i) {
        const AddedAudio &added = request.added[i];
        p->added[i] = {added.format, ReadNumber(added.kbps), 0, ReadNumber(added.sampleRate)};
    }
    p->source = request.source;
    p->keptCount = request.keptCount;
    // Copies the whole array and not just keptCount entries, so p->kept must be at least as large
    // as request.kept.
    memcpy(p->kept, request.kept, sizeof request.kept);
    p->fileCount = request.fileCount;
    for (int i = 0; i < request.fileCount; ++i) {
        const AddedFile &file = request.file[i];
        // Exactly one of the two pointers is set, which is how the plan request tells an audio
        // stream from a subtitle track.
        p->file[i] = {file.path, file.isSubtitle ? 0 : &file.audio,
                      file.isSubtitle ? &file.subtitle : 0, 0};
    }
    p->attachedCount = request.attachedCount;
    for (int i = 0; i < request.attachedCount; ++i)
        p->attached[i] = {request.attached[i].path, (double)request.attached[i].bytes};
    p->lengthGiven = false;
    // Relies on the length options being numbered side by side from OPT_FRAMES to OPT_DURATION; an
    // option inserted between them would count as a length. A length that ReadSource filled in
    // counts too.
    for (int id = OPT_FRAMES; id <= OPT_DURATION; ++id)
        p->lengthGiven = p->lengthGiven || request.given[id];
    // A multiplier or divisor alone does not count as giving a target.
    p->targetGiven = request.given[OPT_SIZE] || request.given[OPT_SIZE_KB] || request.given[OPT_BITRATE];
    p->chaptersGiven = request.given[OPT_CHAPTERS];
    p->chapters = ReadNumber(request.text[OPT_CHAPTERS]);
}

// Returns 0 after --help or --version, EXIT_USAGE for a bad option or a refused plan, and
// otherwise EXIT_RATE_OK or EXIT_RATE_BAD by the result. A bad result is still printed on out,
// with its reason on err.
int RunCli(int argc, char **argv, FILE *out, FILE *err)
{
    static Request request;
    switch (ParseOptions(argc, argv, &request, out, err)) {
    case PARSE_DONE:
        return 0;
    case PARSE_USAGE_ERROR:
        return EXIT_USAGE;
    case PARSE_RUN:
        break;
    }
    static Run run;
    // Must precede InputsOf, which writes fileSize into run; clearing later would lose those
    // texts.
    memset(&run, 0, sizeof run);
    run.request = &request;
    static PlanRequest planRequest;
    FillPlanRequest(request, InputsOf(request, &run), &planRequest);
    static Plan plan;
    MakePlan(planRequest, &plan);
    run.plan = &plan;
    // Comes before the test of refused, so that the finding that stopped the plan is told before
    // the exit.
    SayFindings(request, plan, err);
    if (plan.refused)
        return EXIT_USAGE;
    // Works from the plan's own inputs and results, not from what InputsOf returned, so the texts
    // agree with what the plan settled.
    run.writeCount = PassWrites(plan.inputs, plan.results, run.writes);
    FieldTexts fields = {TextAfterRun, &run};
    PrintResult(request, fields, plan.inputs, plan.results, out);
    const Finding *red = ResultFinding(plan);
    if (!red)
        return EXIT_RATE_OK;
    char reason[160];
    WriteResultReason(*red, reason, sizeof reason);
    fprintf(err, "ondrel-cli: %s\n", reason);
    return EXIT_RATE_BAD;
}
