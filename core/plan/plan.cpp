#include "core/plan/plan.h"

#include <math.h>
#include <stddef.h>
#include <string.h>

#include "core/audio_formats.h"
#include "core/containers/added_subtitles.h"
#include "core/containers/attached_file.h"
#include "core/containers/chapter_list.h"
#include "core/containers/container_model_inputs.h"
#include "core/containers/copied_codecs.h"
#include "core/containers/stored_stream.h"
#include "core/control_ids.h"
#include "core/readers/first_pass_log.h"
#include "core/routing.h"

// The dialog's inputs without the container's settings, which only the plan
// lays out: a run without a container touches none of their memory.
static void CopyDialogInputs(const Inputs &from, Inputs *to)
{
    memcpy(to, &from, offsetof(Inputs, containerSettings));
    to->containerSettings.added = 0;
}

// The streams' rows are written as they are counted: only what comes
// before them is cleared, so that a run touches no more memory than it uses.
void StartPlanRequest(PlanRequest *request, const Inputs &inputs)
{
    memset(&request->container, 0, offsetof(PlanRequest, added) - offsetof(PlanRequest, container));
    request->keptCount = request->fileCount = request->attachedCount = 0;
    request->source = 0;
    request->chaptersGiven = request->byBitrate = false;
    request->chapters = request->bitrate = 0;
    CopyDialogInputs(inputs, &request->inputs);
    request->container = -1;
    request->muxer = MUXER_FFMPEG;
    request->lengthGiven = request->targetGiven = true;
}

// Adds a finding, its numbers 0 until the caller sets them. The list holds
// one a stream and more: the last place is taken again only past it.
static Finding *Find(Plan *plan, FindingKind kind, bool fatal, SubjectKind subject, int index,
                     const char *text = 0)
{
    int i = plan->findingCount < PLAN_FINDINGS_MAX ? plan->findingCount++ : PLAN_FINDINGS_MAX - 1;
    Finding &f = plan->finding[i];
    f = {kind, fatal, {subject, index}, {}, text};
    plan->refused = plan->refused || fatal;
    return &f;
}

// A fatal finding: false, so that the rules stop at it.
static bool Refuse(Plan *plan, FindingKind kind, SubjectKind subject, int index,
                   const char *text = 0)
{
    Find(plan, kind, true, subject, index, text);
    return false;
}

// The same with its numbers.
static bool RefuseWith(Plan *plan, FindingKind kind, SubjectKind subject, int index, double a,
                       double b = 0)
{
    Finding *f = Find(plan, kind, true, subject, index);
    f->number[0] = a, f->number[1] = b;
    return false;
}

static void Note(Plan *plan, StreamOrigin origin, int index, StreamKind kind, double tracks)
{
    PlannedStream &s = plan->stream[plan->streamCount++];
    s = {origin, index, kind, tracks};
}

// Why ffmpeg writes far more than the streams need for this format in this
// container, and what to choose instead, or 0. Copying E-AC3 or FLAC into
// AVI, it gets no frame duration and writes an empty chunk for every byte
// or sample that starts no packet (92 MB of overhead in a two-minute file
// of 101 MB with E-AC3 at 256 kbps). The model counts them; encoded in the
// same run, the stream has its durations and no empty chunk.
static const char *WasteOf(int container, int format)
{
    if (container == CONTAINER_AVI && format == FORMAT_EAC3)
        return "ffmpeg's avi writes an empty chunk per byte of eac3 it copies; "
               "choose mkv or mp4, or another format";
    if (container == CONTAINER_AVI && format == FORMAT_FLAC)
        return "ffmpeg's avi writes an empty chunk per sample of flac it copies; "
               "choose mkv, or another format";
    return 0;
}

static StreamKind KindOf(const SourceStream &s)
{
    return s.kind == SOURCE_SUBTITLE ? STREAM_SUBTITLE
           : s.kind == SOURCE_ATTACHMENT ? STREAM_ATTACHMENT : STREAM_AUDIO;
}

// mov_text puts each subtitle's text after a 16-bit length, and ffmpeg
// writes an empty sample (the length alone) in each gap between subtitles
// and after the last.
static const double MOV_TEXT_LENGTH_BYTES = 2;
static const double SUBTITLE_TICKS_PER_SECOND = 1000;

