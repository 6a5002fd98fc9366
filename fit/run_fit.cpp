// The run: the checks before any work, the audio, the plan, pass 1, pass 2,
// then the corrective passes until a file fits, and the file kept.
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "console/files.h"
#include "console/messages.h"
#include "core/containers/container_registry.h"
#include "core/containers/container_settings.h"
#include "core/calculation.h"
#include "core/containers/copied_codecs.h"
#include "core/bits_per_pixel.h"
#include "core/frame_timing.h"
#include "core/picture_size.h"
#include "core/plan/finding_text.h"
#include "core/readers/first_pass_log.h"
#include "core/readers/frame_list.h"
#include "fit/ffmpeg_child.h"
#include "fit/fit.h"
#include "fit/plan.h"
#include "fit/rate_steps.h"
#include "fit/stop_signals.h"
#include "fit/temporaries.h"
#include "source/probe.h"

// ffmpeg 5.1 is what the container models were checked against.
const int OLDEST_FFMPEG = 501;
// Corrective passes after pass 2; a clip of at most SHORT_CLIP_SECONDS has
// more, its passes being cheap and its size the least proportional to its
// rate (a few frames' size may grow as the rate's cube).
const int CORRECTIVE_PASSES = 3;
const int CORRECTIVE_PASSES_MAX = 14;
const double SHORT_CLIP_SECONDS = 2;
const int FFMPEG_TAIL_LINES = 10;
const double VERSION_LIMIT_SECONDS = 10;
// Each pass's file is read back: its length within this of the plan's.
const double LENGTH_SLACK_SECONDS = 0.5, LENGTH_SLACK_SHARE = 0.02;


static void PathError(const char *what, const char *path, const char *reason)
{
    fprintf(stderr, "ondrel-fit: %s '%s': %s\n", what, path, reason);
}

// The folder that holds path ("." for a bare name).
static void FolderOf(const char *path, char (&folder)[PATH_MAX])
{
    const char *slash = strrchr(path, '/');
    if (!slash)
        snprintf(folder, sizeof folder, ".");
    else
        snprintf(folder, sizeof folder, "%.*s", slash == path ? 1 : (int)(slash - path), path);
}

// OUTPUT's temporary name of the pass: of its first rate, then of the
// others run beside it (OUTPUT.pass2.part, OUTPUT.pass2-2.part, ...).
static void PartName(const char *output, int pass, int job, char (&path)[PATH_MAX])
{
    if (job == 0)
        snprintf(path, sizeof path, "%s.pass%d.part", output, pass);
    else
        snprintf(path, sizeof path, "%s.pass%d-%d.part", output, pass, job + 1);
}

// A file made and removed in the folder: what a pass will do there.
static bool FolderTakesFiles(const char *folder)
{
    char probe[PATH_MAX + 32];
    snprintf(probe, sizeof probe, "%s/.ondrel-fit-XXXXXX", folder);
    int fd = mkstemp(probe);
    if (fd < 0)
        return false;
    close(fd);
    unlink(probe);
    return true;
}

// SOURCE can be read; OUTPUT is neither SOURCE, a folder nor, without -y, a
// file that exists; its folder takes files, and no file of an interrupted
// run lies beside it.
static int CheckPaths(const FitRequest &request)
{
    struct stat source, output;
    int fd = open(request.source, O_RDONLY);
    if (fd < 0 || fstat(fd, &source) != 0) {
        PathError("SOURCE", request.source, strerror(errno));
        if (fd >= 0)
            close(fd);
        return FIT_FILE_TROUBLE;
    }
    close(fd);
    if (S_ISDIR(source.st_mode)) {
        PathError("SOURCE", request.source, "is a folder");
        return FIT_FILE_TROUBLE;
    }
    char folder[PATH_MAX];
    FolderOf(request.output, folder);
    struct stat place;
    if (stat(folder, &place) != 0) {
        PathError("OUTPUT's folder", folder, strerror(errno));
        return FIT_FILE_TROUBLE;
    }
    if (!S_ISDIR(place.st_mode)) {
        PathError("OUTPUT's folder", folder, "is no folder");
        return FIT_FILE_TROUBLE;
    }
    if (!FolderTakesFiles(folder)) {
        PathError("OUTPUT's folder", folder, strerror(errno));
        return FIT_FILE_TROUBLE;
    }
    for (int pass = 2; pass <= 2 + CORRECTIVE_PASSES_MAX; ++pass)
    for (int job = 0; job < FIT_JOBS_MAX; ++job) {
        char part[PATH_MAX];
        PartName(request.output, pass, job, part);
        if (access(part, F_OK) != 0)
            continue;
        if (!request.overwrite) {
            PathError("OUTPUT", part, "a file from an interrupted run: delete it or give -y");
            return FIT_USAGE;
        }
        if (unlink(part) != 0) {
            PathError("OUTPUT", part, strerror(errno));
            return FIT_FILE_TROUBLE;
        }
    }
    if (stat(request.output, &output) != 0)
        return FIT_FITS;
    if (output.st_dev == source.st_dev && output.st_ino == source.st_ino) {
        PathError("OUTPUT", request.output, "is SOURCE itself");
        return FIT_USAGE;
    }
    if (S_ISDIR(output.st_mode)) {
        PathError("OUTPUT", request.output, "is a folder");
        return FIT_FILE_TROUBLE;
    }
    if (!request.overwrite) {
        PathError("OUTPUT", request.output, "exists; -y replaces it");
        return FIT_USAGE;
    }
    return FIT_FITS;
}

// The folder has room for bytes more, else exit 3 naming it and its room.
static int CheckSpace(const char *folder, double bytes, const char *what)
{
    struct statvfs space;
    if (statvfs(folder, &space) != 0)
        return FIT_FITS; // no figure: the pass's own check catches a full disk
    double room = (double)space.f_bavail * (double)space.f_frsize;
    if (room >= bytes)
        return FIT_FITS;
    fprintf(stderr, "ondrel-fit: %s '%s' has %.3f MB free; the run needs %.3f MB there\n",
            what, folder, room / 1e6, bytes / 1e6);
    return FIT_FILE_TROUBLE;
}

