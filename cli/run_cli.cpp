// One run of the command line: the start-up inputs, changed by the options as
// the user would change the dialog's fields, then the pass.
#include "cli/cli.h"

#include <stdio.h>
#include <string.h>

#include "cli/red_reason.h"
#include "cli/request.h"
#include "core/containers/added_subtitles.h"
#include "core/containers/attached_file.h"
#include "core/containers/container_model_inputs.h"
#include "core/containers/stored_stream.h"
#include "core/control_ids.h"
#include "core/field_text.h"
#include "core/pass_fields.h"
#include "core/start_state.h"

struct Run {
    const Request *request;
    char fileSize[2][FIELD_TEXT_SIZE]; // --a-file, --b-file as the size field shows them
    char typedSize[FIELD_TEXT_SIZE];   // --bitrate: the size found, typed into the size field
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
    if (id == IDC_SIZE_KB && request.given[OPT_BITRATE])
        return run.typedSize;
    for (int g = 0; g < 2; ++g)
        if (id == GroupFieldId(g, IDC_A_SIZE) && request.given[OptionForGroup(g, OPT_A_FILE)])
            return run.fileSize[g];
    for (int option = 0; option < OPT_COUNT; ++option)
        if (OptionField(option) == id && request.given[option])
            return request.text[option];
    return StartText(id);
}

// How the container stores the format of an audio file's stream.
static const FormatStorage &StorageOf(const Request &request, const AudioStreamInfo &stream)
{
    return FindContainer((ContainerKind)request.container, request.muxer)->formats[stream.format];
}

// An audio file's frames as the container stores them.
static unsigned long long PayloadBytes(const Request &request, const AudioStreamInfo &stream)
{
    return (unsigned long long)StoredPayloadBytes(stream, StorageOf(request, stream));
}

static void ApplyAudioGroup(const Request &request, int g, Run *run, AudioInputs *group)
{
    if (request.given[OptionForGroup(g, OPT_A_TRACKS)])
        group->tracks = ReadCount(request.text[OptionForGroup(g, OPT_A_TRACKS)]);
    if (request.format[g] >= 0)
        group->format = request.format[g];
    if (request.given[OptionForGroup(g, OPT_A_INTERLEAVE)])
        group->interleave = ReadCount(request.text[OptionForGroup(g, OPT_A_INTERLEAVE)]);
    if (request.given[OptionForGroup(g, OPT_A_KBPS)])
        group->rate = ReadNumber(request.text[OptionForGroup(g, OPT_A_KBPS)]);
    if (request.given[OptionForGroup(g, OPT_A_KB)]) {
        group->bySize = true;
        group->size = ReadNumber(request.text[OptionForGroup(g, OPT_A_KB)]);
    } else if (request.given[OptionForGroup(g, OPT_A_FILE)]) {
        // As the file pick shows a file's size, and the pass then reads it.
        // With a container, the size is the payload that muxer stores.
        group->bySize = true;
        WriteFileSizeKb(request.container < 0 ? request.fileBytes[g] : PayloadBytes(request, request.stream[g]),
                        run->fileSize[g], FIELD_TEXT_SIZE);
        group->size = ReadNumber(run->fileSize[g]);
    }
}

// An --add-file stream as the container stores it.
static StreamSettings AddedFileStream(const Request &request, const AddedFile &file)
{
    if (file.isSubtitle)
        return AddedSubtitleStream(file.subtitle, (ContainerKind)request.container, request.muxer);
    StreamSettings stream = {};
    stream.kind = STREAM_AUDIO;
    stream.format = file.audio.format;
    stream.payloadBytes = (double)PayloadBytes(request, file.audio);
    stream.sampleRate = file.audio.sampleRate;
    stream.frameSamples = file.audio.frameSamples;
    stream.frames = StoredFrames(file.audio, StorageOf(request, file.audio));
    return stream;
}