// A source's stream copied as it is, as the container stores it.
static StreamSettings KeptStream(const ContainerRecord &record, const SourceInfo &source,
                                 const SourceStream &s)
{
    StreamSettings stream = {};
    stream.kind = KindOf(s);
    stream.format = stream.kind == STREAM_AUDIO ? CopiedFormat(s.codec) : FORMAT_COPIED;
    stream.copiedCodec = s.codec;
    stream.packets = s.sizes;
    stream.payloadBytes = (double)s.bytes;
    stream.codecHeaderBytes = s.codecHeaderBytes;
    stream.tags = s.tags;
    stream.tagBytes = (double)s.tagBytes;
    stream.seconds = s.seconds;
    if (stream.format == FORMAT_AAC && !record.formats[FORMAT_AAC].keepsAdts)
        stream.payloadBytes -= (double)s.adtsBytes;
    CopyForm form = CopiedForm(record, stream.kind, s.codec);
    if (form == COPY_AS_MOV_TEXT) {
        stream.packets.count += (double)s.gaps + 1;
        stream.payloadBytes += MOV_TEXT_LENGTH_BYTES * stream.packets.count;
    }
    if (stream.kind == STREAM_ATTACHMENT)
        stream.codecHeaderBytes = (double)(strlen(s.title) + strlen(s.mimeType));
    // The packets' mean length, for the muxer's interleaving; subtitles as
    // spread over the whole file.
    double seconds = stream.kind == STREAM_SUBTITLE ? source.seconds : s.seconds;
    stream.sampleRate = stream.kind == STREAM_AUDIO && s.sampleRate > 0 ? s.sampleRate
                                                                        : SUBTITLE_TICKS_PER_SECOND;
    if (s.packets > 0)
        stream.frameSamples = seconds * stream.sampleRate / (double)s.packets;
    if (seconds > 0)
        stream.kbps = stream.payloadBytes * 8 / seconds / 1000;
    return stream;
}

// An audio file's stream as the container stores it.
static StreamSettings FileAudioStream(const ContainerRecord &record, const AudioStreamInfo &audio)
{
    StreamSettings stream = {};
    stream.kind = STREAM_AUDIO;
    stream.format = audio.format;
    stream.payloadBytes = StoredPayloadBytes(audio, record.formats[audio.format]);
    stream.sampleRate = audio.sampleRate;
    stream.frameSamples = audio.frameSamples;
    stream.frames = StoredFrames(audio, record.formats[audio.format]);
    return stream;
}

// A new track by its rate or its payload.
static StreamSettings RatedStream(const PlanAddedAudio &added)
{
    StreamSettings stream = {};
    stream.kind = STREAM_AUDIO;
    stream.format = added.format;
    stream.kbps = added.payloadBytes > 0 ? 0 : added.kbps;
    stream.payloadBytes = added.payloadBytes;
    stream.sampleRate = added.sampleRate;
    return stream;
}

// One more stream besides the video: false past MAX_STREAMS.
static bool Count(Plan *plan, double *streams, double more, SubjectKind subject, int index)
{
    *streams += more;
    return *streams <= MAX_STREAMS ||
           RefuseWith(plan, FIND_TOO_MANY_STREAMS, subject, index, *streams);
}

// A format's sample rate and whether the muxer takes it.
static bool CheckFormat(Plan *plan, const ContainerRecord &record, int format, double sampleRate,
                        bool writesNothing, SubjectKind subject, int index)
{
    if (!ValidSampleRate(format, sampleRate))
        return RefuseWith(plan, FIND_SAMPLE_RATE, subject, index, sampleRate, format);
    const char *refusal = record.formats[format].refusal;
    return !refusal || writesNothing || Refuse(plan, FIND_REFUSED, subject, index, refusal);
}

// Whether a length differs from the video's by more than max(1 s, 1 %).
static bool LengthDiffers(double seconds, double video)
{
    return fabs(seconds - video) > fmax(1, 0.01 * video);
}

// The first pass's frames as the length, at the frame rate given: they are
// what the encoder encodes. A duration given that differs from them is
// said.
static void CountFirstPassFrames(const FirstPass &log, Plan *plan)
{
    Inputs &in = plan->inputs;
    Results given;
    ComputeLength(in, &given);
    in.byFrames = true;
    in.frames = log.frames;
    double seconds = log.frames / in.fps;
    if (seconds > 0 && !IsNonFinite(seconds) && LengthDiffers(given.T, seconds)) {
        Finding *f = Find(plan, FIND_FIRST_PASS_LENGTH, false, SUBJECT_FIRST_PASS, 0);
        f->number[0] = log.frames, f->number[1] = seconds, f->number[2] = given.T;
    }
}

