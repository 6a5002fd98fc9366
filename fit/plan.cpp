// The plan is the core's, asked for as ondrel-cli asks for it with --source:
// the length, frame rate and streams from the source the run has read, the
// target as ondrel-cli reads it, and its findings in ondrel-fit's words.
#include "fit/plan.h"

#include <stdlib.h>
#include <string.h>

#include "console/files.h"
#include "console/finding_words.h"
#include "console/messages.h"
#include "core/control_ids.h"
#include "core/plan/kept_streams.h"
#include "core/readers/first_pass_log.h"
#include "core/routing.h"
#include "core/start_state.h"
#include "core/typed_values.h"

// The value is 0 where the line quotes none, as for the conflict of --size-kb with --size and for
// every --keep finding.
static void FitLine(FILE *err, const char *name, const char *reason, const char *value)
{
    ProgramLine(err, "ondrel-fit", "", name, reason, value);
}

// For trouble with a file; trouble with an option's value goes through FitLine.
static void PathLine(FILE *err, const char *what, const char *path, const char *reason)
{
    fprintf(err, "ondrel-fit: %s '%s': %s\n", what, path, reason);
}

// The target's options into the inputs, as ondrel-cli reads them.
static bool ReadTarget(const FitRequest &request, Inputs *in, FILE *err)
{
    bool bySize = false, byKb = false;
    // The target is a flat list of names and values by turns, the names without their dashes:
    // "size-kb", "700" is one pair, with targetCount 2. A last name without a value would be
    // passed over.
    for (int i = 0; i + 1 < request.targetCount; i += 2) {
        const char *name = request.target[i], *value = request.target[i + 1];
        char text[FIELD_TEXT_SIZE], option[40], reason[VALUE_REASON_SIZE];
        snprintf(option, sizeof option, "--%s", name);
        bool size = strcmp(name, "size") == 0;
        // A null refusal means the value was taken and text holds it for ReadNumber. Only
        // ReadSizeValue is given reason to write into.
        const char *refusal = size ? ReadSizeValue(value, text, reason) : ReadNumberValue(value, text);
        if (refusal) {
            FitLine(err, option, refusal, value);
            return false;
        }
        // The last branch takes whatever name is left as a size in KB, so a new target option
        // needs a branch of its own before it.
        if (size)
            in->preset = ReadNumber(text), bySize = true;
        else if (strcmp(name, "multiplier") == 0)
            in->multiplier = ReadNumber(text), bySize = true;
        else if (strcmp(name, "divisor") == 0)
            in->divisor = ReadNumber(text), bySize = true;
        else
            in->typedSize = ReadNumber(text), byKb = true;
    }
    // Checked once all pairs are read, so the order of the options makes no difference. A
    // multiplier or a divisor counts as --size here.
    if (bySize && byKb) {
        FitLine(err, "--size-kb", "conflicts with --size", 0);
        return false;
    }
    if (byKb)
        in->sizeSource = SizeSourceAfter(in->sizeSource, IDC_SIZE_KB);
    return true;
}

// The length and the rate that give the frames over it, as ondrel-cli reads
// them given as a duration and a rate.
static void ReadLength(const PlanFiles &files, Inputs *in)
{
    // Both numbers go through text, so that they are rounded and read as typed ones would be: 250
    // frames over 10.01 s become "24.975024975". The length must be above zero, since the rate
    // divides by it.
    char text[FIELD_TEXT_SIZE];
    snprintf(text, sizeof text, "%.6f", files.seconds);
    in->byFrames = false;
    // The seconds hold the whole length (an hour is 3600 here), so hours and minutes must add
    // nothing.
    in->hours = in->minutes = 0;
    in->seconds = ReadNumber(text);
    snprintf(text, sizeof text, "%.9f", files.frames / files.seconds);
    in->fps = ReadNumber(text);
}

// The new track as --add-audio gave it: its format, rate and sample rate.
static PlanAddedAudio AddedAudio(const FitRequest &request)
{
    PlanAddedAudio added = {};
    added.format = request.addedFormat->format;
    added.kbps = ReadNumber(request.addedKbps);
    added.sampleRate = ReadNumber(request.addedRate[0] ? request.addedRate : DEFAULT_SAMPLE_RATE);
    return added;
}