// With --container: its model replaces the dialog's frame and chunk overheads.
static void ApplyContainer(const Request &request, Inputs *in)
{
    UseContainerModel(*FindContainer((ContainerKind)request.container, request.muxer), request.video,
                      request.text[OPT_KEYINT], request.text[OPT_BFRAMES], request.firstPass, in);
    ContainerSettings &settings = in->containerSettings;
    settings.added = request.addedCount;
    for (int i = 0; i < request.addedCount; ++i) {
        const AddedAudio &added = request.added[i];
        StreamSettings &stream = settings.addedStream[i];
        stream.kind = STREAM_AUDIO;
        stream.format = added.format;
        stream.kbps = ReadNumber(added.kbps);
        stream.sampleRate = ReadNumber(added.sampleRate);
    }
    ApplyKeptStreams(request, &settings);
    for (int i = 0; i < request.fileCount && settings.added < MAX_STREAMS; ++i)
        settings.addedStream[settings.added++] = AddedFileStream(request, request.file[i]);
    for (int i = 0; i < request.attachedCount && settings.added < MAX_STREAMS; ++i) {
        const AttachedFile &file = request.attached[i];
        settings.addedStream[settings.added++] =
            AttachedFileStream(AttachedFileName(file.path), (double)file.bytes);
    }
    settings.chapters = request.given[OPT_CHAPTERS] ? ReadCount(request.text[OPT_CHAPTERS]) : 0;
    for (int g = 0; g < 2; ++g) {
        int rate = OptionForGroup(g, OPT_A_SAMPLE_RATE);
        settings.audio[g].sampleRate = ReadNumber(request.text[rate]);
        if (request.given[OptionForGroup(g, OPT_A_FILE)]) {
            settings.audio[g].frames = StoredFrames(request.stream[g], StorageOf(request, request.stream[g]));
            settings.audio[g].frameSamples = request.stream[g].frameSamples;
        }
    }
}

// The options that give one number of the inputs, read as its field is read.
static const struct {
    int option;
    double Inputs::*field;
} NUMBER_OPTIONS[] = {
    {OPT_SIZE, &Inputs::preset}, {OPT_MULTIPLIER, &Inputs::multiplier},
    {OPT_DIVISOR, &Inputs::divisor}, {OPT_SIZE_KB, &Inputs::typedSize},
    {OPT_FRAMES, &Inputs::frames}, {OPT_HOURS, &Inputs::hours}, {OPT_MINUTES, &Inputs::minutes},
    {OPT_SECONDS, &Inputs::seconds}, {OPT_FPS, &Inputs::fps},
};

static Inputs InputsOf(const Request &request, Run *run)
{
    Inputs in = DefaultInputs();
    for (const auto &number : NUMBER_OPTIONS)
        if (request.given[number.option])
            in.*number.field = ReadNumber(request.text[number.option]);
    if (request.given[OPT_SIZE_KB])
        in.sizeSource = SizeSourceAfter(in.sizeSource, IDC_SIZE_KB);
    if (request.given[OPT_HOURS] || request.given[OPT_MINUTES] || request.given[OPT_SECONDS] ||
        request.given[OPT_DURATION])
        in.byFrames = false;
    for (int g = 0; g < 2; ++g)
        ApplyAudioGroup(request, g, run, &in.audio[g]);

    // The codec mode sets the check box; an explicit choice then overrides it.
    in.frameOverhead = ModeCountsFrameOverhead(request.mode);
    if (request.given[OPT_FRAME_OVERHEAD])
        in.frameOverhead = true;
    if (request.given[OPT_NO_FRAME_OVERHEAD])
        in.frameOverhead = false;
    if (request.container >= 0)
        ApplyContainer(request, &in);
    return in;
}

// --bitrate: the size at which the other inputs give that rate, typed into the
// size field as its text reads, and the pass with it.
static Results RunReverse(const Request &request, Inputs *in, Run *run)
{
    Results first = Compute(*in);
    double S = SizeForBitrate(*in, first, ReadNumber(request.text[OPT_BITRATE]));
    WriteNumber(S, IsNonFinite(S) ? 4 : 3, run->typedSize, FIELD_TEXT_SIZE);
    in->sizeSource = SizeSourceAfter(in->sizeSource, IDC_SIZE_KB);
    in->typedSize = ReadNumber(run->typedSize);
    return Compute(*in);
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
    Run run = {};
    run.request = &request;
    Inputs in = InputsOf(request, &run);
    Results results = request.given[OPT_BITRATE] ? RunReverse(request, &in, &run) : Compute(in);
    WarnOfLengths(request, results, err);
    WarnOfPlayerLimits(request, results, err);
    run.writeCount = PassWrites(in, results, run.writes);
    FieldTexts fields = {TextAfterRun, &run};
    PrintResult(request, fields, in, results, out);
    if (results.bitrate.colour == COLOUR_OK)
        return EXIT_RATE_OK;
    char reason[128];
    WriteRedReason(in, results, reason, sizeof reason);
    fprintf(err, "ondrel-cli: %s\n", reason);
    return EXIT_RATE_BAD;
}