// The ffmpeg on PATH, 5.1 or later; what is wrong said into err.
static int CheckFfmpeg(FILE *err)
{
    CommandLine line = {};
    line.count = 1;
    line.argument[0] = "-version";
    static FfmpegRun run;
    run.limitSeconds = VERSION_LIMIT_SECONDS;
    FfmpegEnd end = RunFfmpeg(line, false, &run);
    if (end == FFMPEG_TIMED_OUT) {
        fprintf(err, "ondrel-fit: 'ffmpeg -version' gave no answer in %.0f s\n",
                VERSION_LIMIT_SECONDS);
        return FIT_FFMPEG_FAILED;
    }
    if (end == FFMPEG_NOT_STARTED) {
        fputs("ondrel-fit: ffmpeg: not found on PATH (ondrel-fit needs ffmpeg 5.1 or later)\n",
              err);
        return FIT_FFMPEG_FAILED;
    }
    if (end == FFMPEG_STOPPED)
        EndBySignal(StopSignal());
    run.tail[run.tailLength < FFMPEG_TAIL_SIZE ? run.tailLength : FFMPEG_TAIL_SIZE - 1] = '\0';
    int version = FfmpegVersion(run.tail);
    if (end != FFMPEG_DONE || (version >= 0 && version < OLDEST_FFMPEG)) {
        run.tail[strcspn(run.tail, "\n")] = '\0';
        fputs("ondrel-fit: ffmpeg 5.1 or later is needed; PATH has '", err);
        PrintEscaped(run.tail, err);
        fputs("'\n", err);
        return FIT_FFMPEG_FAILED;
    }
    return FIT_FITS;
}

// The row of the source's Nth audio stream, or -1.
static int AudioStream(const SourceInfo &source, int n)
{
    for (int i = 0; i < source.streamCount && i < SOURCE_STREAMS_MAX; ++i)
        if (source.streams[i].kind == SOURCE_AUDIO && n-- == 0)
            return i;
    return -1;
}

// ffmpeg 5.1 may end with status 0 after a write failed: what it said tells.
static bool FullDisk(const FfmpegRun &run)
{
    return FfmpegSaid(run, "No space left on device") || FfmpegSaid(run, "Disk quota exceeded");
}

// A step of ffmpeg's: the status to end with when it did not run through,
// its last lines with the step's label (the pass and its rate).
static int StepStatus(FfmpegEnd end, FfmpegRun *run)
{
    if (end == FFMPEG_STOPPED)
        EndBySignal(StopSignal());
    if (end == FFMPEG_NOT_STARTED) {
        fprintf(stderr, "ondrel-fit: %s: ffmpeg could not be started\n", run->label);
        return FIT_FFMPEG_FAILED;
    }
    if (FullDisk(*run)) {
        PrintTail(*run, FFMPEG_TAIL_LINES, stderr);
        fprintf(stderr, "ondrel-fit: %s: the disk is full; free some space and run again\n",
                run->label);
        return FIT_FILE_TROUBLE;
    }
    if (end == FFMPEG_DONE && !FfmpegSaid(*run, "Error writing") &&
        !FfmpegSaid(*run, "Input/output error"))
        return FIT_FITS;
    PrintTail(*run, FFMPEG_TAIL_LINES, stderr);
    if (run->endSignal)
        fprintf(stderr, "ondrel-fit: %s: ffmpeg ended by signal %d (%s)\n", run->label,
                run->endSignal, strsignal(run->endSignal));
    else if (end == FFMPEG_DONE)
        fprintf(stderr, "ondrel-fit: %s: ffmpeg could not write its file\n", run->label);
    else
        fprintf(stderr, "ondrel-fit: %s: ffmpeg failed (exit status %d)\n", run->label,
                run->exitStatus);
    return FIT_FFMPEG_FAILED;
}

static int RunStep(const CommandLine &line, FfmpegRun *run)
{
    return StepStatus(RunFfmpeg(line, true, run), run);
}

// A line that did not fit its buffer is named, never run cut.
static bool LineWhole(bool whole, const char *what)
{
    if (!whole)
        fprintf(stderr, "ondrel-fit: %s: ffmpeg's command line is longer than %d bytes "
                        "(a shorter --vf or shorter paths)\n", what, COMMAND_TEXT_SIZE);
    return whole;
}

// folder/name into path; false when it is longer than a path can be.
static bool JoinPath(char (&path)[PATH_MAX], const char *folder, const char *name)
{
    int length = snprintf(path, sizeof path, "%s/%s", folder, name);
    if (length < (int)sizeof path)
        return true;
    PathError("a file in", folder, strerror(ENAMETOOLONG));
    return false;
}

// What the run makes, and where.
struct Workspace {
    char folder[PATH_MAX]; // the temporary folder
    char stats[PATH_MAX];  // the first pass's statistics, as the encoder is told them
    char firstPassLog[PATH_MAX]; // the log of them that the plan reads
    char frameList[PATH_MAX]; // pass 1's frames and their times
    char keep[16];         // the kept audio stream, as --keep names it
    const char *keptList;  // the streams kept, as --keep names them, or 0
    char audio[PATH_MAX];  // the new audio track, encoded before pass 1
};

static int MakeWorkspace(const FitRequest &request, Workspace *work)
{
    const char *tmp = getenv("TMPDIR");
    snprintf(work->folder, sizeof work->folder, "%s/ondrel-fit-XXXXXX", tmp && *tmp ? tmp : "/tmp");
    HoldStops();
    bool made = mkdtemp(work->folder) != 0;
    if (made)
        NoteTemporaryFolder(work->folder);
    ReleaseStops();
    if (!made) {
        PathError("TMPDIR", tmp && *tmp ? tmp : "/tmp", strerror(errno));
        return FIT_FILE_TROUBLE;
    }
    // A dry run's lines name statistics where the user runs them.
    const char *logs = request.dryRun ? "." : work->folder;
    if (request.keepLogs) {
        if (mkdir(request.keepLogs, 0777) != 0 && errno != EEXIST) {
            PathError("--keep-logs", request.keepLogs, strerror(errno));
            return FIT_FILE_TROUBLE;
        }
        logs = request.keepLogs;
    }
    work->audio[0] = '\0';
    const VideoEncoder &encoder = *EncoderOf(request.video);
    return JoinPath(work->stats, logs, encoder.statsName) &&
                   JoinPath(work->firstPassLog, logs, encoder.logName) &&
                   JoinPath(work->frameList, work->folder, "frames.crc")
               ? FIT_FITS
               : FIT_FILE_TROUBLE;
}