// The first pass's log, read whole.
static bool ReadLog(const char *path, FirstPass *log, FILE *err)
{
    // Kept after the call, as the frames are still needed when the plan is made; the next call
    // frees them, so the frames of one log at most are held.
    static FirstPassFrame *frames;
    unsigned long long bytes = 0;
    char reason[160];
    const char *why = RegularFileSize(path, &bytes);
    // The file is read only when its size was found. Of the two reasons, why is therefore the one
    // to print where it is set, and reason is filled only by a failed read.
    char *text = why ? 0 : ReadWholeFile(path, bytes, reason, sizeof reason);
    if (!text) {
        PathLine(err, "the first pass's log", path, why ? why : reason);
        return false;
    }
    long room = FirstPassRoom(text, (long)bytes);
    free(frames);
    frames = (FirstPassFrame *)malloc((size_t)room * sizeof *frames);
    if (frames)
        *log = ReadFirstPass(text, (long)bytes, frames, room);
    free(text);
    // The order matters: without frames the log was not read in this call, so its refusal must not
    // be looked at.
    if (!frames || log->refusal != FIRST_PASS_TAKEN) {
        PathLine(err, "the first pass's log", path, frames ? "not a first-pass log" : "too large to read");
        return false;
    }
    return true;
}

bool ReadNewAudio(const char *path, AudioStreamInfo *audio, FILE *err)
{
    unsigned long long bytes = 0;
    const char *why = RegularFileSize(path, &bytes);
    OpenedFile file;
    if (!why && !OpenFile(path, &file))
        why = strerror(file.error);
    // Leaves before the fclose below, as no file is open here, whether the size or the opening
    // failed.
    if (why) {
        PathLine(err, "the new audio track", path, why);
        return false;
    }
    *audio = ReadAudioStream(ReadFileAt, &file, bytes);
    // Closed before the result is judged, so that both ways out leave no file open. A negative
    // format means that no frame was found.
    fclose(file.file);
    if (audio->format < 0) {
        PathLine(err, "the new audio track", path, "holds no frame the plan reads");
        return false;
    }
    return true;
}

// A finding about what the user gave, in ondrel-fit's words.
static void SayFinding(const FitRequest &request, const FitPlan &fit, const Finding &f, FILE *err)
{
    char reason[160];
    const PlanRequest &p = fit.request;
    switch (f.subject.kind) {
    case SUBJECT_KEYINT:
        FitLine(err, "--keyint", "not 1 to 2147483647", request.keyint);
        break;
    case SUBJECT_BFRAMES:
        snprintf(reason, sizeof reason, "not 0 to %d", MAX_BFRAMES);
        FitLine(err, "--bframes", reason, request.bframes);
        break;
    case SUBJECT_KEPT: {
        // Two steps: the finding's index counts the kept streams, and kept gives the row in the
        // source. With kept {2, 4}, index 1 is row 4.
        const SourceStream &s = p.source->streams[p.kept[f.subject.index]];
        if (f.kind == FIND_COPY_REFUSED)
            WriteCopyRefusal(p.container, p.muxer, s, reason, sizeof reason);
        else if (f.kind == FIND_LENGTH_DIFFERS) {
            char text[32], video[32];
            WriteLength(f.number[0], text, sizeof text);
            WriteLength(f.number[1], video, sizeof video);
            fprintf(err, "ondrel-fit: warning: stream 0:%d of SOURCE lasts %s, the video %s\n",
                    s.index, text, video);
            // This case has printed its own warning and written no reason, so it must leave the
            // switch before the --keep line below.
            break;
        } else
            snprintf(reason, sizeof reason, "more than %d streams besides the video", MAX_STREAMS);
        FitLine(err, "--keep", reason, 0);
        break;
    }
    case SUBJECT_FILE:
        if (f.kind == FIND_SAMPLE_RATE)
            snprintf(reason, sizeof reason, "%.0f Hz is not a sample rate of %s", f.number[0],
                     FORMAT_NAMES[(int)f.number[1]]);
        else if (f.kind == FIND_TOO_MANY_STREAMS)
            snprintf(reason, sizeof reason, "more than %d streams besides the video", MAX_STREAMS);
        else if (f.kind == FIND_REFUSED)
            snprintf(reason, sizeof reason, "%s", f.text);
        else
            break; // the new track's length is the source's audio's
        // Reached only with reason written; a kind without words of its own has left the switch
        // above.
        FitLine(err, "--add-audio", reason, request.addAudio);
        break;
    case SUBJECT_CONTAINER:
        // The two player limits are warnings and do not depend on fatal; any other finding about
        // the container is said only when fatal.
        if (f.kind == FIND_VIDEO_OVER_PLAYERS || f.kind == FIND_MUX_OVER_PLAYERS) {
            WritePlayerLimit(f, reason, sizeof reason);
            fprintf(err, "ondrel-fit: warning: %s\n", reason);
        } else if (f.fatal)
            fprintf(err, "ondrel-fit: %s\n", f.text ? f.text : "no such file can be planned");
        break;
    case SUBJECT_RESULT:
        if (f.kind == FIND_STREAMS_EXCEED_TARGET)
            break; // the least target is named by the caller
        WriteResultReason(f, reason, sizeof reason);
        fprintf(err, "ondrel-fit: %s\n", reason);
        break;
    default:
        // The rest is ondrel-fit's own choice (the video's format in the
        // container).
        if (f.fatal)
            fprintf(err, "ondrel-fit: %s\n", f.text ? f.text : "no such file can be planned");
    }
}