// Every rule of the container, in the order of the file's streams; the
// settings laid out as they pass.
static bool CheckContainer(const PlanRequest &request, const ContainerRecord &record, Plan *plan)
{
    const Inputs &in = request.inputs;
    ContainerSettings &settings = plan->inputs.containerSettings;
    if (record.videoRefusals[request.video])
        return Refuse(plan, FIND_REFUSED, SUBJECT_VIDEO, 0, record.videoRefusals[request.video]);
    if (!(request.keyint >= 1 && request.keyint <= KEYINT_MAX))
        return RefuseWith(plan, FIND_KEYINT_RANGE, SUBJECT_KEYINT, 0, request.keyint);
    if (!(request.bframes >= 0 && request.bframes <= MAX_BFRAMES))
        return RefuseWith(plan, FIND_BFRAMES_RANGE, SUBJECT_BFRAMES, 0, request.bframes);
    // ffmpeg's muxers take far fewer streams than the dialog's fields hold;
    // the models count every one of them.
    double streams = 0;
    for (int g = 0; g < 2; ++g)
        if (!Count(plan, &streams, in.audio[g].tracks, SUBJECT_GROUP_TRACKS, g))
            return false;
    for (int g = 0; g < 2; ++g) {
        const PlanGroup &group = request.group[g];
        int format = in.audio[g].format;
        // A group of no tracks in its start-up format writes nothing refused.
        bool writesNothing = in.audio[g].tracks <= 0 && !group.formatChosen && !group.file;
        if (!CheckFormat(plan, record, format, group.sampleRate, writesNothing, SUBJECT_GROUP, g))
            return false;
        const char *waste = WasteOf(record.container, format);
        if (waste && in.audio[g].tracks > 0)
            Find(plan, FIND_WASTE, false, SUBJECT_GROUP, g, waste);
        settings.audio[g].sampleRate = group.sampleRate;
        if (group.file) {
            settings.audio[g].frames = StoredFrames(*group.file, record.formats[format]);
            settings.audio[g].frameSamples = group.file->frameSamples;
        }
        if (in.audio[g].tracks > 0)
            Note(plan, FROM_GROUP, g, STREAM_AUDIO, in.audio[g].tracks);
    }
    for (int i = 0; i < request.addedCount; ++i) {
        const PlanAddedAudio &added = request.added[i];
        if (!Count(plan, &streams, 1, SUBJECT_ADDED, i) ||
            !CheckFormat(plan, record, added.format, added.sampleRate, false, SUBJECT_ADDED, i))
            return false;
        settings.addedStream[settings.added++] = RatedStream(added);
        Note(plan, FROM_ADDED, i, STREAM_AUDIO, 1);
    }
    for (int k = 0; k < request.keptCount; ++k) {
        const SourceStream &s = request.source->streams[request.kept[k]];
        if (!Count(plan, &streams, 1, SUBJECT_KEPT, k))
            return false;
        if (CopiedForm(record, KindOf(s), s.codec) == COPY_REFUSED) {
            Find(plan, FIND_COPY_REFUSED, true, SUBJECT_KEPT, k, s.codec)->number[0] = s.index;
            return false;
        }
        settings.addedStream[settings.added++] = KeptStream(record, *request.source, s);
        Note(plan, FROM_KEPT, k, KindOf(s), 1);
    }
    for (int f = 0; f < request.fileCount; ++f) {
        const PlanAddedFile &file = request.file[f];
        if (!Count(plan, &streams, 1, SUBJECT_FILE, f))
            return false;
        if (file.subtitle) {
            const char *refusal = record.subtitleRefusals[file.subtitle->format];
            if (refusal)
                return Refuse(plan, FIND_REFUSED, SUBJECT_FILE, f, refusal);
            settings.addedStream[settings.added++] =
                AddedSubtitleStream(*file.subtitle, record.container, record.muxer);
            Note(plan, FROM_FILE, f, STREAM_SUBTITLE, 1);
            continue;
        }
        if (file.toMake) {
            const PlanAddedAudio &added = *file.toMake;
            if (!CheckFormat(plan, record, added.format, added.sampleRate, false, SUBJECT_FILE, f))
                return false;
            settings.addedStream[settings.added++] = RatedStream(added);
            Note(plan, FROM_FILE, f, STREAM_AUDIO, 1);
            continue;
        }
        const AudioStreamInfo &audio = *file.audio;
        if (!CheckFormat(plan, record, audio.format, audio.sampleRate, false, SUBJECT_FILE, f))
            return false;
        settings.addedStream[settings.added++] = FileAudioStream(record, audio);
        Note(plan, FROM_FILE, f, STREAM_AUDIO, 1);
    }
    if (request.attachedCount > 0 && !record.takesAttachments)
        return Refuse(plan, FIND_NO_ATTACHMENTS, SUBJECT_ATTACHMENT, 0);
    for (int a = 0; a < request.attachedCount; ++a) {
        const PlanAttachment &file = request.attached[a];
        if (!Count(plan, &streams, 1, SUBJECT_ATTACHMENT, a))
            return false;
        settings.addedStream[settings.added++] =
            AttachedFileStream(AttachedFileName(file.path), file.bytes);
        Note(plan, FROM_ATTACHMENT, a, STREAM_ATTACHMENT, 1);
    }
    if (request.chaptersGiven && !record.takesChapters)
        return Refuse(plan, FIND_NO_CHAPTERS, SUBJECT_CHAPTERS, 0);
    if (request.chaptersGiven && !(request.chapters >= 0 && request.chapters <= MAX_CHAPTERS))
        return RefuseWith(plan, FIND_CHAPTERS_RANGE, SUBJECT_CHAPTERS, 0, request.chapters);
    settings.chapters = request.chaptersGiven ? (int)request.chapters : 0;
    if (request.firstPass && in.byFrames && in.frames != request.firstPass->frames)
        return RefuseWith(plan, FIND_FIRST_PASS_FRAMES, SUBJECT_FIRST_PASS, 0,
                          request.firstPass->frames, in.frames);
    if (request.firstPass && !in.byFrames && !request.lengthHeld)
        CountFirstPassFrames(*request.firstPass, plan);
    if (!request.lengthGiven)
        return Refuse(plan, FIND_NEEDS_LENGTH, SUBJECT_CONTAINER, 0);
    return request.targetGiven || Refuse(plan, FIND_NEEDS_TARGET, SUBJECT_CONTAINER, 0);
}