// The audio of the file, and the bare stream that the plan counts (encoded
// first when new: its real frames, not the rate asked for).
static int PrepareAudio(const FitRequest &request, const SourceInfo &source, Workspace *work,
                        FfmpegRun *run)
{
    int n = request.audioFrom >= 0 ? request.audioFrom : 0;
    int row = AudioStream(source, n);
    if (row < 0 && (request.addAudio || request.audioFrom >= 0)) {
        fprintf(stderr, "ondrel-fit: %s: the source has no audio stream a:%d\n",
                request.addAudio ? "--add-audio" : "--audio-from", n);
        return FIT_USAGE;
    }
    work->keptList = request.keep;
    if (!request.addAudio) {
        // By default the audio stream is kept when the container takes it.
        const ContainerRecord &record = *FindContainer((ContainerKind)request.container, MUXER_FFMPEG);
        bool taken = row >= 0 && CopiedForm(record, STREAM_AUDIO, source.streams[row].codec) != COPY_REFUSED;
        if (row >= 0 && !taken && !request.keep)
            fprintf(stderr, "ondrel-fit: note: the source's audio (%s) does not go into %s; "
                            "--add-audio encodes a track\n", source.streams[row].codec,
                    CONTAINER_NAMES[request.container]);
        if (taken && !request.keep) {
            snprintf(work->keep, sizeof work->keep, "a:%d", n);
            work->keptList = work->keep;
        }
        return FIT_FITS;
    }
    char name[32];
    snprintf(name, sizeof name, "audio.%s", request.addedFormat->extension);
    // A dry run's new track, like its statistics, is named where the user runs it.
    if (!JoinPath(work->audio, request.dryRun ? "." : work->folder, name))
        return FIT_FILE_TROUBLE;
    // A dry run plans new audio from its rate alone.
    if (request.dryRun)
        return FIT_FITS;
    HoldStops();
    NoteTemporaryFile(work->audio);
    ReleaseStops();
    CommandLine line;
    if (!LineWhole(AudioCommand(request.source, n, *request.addedFormat, request.addedKbps,
                                request.addedRate, work->audio, &line),
                   "--add-audio"))
        return FIT_USAGE;
    run->label = "the new audio track";
    return RunStep(line, run);
}

// A file a pass made.
struct Candidate {
    char path[PATH_MAX];
    double bytes;
    int kbps;
    bool made;
};

// "DIR/NAME.EXT" as "DIR/NAME.WORD.EXT", or with a number after the word
// ("NAME.WORD-2.EXT") from the second on.
static void NameWith(const char *output, const char *word, int number, char *path, int size)
{
    const char *dot = strrchr(output, '.');
    if (number < 2)
        snprintf(path, size, "%.*s.%s%s", (int)(dot - output), output, word, dot);
    else
        snprintf(path, size, "%.*s.%s-%d%s", (int)(dot - output), output, word, number, dot);
}

// The pass's file under a name of its own: link() makes the name only where
// there is none, so no file is ever replaced, SOURCE least of all. With
// -y, OUTPUT itself is replaced.
static bool KeepFile(const char *from, const char *to, bool replace)
{
    HoldStops();
    bool kept = replace ? rename(from, to) == 0 : link(from, to) == 0 && unlink(from) == 0;
    if (kept)
        KeepTemporary(from);
    ReleaseStops();
    return kept;
}

static void PrintTable(const MeasuredPass passes[], int count, const FitPlan &plan,
                       double tolerance, int kept)
{
    printf("pass   kbps         bytes      miss\n");
    for (int i = 0; i < count; ++i) {
        double miss = passes[i].bytes - plan.target;
        printf("%4d %6d %13.0f %+8.3f %%%s\n", passes[i].pass, passes[i].kbps, passes[i].bytes,
               100 * miss / plan.target, i == kept ? "  kept" : "");
    }
    printf("target %.0f bytes; a file fits up to %.0f bytes under it\n", plan.target, tolerance);
}

// A pass's file as the libraries read it back: its video and its length,
// against the plan's; the reason when it is not so.
static const char *CheckPassFile(const char *path, const FitPlan &plan)
{
    static SourceInfo file;
    if (!ProbeSource(path, &file, 0, 0))
        return file.error;
    if (file.video < 0)
        return "it holds no video";
    // ffmpeg fails where a stream the recipe maps is missing; a file cut short
    // still names its streams, but not its length.
    double slack = plan.seconds * LENGTH_SLACK_SHARE;
    slack = slack > LENGTH_SLACK_SECONDS ? slack : LENGTH_SLACK_SECONDS;
    // The video's packets as read, not the length a header claims.
    if (file.streams[file.video].packets == 0)
        return "its video holds no frame";
    double seconds = file.streams[file.video].seconds;
    static char reason[96];
    if (fabs(seconds - plan.seconds) > slack) {
        snprintf(reason, sizeof reason, "its video lasts %.3f s, not the %.3f s planned", seconds,
                 plan.seconds);
        return reason;
    }
    return 0;
}