// Called again as more becomes known: from the new track's rate, from its encoded frames, then
// with pass 1's log. Each call builds the request afresh in fit, makes the plan, says its findings
// and then copies out the figures the encode needs. LeastTarget calls it too, with a trial plan
// and a silent err.
int PlanRate(const FitRequest &request, const SourceInfo &source, const PlanFiles &files,
             FitPlan *fit, FILE *err)
{
    // Static because the request in fit keeps a pointer to it after the return. Each call that
    // reads a log overwrites it.
    static FirstPass log;
    if (files.firstPass && !ReadLog(files.firstPass, &log, err))
        return FIT_FILE_TROUBLE;
    Inputs in = DefaultInputs();
    if (!ReadTarget(request, &in, err))
        return FIT_USAGE;
    ReadLength(files, &in);
    // The streams are the plan's, not the dialog's groups.
    in.audio[0].tracks = in.audio[1].tracks = 0;
    // A reference: SayFinding below and the recipe's streams later read this same request out of
    // fit.
    PlanRequest &p = fit->request;
    StartPlanRequest(&p, in);
    p.container = request.container;
    p.muxer = MUXER_FFMPEG;
    p.video = request.video;
    p.keyint = ReadNumber(request.keyint);
    p.bframes = ReadNumber(request.bframes);
    p.firstPass = files.firstPass ? &log : 0;
    p.lengthHeld = true;
    for (int g = 0; g < 2; ++g)
        p.group[g].sampleRate = ReadNumber(DEFAULT_SAMPLE_RATE);
    // Only the address is kept, so the source must outlive fit.
    p.source = &source;
    KeepChoice failed;
    if (files.keep && !KeepStreams(files.keep, source, p.kept, &p.keptCount, &failed)) {
        char reason[96];
        if (failed.readable)
            KeepNoMatchText(failed, reason, sizeof reason);
        // A readable --keep that matched no stream is told what was missing; one that could not be
        // read is shown the grammar.
        FitLine(err, "--keep", failed.readable ? reason : KEEP_GRAMMAR, files.keep);
        return FIT_USAGE;
    }
    // Static for the same reason as the log: the request points to it after the return.
    static PlanAddedAudio added;
    if (request.addAudio) {
        added = AddedAudio(request);
        p.fileCount = 1;
        // The track is given either by its encoded frames or by its rate, never by both: once
        // files.audio is set, the pointer to added is 0.
        p.file[0] = {files.audioPath, files.audio, 0, files.audio ? 0 : &added};
    }
    MakePlan(p, &fit->plan);
    const Plan &plan = fit->plan;
    // The first plan says every finding, later ones only fatal ones and those about the result.
    // The flag is set after the loop, or the first plan's warnings would be lost.
    for (int i = 0; i < plan.findingCount; ++i)
        if (!fit->warned || plan.finding[i].fatal || plan.finding[i].subject.kind == SUBJECT_RESULT)
            SayFinding(request, *fit, plan.finding[i], err);
    fit->warned = true;
    const Finding *result = ResultFinding(plan);
    fit->tooSmall = result && result->kind == FIND_STREAMS_EXCEED_TARGET;
    // The other streams alone exceed the target, so there is no video rate to take from the
    // results. The finding's own numbers (needed, then target, both in KB) fill what the caller
    // needs to name the least target.
    if (fit->tooSmall && !plan.refused) {
        fit->kbps = 0;
        fit->target = result->number[1] * BYTES_PER_KB;
        fit->fixedBytes = result->number[0] * BYTES_PER_KB;
        fit->seconds = files.seconds;
        return FIT_USAGE;
    }
    if (plan.refused || result)
        return FIT_USAGE;
    const Results &r = plan.results;
    fit->kbps = r.V;
    fit->target = r.S * BYTES_PER_KB;
    fit->seconds = r.T;
    // Whatever the split does not give the video counts as fixed: of a 700 KB target with 600 KB
    // for the video, 100 KB. The corrective passes take it off before they scale a size by its
    // rate.
    fit->fixedBytes = fit->target - SplitTarget(plan.inputs, r).video * BYTES_PER_KB;
    fit->keyint = (int)p.keyint;
    fit->bframes = (int)p.bframes;
    // Written as a negated comparison so that a rate that is not a number also counts as too
    // small. Exactly MIN_VIDEO_KBPS still passes.
    fit->tooSmall = !(fit->kbps >= MIN_VIDEO_KBPS);
    // Nothing is printed for a rate that is too small: Planned sees tooSmall and has RefuseTarget
    // name the least target.
    return fit->tooSmall ? FIT_USAGE : FIT_FITS;
}