// The groups that take their size from a file: its payload as the muxer
// stores it, as the size field shows it.
static void SizeGroupsByFile(const PlanRequest &request, const ContainerRecord &record, Plan *plan)
{
    for (int g = 0; g < 2; ++g) {
        const AudioStreamInfo *file = request.group[g].file;
        if (!file)
            continue;
        double bytes = StoredPayloadBytes(*file, record.formats[file->format]);
        WriteFileSizeKb((unsigned long long)bytes, plan->groupFileText[g], FIELD_TEXT_SIZE);
        plan->inputs.audio[g].bySize = true;
        plan->inputs.audio[g].size = ReadNumber(plan->groupFileText[g]);
    }
}

static double StreamSeconds(const AudioStreamInfo &stream)
{
    return stream.frames * stream.frameSamples / stream.sampleRate;
}

// When a stream lasts longer or shorter than the video.
static void CheckLength(Plan *plan, SubjectKind subject, int index, double seconds)
{
    double video = plan->results.T;
    if (LengthDiffers(seconds, video)) {
        Finding *f = Find(plan, FIND_LENGTH_DIFFERS, false, subject, index);
        f->number[0] = seconds, f->number[1] = video;
    }
}

// Audio only: a subtitle track's last line ends where it ends.
static void CheckLengths(const PlanRequest &request, Plan *plan)
{
    const Results &r = plan->results;
    if (IsNonFinite(r.T) || r.T <= 0)
        return;
    for (int g = 0; g < 2; ++g)
        if (request.group[g].file && request.group[g].file->sampleRate > 0)
            CheckLength(plan, SUBJECT_GROUP, g, StreamSeconds(*request.group[g].file));
    for (int k = 0; k < request.keptCount; ++k) {
        const SourceStream &s = request.source->streams[request.kept[k]];
        if (s.kind == SOURCE_AUDIO && s.seconds > 0)
            CheckLength(plan, SUBJECT_KEPT, k, s.seconds);
    }
    for (int f = 0; f < request.fileCount; ++f) {
        const AudioStreamInfo *audio = request.file[f].audio;
        if (audio && audio->sampleRate > 0)
            CheckLength(plan, SUBJECT_FILE, f, StreamSeconds(*audio));
    }
}

// A rate over the players' limit to the whole kbps: the rate that a size
// typed to the field's precision gives may pass a limit or fall short of it
// by a hair.
static void CheckRate(Plan *plan, FindingKind kind, double kbps, double limit, const char *players)
{
    if (round(kbps) > limit) {
        Finding *f = Find(plan, kind, false, SUBJECT_CONTAINER, 0, players);
        f->number[0] = round(kbps), f->number[1] = limit;
    }
}