// A pass's file from pass 2 on, made empty under its own .part name (so
// that no other file is ever written over), and its command line.
static int PreparePass(const FitRequest &request, int pass, int job, int kbps,
                       EncodeRecipe *recipe, Candidate *made, CommandLine *line)
{
    *made = {};
    PartName(request.output, pass, job, made->path);
    HoldStops();
    int fd = open(made->path, O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (fd >= 0)
        NoteTemporaryFile(made->path);
    ReleaseStops();
    if (fd < 0) {
        PathError("a temporary file", made->path, strerror(errno));
        return FIT_FILE_TROUBLE;
    }
    close(fd);
    recipe->output = made->path;
    recipe->kbps = kbps;
    made->kbps = kbps;
    return LineWhole(PassCommand(*recipe, 2, line), "--vf") ? FIT_FITS : FIT_USAGE;
}

// A pass's file once ffmpeg has ended: FIT_FITS with the file measured and
// read back, FIT_MISSES when the encoder refused the rate.
static int MeasurePass(const FitPlan &plan, FfmpegEnd end, FfmpegRun *run, Candidate *made)
{
    int status = StepStatus(end, run);
    if (status == FIT_FFMPEG_FAILED && FfmpegSaid(*run, "requested bitrate is too low"))
        return FIT_MISSES;
    if (status != FIT_FITS)
        return status;
    struct stat file;
    if (stat(made->path, &file) != 0) {
        PathError("the pass's file", made->path, strerror(errno));
        return FIT_FILE_TROUBLE;
    }
    const char *wrong = CheckPassFile(made->path, plan);
    if (wrong) {
        fprintf(stderr, "ondrel-fit: %s: the file '%s' is not whole: %s\n", run->label,
                made->path, wrong);
        return FIT_FFMPEG_FAILED;
    }
    made->bytes = (double)file.st_size;
    made->made = true;
    return FIT_FITS;
}

// The passes of a round, one a rate, run at once: each one's status.
static int RunRound(const FitRequest &request, const FitPlan &plan, int pass, const int rates[],
                    int count, EncodeRecipe *recipe, FfmpegRun runs[], Candidate made[],
                    int statuses[])
{
    static CommandLine lines[FIT_JOBS_MAX];
    FfmpegRun *each[FIT_JOBS_MAX];
    for (int job = 0; job < count; ++job) {
        int status = PreparePass(request, pass, job, rates[job], recipe, &made[job], &lines[job]);
        if (status != FIT_FITS)
            return status;
        each[job] = &runs[job];
    }
    FfmpegEnd ends[FIT_JOBS_MAX];
    RunFfmpegs(lines, count, true, each, ends);
    for (int job = 0; job < count; ++job)
        statuses[job] = MeasurePass(plan, ends[job], &runs[job], &made[job]);
    return FIT_FITS;
}

static int CorrectivePasses(const FitPlan &plan)
{
    return plan.seconds <= SHORT_CLIP_SECONDS ? CORRECTIVE_PASSES_MAX : CORRECTIVE_PASSES;
}

// "pass 3 of at most 5, 1234 kbps (1230, 1238 beside), target 700 KB,
// last +0.25 %": the rates run at once, the miss of the last round's first.
// The label's length once snprintf has written a part after it: never past
// the end, where a part is cut.
static int Appended(int length, int written, int size)
{
    return written < 0 ? length : length + written < size ? length + written : size - 1;
}

static void PassLabel(int pass, const int rates[], int jobs, const FitPlan &plan,
                      const MeasuredPass *last, char *label, int size)
{
    int length = Appended(0, snprintf(label, size, "pass %d of at most %d, %d kbps", pass,
                                      2 + CorrectivePasses(plan), rates[0]), size);
    for (int job = 1; job < jobs; ++job)
        length = Appended(length, snprintf(label + length, size - length, "%s%d%s", job == 1 ? " (" : ", ",
                                           rates[job], job == jobs - 1 ? " beside)" : ""), size);
    length = Appended(length, snprintf(label + length, size - length, ", target %.0f KB", plan.target / 1024), size);
    if (last)
        snprintf(label + length, size - length, ", last %+.2f %%", 100 * (last->bytes - plan.target) / plan.target);
}

// The passes from pass 2 on; the largest file at or under the target is
// kept, else the smallest over it.
static int EncodeToFit(const FitRequest &request, const FitPlan &plan, double encoderSeconds,
                       EncodeRecipe *recipe, FfmpegRun *run)
{
    FitWindow window = {plan.target, FitTolerance(plan.target, plan.seconds), plan.fixedBytes};
    MeasuredPass passes[(1 + CORRECTIVE_PASSES_MAX) * FIT_JOBS_MAX];
    MeasuredPass own[1 + CORRECTIVE_PASSES_MAX]; // each pass's first rate
    Candidate under = {}, over = {};
    int count = 0, kept = -1, keptOver = -1, refused = 0, refusedPass = 0, last = -1;
    double pass2Seconds = 0;
    char folder[PATH_MAX];
    FolderOf(request.output, folder);
    // Beside the first run, those of the other rates of a round: as quiet.
    static FfmpegRun runs[FIT_JOBS_MAX];
    for (int pass = 2; pass <= 2 + CorrectivePasses(plan) && !refused &&
                       !(under.made && Fits(window, under.bytes));
         ++pass) {
        // The rate one pass at a time takes, from each pass's own; the others
        // around the one all the passes measured point to. Before pass 2, a
        // kbps makes 125 B a second.
        double bytesPerKbps = 125 * plan.seconds;
        int first = pass == 2 ? SecondPassRate(plan.kbps, plan.seconds, encoderSeconds)
                              : NextRate(window, own, pass - 2);
        int around = pass == 2 ? first : NextRate(window, passes, count, &bytesPerKbps);
        int rates[FIT_JOBS_MAX];
        int jobs = RoundRates(window, bytesPerKbps, passes, count, first, around, request.jobs,
                              rates);
        if (jobs == 0)
            break;
        // The round's files beside those kept, a tenth more for the encoder's miss.
        double planned = 0;
        for (int job = 0; job < jobs; ++job)
            planned += (rates[job] * 125.0 * plan.seconds + plan.fixedBytes) * 1.1;
        int status = CheckSpace(folder, planned, "OUTPUT's folder");
        if (status != FIT_FITS)
            return status;
        char label[192];
        PassLabel(pass, rates, jobs, plan, last >= 0 ? &passes[last] : 0, label, sizeof label);
        for (int job = 0; job < jobs; ++job) {
            runs[job] = *run;
            runs[job].label = label;
            runs[job].showProgress = run->showProgress && job == 0;
            // From pass 2's time on, each pass that may follow this one as long.
            runs[job].laterSeconds =
                pass > 2 ? pass2Seconds * (2 + CorrectivePasses(plan) - pass) : -1;
        }
        Candidate made[FIT_JOBS_MAX];
        int statuses[FIT_JOBS_MAX];
        status = RunRound(request, plan, pass, rates, jobs, recipe, runs, made, statuses);
        if (status != FIT_FITS)
            return status;
        int measured = 0;
        for (int job = 0; job < jobs; ++job) {
            // A rate beside the step's refused says nothing of the step's.
            if (statuses[job] == FIT_MISSES) {
                RemoveTemporary(made[job].path);
                continue;
            }
            if (statuses[job] != FIT_FITS)
                return statuses[job];
            ++measured;
        }
        if (pass == 2 && measured == 0) {
            fprintf(stderr, "ondrel-fit: %s: the encoder refuses %d kbps: the target is too "
                            "small for this video (a larger one, or a smaller picture by --vf)\n",
                    label, rates[0]);
            return FIT_USAGE;
        }
        // The step's own rate refused: the run ends with the nearest file.
        if (statuses[0] == FIT_MISSES)
            refused = rates[0], refusedPass = pass;
        if (pass == 2)
            pass2Seconds = runs[0].spentSeconds;
        last = -1;
        for (int job = 0; job < jobs; ++job) {
            if (!made[job].made)
                continue;
            passes[count] = {rates[job], made[job].bytes, pass};
            if (last < 0)
                last = count, own[pass - 2] = passes[count];
            Candidate *slot = made[job].bytes <= plan.target ? &under : &over;
            bool better = !slot->made || (slot == &under ? made[job].bytes > under.bytes
                                                         : made[job].bytes < over.bytes);
            if (better) {
                if (slot->made)
                    RemoveTemporary(slot->path);
                *slot = made[job];
                (slot == &under ? kept : keptOver) = count;
            } else {
                RemoveTemporary(made[job].path);
            }
            // Only the best under the target is worth keeping once there is one.
            if (under.made && over.made) {
                RemoveTemporary(over.path);
                over.made = false;
            }
            ++count;
        }
    }
    // Where one kbps more lands over the target, no whole rate lands closer
    // than the file under it: that is the fit, however far under.
    bool closed = false;
    for (int i = 0; i < count; ++i)
        closed = closed || (under.made && passes[i].bytes > plan.target &&
                            passes[i].kbps == under.kbps + 1);
    bool fits = under.made && (Fits(window, under.bytes) || closed);
    const Candidate &nearest = under.made ? under : over;
    if (!request.quiet)
        PrintTable(passes, count, plan, window.tolerance, under.made ? kept : keptOver);
    if (refused && !fits)
        fprintf(stderr, "ondrel-fit: pass %d: the encoder refused %d kbps as too low\n",
                refusedPass, refused);
    char path[PATH_MAX];
    bool placed = false;
    if (fits) {
        snprintf(path, sizeof path, "%s", request.output);
        placed = KeepFile(nearest.path, path, request.overwrite);
    } else {
        // A name that is nowhere yet: NAME.under.EXT, NAME.under-2.EXT, ...
        for (int number = 1; number < 1000 && !placed; ++number) {
            NameWith(request.output, under.made ? "under" : "over", number, path, sizeof path);
            placed = KeepFile(nearest.path, path, false);
            if (!placed && errno != EEXIST)
                break;
        }
    }
    if (!placed) {
        PathError("OUTPUT", path, errno == EEXIST ? "exists now; -y replaces it" : strerror(errno));
        return FIT_FILE_TROUBLE;
    }
    if (fits)
        return FIT_FITS;
    double miss = nearest.bytes - plan.target;
    fprintf(stderr, "ondrel-fit: no pass fits: the nearest file, '%s', is %.0f bytes (%.3f %%) "
                    "%s the target\n", path, fabs(miss), 100 * fabs(miss) / plan.target,
            miss > 0 ? "over" : "under");
    return FIT_MISSES;
}

static int PrintDryRun(const FitPlan &plan, const EncodeRecipe &recipe)
{
    static char text[3 * (COMMAND_TEXT_SIZE + 1024)];
    if (!LineWhole(RecipeText(recipe, text, sizeof text), "--vf"))
        return FIT_USAGE;
    printf("# %d kbps: the plan's %.3f kbps, in the whole kbps the encoder takes\n",
           recipe.kbps, plan.kbps);
    fputs(text, stdout);
    return FIT_FITS;
}

// The video's length as its packets span it, else the file's; in AVI from
// the first stream's start on, since AVI has no start offset: ffmpeg fills
// the time before a late video with empty chunks. The video starts at its
// first frame shown (shown, where known), the audio at its first packet
// copied: a cut by stream copy copies those an edit list leaves out too.
static double VideoSeconds(const SourceInfo &source, const FrameTiming &timing, int container,
                           const double *shown)
{
    const SourceStream &video = source.streams[source.video];
    double seconds = video.seconds > 0 ? video.seconds : source.seconds;
    if (!FindContainer((ContainerKind)container, MUXER_FFMPEG)->constantFrameRate ||
        timing.rateDen <= 0 || strcmp(timing.mode, "cfr") == 0)
        return seconds;
    double start = shown ? *shown : video.start, first = start;
    for (int i = 0; i < source.streamCount && i < SOURCE_STREAMS_MAX; ++i)
        if (source.streams[i].kind == SOURCE_AUDIO && source.streams[i].start < first)
            first = source.streams[i].start;
    return seconds + (start - first);
}

// The frames pass 1 encoded, as its log counts them: what the decoder gave,
// whatever the source's header says. 0 when the log cannot be read. The
// length the encoder's rate control gives them too (else 0).
static double EncodedFrames(const char *log, double *encoderSeconds)
{
    *encoderSeconds = 0;
    FILE *file = fopen(log, "rb");
    if (!file)
        return 0;
    char *text = 0;
    size_t size = 0;
    FILE *copy = open_memstream(&text, &size);
    char buffer[65536];
    size_t got;
    while (copy && (got = fread(buffer, 1, sizeof buffer, file)) > 0)
        fwrite(buffer, 1, got, copy);
    fclose(file);
    if (!copy)
        return 0;
    fclose(copy);
    long room = FirstPassRoom(text, (long)size);
    FirstPassFrame *frames = (FirstPassFrame *)malloc((size_t)(room > 0 ? room : 1) * sizeof *frames);
    FirstPass read = {};
    if (frames)
        read = ReadFirstPass(text, (long)size, frames, room);
    if (read.refusal == FIRST_PASS_TAKEN)
        *encoderSeconds = read.seconds;
    double count = read.frames;
    free(frames);
    free(text);
    return count;
}

// The source's video times, read at most once a run, where they are needed.
struct SourceTimes {
    double *times;
    long count;
    double fileStart; // what ffmpeg takes off every time
    bool read, failed;
};

// False, with why on stderr where said, when they cannot be read.
static bool ReadTimes(const char *path, SourceTimes *times, bool say)
{
    static SourceInfo why;
    if (!times->read && !times->failed) {
        times->read = ReadVideoTimes(path, &times->times, &times->count, &times->fileStart, &why);
        times->failed = !times->read;
    }
    if (times->failed && say)
        PathError("SOURCE", path, why.error);
    return times->read;
}

// Where the decoder first dropped a frame, in seconds from the source's
// start: the first of the source's frames that pass 1's frame list lacks;
// -1 where that cannot be told.
static double FirstDropped(const char *frameList, const char *source, SourceTimes *times)
{
    unsigned long long bytes = 0;
    char reason[160];
    char *text = RegularFileSize(frameList, &bytes) ? 0
                                                     : ReadWholeFile(frameList, bytes, reason, sizeof reason);
    if (!text)
        return -1;
    long room = FrameListRoom(text, (long)bytes);
    double *encoded = (double *)malloc((size_t)room * sizeof *encoded);
    FrameList list = {0, 0};
    if (encoded)
        list = ReadFrameList(text, (long)bytes, encoded, room);
    free(text);
    double at = -1;
    if (list.frames > 0 && ReadTimes(source, times, false)) {
        long missing = FirstMissingFrame(times->times, times->count, encoded, list.frames, list.tick);
        if (missing >= 0)
            at = times->times[missing];
    }
    free(encoded);
    return at;
}

// The frames the decoder dropped, by how many and where the first was.
static void SayDropped(const char *source, double dropped, double at, double encoded)
{
    char place[48] = "";
    if (at >= 0) {
        char moment[32];
        WriteLength(at, moment, sizeof moment, 3);
        snprintf(place, sizeof place, " (at %s)", moment);
    }
    fprintf(stderr, "ondrel-fit: warning: '%s': %.0f frame%s could not be decoded%s; the encode "
                    "has %.0f frames\n", source, dropped, dropped == 1 ? "" : "s", place, encoded);
}

// A rate as --fps takes it.
static void RateText(long long num, long long den, char *text, int size)
{
    if (den == 1)
        snprintf(text, size, "%lld", num);
    else
        snprintf(text, size, "%lld/%lld", num, den);
}

// Bytes in the user's units: KB up to a MiB, MiB above.
static void SizeText(double bytes, char *text, int size)
{
    if (bytes < 1024 * 1024)
        snprintf(text, size, "%.0f KB", ceil(bytes / 1024));
    else
        snprintf(text, size, "%.1f MiB", ceil(bytes / 1024 / 1024 * 10) / 10);
}

// --min-bpp, or the encoder's own least.
static double MinBpp(const FitRequest &request)
{
    return request.minBpp >= 0 ? request.minBpp : LeastBitsPerPixel(request.video);
}

// The picture before --scale auto: the source's, or --scale W:H's.
static PictureSize OwnSize(const FitRequest &request, const SourceInfo &source)
{
    if (request.scaleWidth > 0)
        return {request.scaleWidth, request.scaleHeight};
    return {source.width, source.height};
}

// Whether --min-bpp can be checked: it is on, and the picture and rate known.
static bool BppChecked(double minBpp, PictureSize own, double fps, const FitPlan &plan)
{
    return minBpp > 0 && own.width > 0 && own.height > 0 && fps > 0 && plan.seconds > 0;
}

// The least target that leaves the video these bytes, as text with its
// unit: the rest of the file planned again at the target named, since its
// overhead grows with the file.
static void LeastTarget(const FitRequest &request, const SourceInfo &source, const PlanFiles &files,
                        const FitPlan &plan, double videoBytes, char *text, int size)
{
    static FitPlan trial;
    static FILE *quiet = fopen("/dev/null", "w");
    double least = plan.fixedBytes + videoBytes;
    for (int round = 0; round < 4 && quiet; ++round) {
        FitRequest asked = request;
        char kb[32];
        snprintf(kb, sizeof kb, "%.0f", ceil(least / 1024));
        asked.targetCount = 2;
        asked.target[0] = "size-kb", asked.target[1] = kb;
        trial.warned = true;
        PlanRate(asked, source, files, &trial, quiet);
        double needed = trial.fixedBytes + videoBytes;
        if (needed <= ceil(least / 1024) * 1024)
            break;
        least = needed;
    }
    SizeText(least, text, size);
}

// A target that cannot hold the video is refused, naming the least target
// that can, every stream and the overhead counted: at --min-bpp even at the
// smallest picture (and at its own), where that is checked; at the
// encoders' least rate otherwise, or where even --min-bpp 0 needs more.
static int RefuseTarget(const FitRequest &request, const SourceInfo &source, const PlanFiles &files,
                        double fps, const FitPlan &plan)
{
    double minBpp = MinBpp(request);
    PictureSize own = OwnSize(request, source);
    char target[32], least[32];
    SizeText(plan.target, target, sizeof target);
    LeastTarget(request, source, files, plan, MIN_VIDEO_KBPS * 125 * plan.seconds, least,
                sizeof least);
    // M:SS.s, to the thousandth under a second (a single frame), rounded
    // before it is split: 59.98 s is 1:00.0.
    int decimals = plan.seconds < 1 ? 3 : 1;
    double per = decimals == 3 ? 1000 : 10, shown = floor(plan.seconds * per + 0.5) / per;
    int minutes = (int)(shown / 60);
    fprintf(stderr, "ondrel-fit: %s cannot hold %d:%0*.*f of video", target, minutes,
            decimals + 3, decimals, shown - 60 * minutes);
    if (!BppChecked(minBpp, own, fps, plan)) {
        fprintf(stderr, " at %g kbps: at least %s\n", MIN_VIDEO_KBPS, least);
        return FIT_USAGE;
    }
    PictureSize smallest = SmallestPictureSize(own.width, own.height);
    // What the video needs at a size, besides what does not follow its rate.
    double perPixel = minBpp * fps * plan.seconds / 8;
    char atSmallest[32], atOwn[32];
    LeastTarget(request, source, files, plan, perPixel * smallest.width * smallest.height,
                atSmallest, sizeof atSmallest);
    LeastTarget(request, source, files, plan, perPixel * own.width * own.height, atOwn,
                sizeof atOwn);
    fprintf(stderr, " at %g bits per pixel even at %dx%d: at least %s", minBpp, smallest.width,
            smallest.height, atSmallest);
    if (smallest.height != own.height)
        fprintf(stderr, ", %s at %dx%d", atOwn, own.width, own.height);
    if (!plan.tooSmall)
        fputs("; or --min-bpp 0\n", stderr);
    else if (strcmp(least, atSmallest) != 0)
        fprintf(stderr, "; or --min-bpp 0 and at least %s\n", least);
    else
        fputs("\n", stderr);
    return FIT_USAGE;
}

// The plan's status; a target too small for the video refused as such.
static int Planned(int status, const FitRequest &request, const SourceInfo &source,
                   const PlanFiles &files, double fps, const FitPlan &plan)
{
    return status != FIT_FITS && plan.tooSmall ? RefuseTarget(request, source, files, fps, plan)
                                               : status;
}

// The picture the plan's rate can hold: at least --min-bpp, at the size
// --scale gives or picks; a target that holds it at no size is refused, with
// the least that would. The size goes first in filters.
static int ChoosePicture(const FitRequest &request, const SourceInfo &source,
                         const PlanFiles &files, double fps, const FitPlan &plan, char *filters,
                         int size)
{
    double minBpp = MinBpp(request);
    PictureSize own = OwnSize(request, source);
    PictureSize chosen = own;
    if (BppChecked(minBpp, own, fps, plan)) {
        chosen = ChoosePictureSize(own.width, own.height, plan.kbps, fps, minBpp);
        if (chosen.height == 0)
            return RefuseTarget(request, source, files, fps, plan);
    }
    bool scaled = request.scaleWidth > 0 || (request.scaleAuto && chosen.height != own.height);
    PictureSize shown = request.scaleAuto ? chosen : own;
    if (request.scaleAuto)
        fprintf(stderr, "ondrel-fit: --scale auto: %dx%d, %.3f bits per pixel\n", shown.width,
                shown.height, BitsPerPixel(plan.kbps, shown.width, shown.height, fps));
    else if (chosen.height != own.height)
        fprintf(stderr, "ondrel-fit: warning: %dx%d keeps %.3f bits per pixel, under --min-bpp "
                        "%g; --scale auto would pick %dx%d\n", own.width, own.height,
                BitsPerPixel(plan.kbps, own.width, own.height, fps), minBpp, chosen.width,
                chosen.height);
    int length = 0;
    if (scaled)
        length = snprintf(filters, size, "scale=%d:%d%s", shown.width, shown.height,
                          request.filters ? "," : "");
    if (request.filters)
        length += snprintf(filters + length, size - length, "%s", request.filters);
    return LineWhole(length < size, "--vf") ? FIT_FITS : FIT_USAGE;
}

// A line of pass 1's frame list, as ffmpeg's framecrc writes it: fields of
// fixed widths, at most 79 bytes (with its flags and side data) and its line
// break, as a first pass of libx264 wrote it.
const double FRAME_LINE_BYTES = 80;

// Room for the run before its first encode: twice the target at OUTPUT's
// folder (the best file and the pass being written), and in TMPDIR, with
// pass 1's list of the frames.
static int CheckRoom(const FitRequest &request, const Workspace &work, const FitPlan &plan,
                     double frames)
{
    char folder[PATH_MAX];
    FolderOf(request.output, folder);
    int status = CheckSpace(folder, 2 * plan.target, "OUTPUT's folder");
    return status != FIT_FITS ? status
                              : CheckSpace(work.folder, 2 * plan.target + FRAME_LINE_BYTES * frames,
                                           "TMPDIR");
}

struct SourceRead {
    const char *path;
    SourceInfo *info;
    bool read;
};

static void *ReadSource(void *arg)
{
    SourceRead *read = (SourceRead *)arg;
    read->read = ProbeSource(read->path, read->info, 0, 0);
    return 0;
}

static int Fit(const FitRequest &request)
{
    int status = CheckPaths(request);
    if (status != FIT_FITS)
        return status;
    static SourceInfo source;
    // The source is read while ffmpeg says its version, each some 50 ms on
    // a short clip; what the check has to say waits for its place, after
    // the source's and the plan's own refusals.
    SourceRead read = {request.source, &source, false};
    pthread_t reader;
    bool apart = pthread_create(&reader, 0, ReadSource, &read) == 0;
    if (!apart)
        ReadSource(&read);
    static char ffmpegSaid[2 * FFMPEG_TAIL_SIZE];
    FILE *said = fmemopen(ffmpegSaid, sizeof ffmpegSaid, "w");
    int ffmpegStatus = CheckFfmpeg(said ? said : stderr);
    if (said)
        fclose(said);
    if (apart)
        pthread_join(reader, 0);
    if (!read.read) {
        PathError("SOURCE", request.source, source.error);
        return FIT_FILE_TROUBLE;
    }
    if (source.video < 0) {
        PathError("SOURCE", request.source, "holds no video stream");
        return FIT_FILE_TROUBLE;
    }
    // A container of one rate lays the frames out by their times: read, so
    // that no two of them share a slot.
    static SourceTimes times;
    bool slotted = FindContainer((ContainerKind)request.container, MUXER_FFMPEG)->constantFrameRate &&
                   request.fpsDen <= 0;
    if (slotted && !ReadTimes(request.source, &times, true))
        return FIT_FILE_TROUBLE;
    FrameTiming timing = ChooseFrameTiming((ContainerKind)request.container, source.fpsNum,
                                           source.fpsDen, request.fpsNum, request.fpsDen,
                                           times.times, times.count);
    const char *name = CONTAINER_NAMES[request.container];
    char rate[48];
    if (!timing.mode) {
        RateText(timing.rateNum, timing.rateDen, rate, sizeof rate);
        char apart[48] = "two have one time";
        if (timing.closest > 0)
            snprintf(apart, sizeof apart, "two lie %.1f ms apart", 1000 * timing.closest);
        fprintf(stderr, "ondrel-fit: '%s': %s holds one frame rate, and none up to 120 fps gives "
                        "each frame a slot of its own (%s); --fps %s makes the rate constant "
                        "(frames repeated or dropped), or a .mkv or .mp4 OUTPUT keeps the "
                        "frames' times\n", request.source, name, apart, rate);
        return FIT_USAGE;
    }
    if (slotted && timing.rateNum * source.fpsDen != source.fpsNum * timing.rateDen) {
        RateText(timing.rateNum, timing.rateDen, rate, sizeof rate);
        fprintf(stderr, "ondrel-fit: note: %s holds one frame rate: at %s fps each of the "
                        "source's frames has a slot of its own (an empty one repeats the frame "
                        "before)\n", name, rate);
    }
    double shown = times.count ? times.times[0] + times.fileStart : 0;
    double seconds = VideoSeconds(source, timing, request.container, times.count ? &shown : 0);
    double packets = (double)source.streams[source.video].packets;
    bool constant = strcmp(timing.mode, "cfr") == 0;
    double frames = constant ? round(seconds * timing.rateNum / timing.rateDen)
                             : FramesHeld(timing, (ContainerKind)request.container, seconds, packets);
    // The plan's own checks of the options, before a new track's encode: a
    // kept track is only read out before the plan.
    static FitPlan plan;
    PlanFiles estimate = {request.keep, 0, 0, 0, seconds, frames};
    static char filters[COMMAND_TEXT_SIZE];
    if (request.addAudio && ((status = Planned(PlanRate(request, source, estimate, &plan, stderr),
                                               request, source, estimate, frames / seconds, plan)) != FIT_FITS ||
                             (status = ChoosePicture(request, source, estimate, frames / seconds, plan,
                                                     filters, sizeof filters)) != FIT_FITS))
        return status;
    if (ffmpegStatus != FIT_FITS) {
        fputs(ffmpegSaid, stderr);
        return ffmpegStatus;
    }
    Workspace work;
    if ((status = MakeWorkspace(request, &work)) != FIT_FITS)
        return status;
    if (request.addAudio && !request.dryRun && (status = CheckRoom(request, work, plan, frames)) != FIT_FITS)
        return status;

    static FfmpegRun run;
    run.showProgress = !request.quiet && isatty(2);
    run.seconds = seconds;
    run.laterSeconds = -1;
    static EncodeRecipe recipe;
    recipe.source = request.source;
    recipe.video = request.video;
    recipe.preset = request.preset;
    recipe.filters = filters;
    recipe.fpsMode = timing.mode;
    recipe.fpsNum = timing.rateNum;
    recipe.fpsDen = timing.rateDen;
    recipe.stats = work.stats;
    recipe.frameList = request.dryRun ? 0 : work.frameList;
    recipe.audioFrom = request.audioFrom >= 0 ? request.audioFrom : 0;
    if ((status = PrepareAudio(request, source, &work, &run)) != FIT_FITS)
        return status;
    // A dry run plans new audio from its rate alone.
    static AudioStreamInfo audio;
    bool audioMade = request.addAudio && !request.dryRun;
    if (audioMade && !ReadNewAudio(work.audio, &audio, stderr))
        return FIT_FILE_TROUBLE;
    PlanFiles files = {work.keptList, request.addAudio ? work.audio : 0, audioMade ? &audio : 0,
                       0, seconds, frames};
    if ((status = Planned(PlanRate(request, source, files, &plan, stderr), request, source, files,
                          frames / seconds, plan)) != FIT_FITS)
        return status;
    RecipeStreams(plan.request, plan.plan, &recipe);
    recipe.bframes = plan.bframes;
    recipe.keyint = plan.keyint;
    if (!request.addAudio && (status = ChoosePicture(request, source, files, frames / seconds, plan,
                                                     filters, sizeof filters)) != FIT_FITS)
        return status;
    if (!filters[0])
        recipe.filters = 0;
    recipe.kbps = (int)floor(plan.kbps);
    if (request.dryRun) {
        recipe.output = request.output;
        return PrintDryRun(plan, recipe);
    }
    if ((status = CheckRoom(request, work, plan, frames)) != FIT_FITS)
        return status;
    CommandLine line;
    if (!LineWhole(PassCommand(recipe, 1, &line), "--vf"))
        return FIT_USAGE;
    char label[64];
    snprintf(label, sizeof label, "pass 1 of at most %d, %d kbps", 2 + CorrectivePasses(plan),
             recipe.kbps);
    run.label = label;
    if ((status = RunStep(line, &run)) != FIT_FITS)
        return status;
    // Pass 2's rate from the frames as pass 1 encoded and placed them.
    double encoderSeconds;
    double encoded = EncodedFrames(work.firstPassLog, &encoderSeconds);
    if (!constant && encoded > 0 && encoded < packets) {
        // The frames the source shows: an edit list may leave some out.
        double shown = ReadTimes(request.source, &times, false) ? (double)times.count : packets;
        if (encoded < shown)
            SayDropped(request.source, shown - encoded,
                       FirstDropped(work.frameList, request.source, &times), encoded);
    }
    files.firstPass = work.firstPassLog;
    if (encoded > 0)
        files.frames = FramesHeld(timing, (ContainerKind)request.container, seconds, encoded);
    if ((status = Planned(PlanRate(request, source, files, &plan, stderr), request, source, files,
                          files.frames / seconds, plan)) != FIT_FITS)
        return status;
    RecipeStreams(plan.request, plan.plan, &recipe);
    return EncodeToFit(request, plan, encoderSeconds, &recipe, &run);
}

int RunFit(int argc, char **argv)
{
    FitRequest request;
    switch (ParseFitOptions(argc, argv, &request, stdout, stderr)) {
    case FIT_PARSE_DONE:
        return FIT_FITS;
    case FIT_PARSE_USAGE_ERROR:
        return FIT_USAGE;
    case FIT_PARSE_RUN:
        break;
    }
    WatchStopSignals();
    int status = Fit(request);
    if (StopSignal())
        EndBySignal(StopSignal());
    HoldStops();
    RemoveTemporaries();
    ReleaseStops();
    return status;
}