static void CheckPlayerLimits(const ContainerRecord &record, Plan *plan)
{
    const PlayerLimits *limits = record.playerLimits;
    const Results &r = plan->results;
    if (!limits || IsNonFinite(r.V) || IsNonFinite(r.S) || !(r.T > 0))
        return;
    CheckRate(plan, FIND_VIDEO_OVER_PLAYERS, r.V, limits->videoKbps, limits->players);
    CheckRate(plan, FIND_MUX_OVER_PLAYERS, r.S * BYTES_PER_KB * 8 / 1000 / r.T, limits->muxKbps,
              limits->players);
}

// The cause of a red bit rate, from the earliest step of the pass that goes
// wrong to the last: a length or rate of zero makes everything after it
// non-finite, so it is named rather than what follows from it.
static void FindResult(Plan *plan)
{
    const Inputs &in = plan->inputs;
    const Results &r = plan->results;
    if (r.bitrate.colour == COLOUR_OK)
        return;
    int g = r.audio[0].interleave == 0 && in.audio[0].tracks != 0 ? 0 : 1;
    FindingKind kind = r.T == 0                                       ? FIND_LENGTH_ZERO
                       : in.byFrames && in.fps == 0                   ? FIND_FPS_ZERO
                       : r.T < 0                                      ? FIND_LENGTH_NEGATIVE
                       : in.sizeSource == SIZE_FROM_PRESETS && in.divisor == 0 ? FIND_DIVISOR_ZERO
                       : in.audio[g].tracks != 0 && r.audio[g].interleave == 0 ? FIND_INTERLEAVE_ZERO
                       : IsNonFinite(r.S)                             ? FIND_SIZE_NOT_FINITE
                       : IsNonFinite(r.V)                             ? FIND_RATE_NOT_FINITE
                       : r.V < BITRATE_MIN                            ? FIND_STREAMS_EXCEED_TARGET
                                                                      : FIND_RATE_ABOVE_MAX;
    double audio = r.audio[0].total + r.audio[1].total;
    Finding *f = Find(plan, kind, false, SUBJECT_RESULT, g);
    double numbers[] = {audio + r.added + r.O, r.S, audio, r.added};
    for (int i = 0; i < 4; ++i)
        f->number[i] = kind == FIND_STREAMS_EXCEED_TARGET ? numbers[i] : i == 0 ? BITRATE_MAX : 0;
}

void MakePlan(const PlanRequest &request, Plan *plan)
{
    memset(&plan->results, 0, offsetof(Plan, finding) - offsetof(Plan, results));
    plan->streamCount = 0;
    CopyDialogInputs(request.inputs, &plan->inputs);
    if (request.container >= 0) {
        const ContainerRecord *record =
            FindContainer((ContainerKind)request.container, request.muxer);
        if (!record) {
            Refuse(plan, FIND_MUXER_WRITES_OTHERS, SUBJECT_MUXER, 0);
            return;
        }
        plan->inputs.containerSettings = {};
        // A refused plan is still computed, its B-frames within the range
        // the models take.
        UseContainerModel(*record, request.video, request.keyint,
                          fmin(fmax(request.bframes, 0), MAX_BFRAMES), request.firstPass,
                          &plan->inputs);
        if (CheckContainer(request, *record, plan))
            SizeGroupsByFile(request, *record, plan);
    }
    Inputs &in = plan->inputs;
    plan->results = Compute(in);
    if (request.byBitrate) {
        // The size at which the other inputs give that rate, typed into the
        // size field as its text reads, and the pass with it.
        double S = SizeForBitrate(in, plan->results, request.bitrate);
        WriteNumber(S, IsNonFinite(S) ? 4 : 3, plan->sizeText, FIELD_TEXT_SIZE);
        in.sizeSource = SizeSourceAfter(in.sizeSource, IDC_SIZE_KB);
        in.typedSize = ReadNumber(plan->sizeText);
        plan->results = Compute(in);
    }
    if (plan->refused)
        return;
    if (request.container >= 0) {
        CheckLengths(request, plan);
        CheckPlayerLimits(*FindContainer((ContainerKind)request.container, request.muxer), plan);
    }
    FindResult(plan);
}

const Finding *FatalFinding(const Plan &plan)
{
    return plan.refused ? &plan.finding[plan.findingCount - 1] : 0;
}

const Finding *ResultFinding(const Plan &plan)
{
    for (int i = 0; i < plan.findingCount; ++i)
        if (plan.finding[i].subject.kind == SUBJECT_RESULT)
            return &plan.finding[i];
    return 0;
}
