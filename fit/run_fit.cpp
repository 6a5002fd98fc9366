// The run: the checks before any work, the audio, the plan, pass 1, pass 2,
// then the corrective passes until a file fits, and the file kept.
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "console/messages.h"
#include "core/containers/container_registry.h"
#include "core/containers/container_settings.h"
#include "core/containers/copied_codecs.h"
#include "fit/ffmpeg_child.h"
#include "fit/fit.h"
#include "fit/plan.h"
#include "fit/rate_steps.h"
#include "fit/stop_signals.h"
#include "fit/temporaries.h"
#include "source/probe.h"

// ffmpeg 5.1 is what the container models were checked against.
const int OLDEST_FFMPEG = 501;
const int CORRECTIVE_PASSES_MAX = 3;
const int FFMPEG_TAIL_LINES = 10;


static void PathError(const char *what, const char *path, const char *reason)
{
    fprintf(stderr, "ondrel-fit: %s '%s': %s\n", what, path, reason);
}

// SOURCE can be read; OUTPUT is neither SOURCE nor, without -y, a file that exists.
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
    if (stat(request.output, &output) != 0)
        return FIT_FITS;
    if (output.st_dev == source.st_dev && output.st_ino == source.st_ino) {
        PathError("OUTPUT", request.output, "is SOURCE itself");
        return FIT_USAGE;
    }
    if (!request.overwrite) {
        PathError("OUTPUT", request.output, "exists; -y replaces it");
        return FIT_USAGE;
    }
    return FIT_FITS;
}

// The ffmpeg on PATH, 5.1 or later.
static int CheckFfmpeg()
{
    CommandLine line = {};
    line.count = 1;
    line.argument[0] = "-version";
    static FfmpegRun run;
    FfmpegEnd end = RunFfmpeg(line, false, &run);
    if (end == FFMPEG_NOT_STARTED) {
        fputs("ondrel-fit: ffmpeg: not found on PATH (ondrel-fit needs ffmpeg 5.1 or later)\n",
              stderr);
        return FIT_FFMPEG_FAILED;
    }
    if (end == FFMPEG_STOPPED)
        EndBySignal(StopSignal());
    run.tail[run.tailLength < FFMPEG_TAIL_SIZE ? run.tailLength : FFMPEG_TAIL_SIZE - 1] = '\0';
    int version = FfmpegVersion(run.tail);
    if (end != FFMPEG_DONE || (version >= 0 && version < OLDEST_FFMPEG)) {
        run.tail[strcspn(run.tail, "\n")] = '\0';
        fputs("ondrel-fit: ffmpeg 5.1 or later is needed; PATH has '", stderr);
        PrintEscaped(run.tail, stderr);
        fputs("'\n", stderr);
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

// A step of ffmpeg's: the status to end with when it did not run through.
static int RunStep(const CommandLine &line, FfmpegRun *run)
{
    switch (RunFfmpeg(line, true, run)) {
    case FFMPEG_DONE:
        return FIT_FITS;
    case FFMPEG_STOPPED:
        EndBySignal(StopSignal());
    case FFMPEG_NOT_STARTED:
        fputs("ondrel-fit: ffmpeg could not be started\n", stderr);
        return FIT_FFMPEG_FAILED;
    case FFMPEG_FAILED:
        break;
    }
    fprintf(stderr, "ondrel-fit: %s: ffmpeg failed:\n", run->label);
    PrintTail(*run, FFMPEG_TAIL_LINES, stderr);
    return FIT_FFMPEG_FAILED;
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
    char keep[16];         // the kept audio stream, as --keep names it
    const char *keptList;  // the streams kept, as --keep names them, or 0
    char audio[PATH_MAX];  // the new audio track, encoded before pass 1
};

static int MakeWorkspace(const FitRequest &request, Workspace *work)
{
    const char *tmp = getenv("TMPDIR");
    snprintf(work->folder, sizeof work->folder, "%s/ondrel-fit-XXXXXX", tmp && *tmp ? tmp : "/tmp");
    if (!mkdtemp(work->folder)) {
        PathError("a temporary folder in", tmp && *tmp ? tmp : "/tmp", strerror(errno));
        return FIT_FILE_TROUBLE;
    }
    NoteTemporaryFolder(work->folder);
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
                   JoinPath(work->firstPassLog, logs, encoder.logName)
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
    NoteTemporaryFile(work->audio);
    CommandLine line;
    AudioCommand(request.source, n, *request.addedFormat, request.addedKbps, request.addedRate,
                 work->audio, &line);
    run->label = "audio";
    return RunStep(line, run);
}

// A file a pass made.
struct Candidate {
    char path[PATH_MAX];
    double bytes;
    int kbps;
    bool made;
};

// "DIR/NAME.EXT" as "DIR/NAME.WORD.EXT".
static void NameWith(const char *output, const char *word, char *path, int size)
{
    const char *dot = strrchr(output, '.');
    snprintf(path, size, "%.*s.%s%s", (int)(dot - output), output, word, dot);
}

static void PrintTable(const MeasuredPass passes[], int count, const FitPlan &plan,
                       double tolerance, int kept)
{
    printf("pass   kbps         bytes      miss\n");
    for (int i = 0; i < count; ++i) {
        double miss = passes[i].bytes - plan.target;
        printf("%4d %6d %13.0f %+8.3f %%%s\n", i + 2, passes[i].kbps, passes[i].bytes,
               100 * miss / plan.target, i == kept ? "  kept" : "");
    }
    printf("target %.0f bytes; a file fits up to %.0f bytes under it\n", plan.target, tolerance);
}

// The passes from pass 2 on; the largest file at or under the target is
// kept, else the smallest over it.
static int EncodeToFit(const FitRequest &request, const FitPlan &plan, EncodeRecipe *recipe,
                       FfmpegRun *run)
{
    FitWindow window = {plan.target, FitTolerance(plan.target, plan.seconds), plan.fixedBytes};
    MeasuredPass passes[1 + CORRECTIVE_PASSES_MAX];
    Candidate under = {}, over = {};
    int count = 0, kept = -1, keptOver = -1;
    while (count < 1 + CORRECTIVE_PASSES_MAX && !(under.made && Fits(window, under.bytes))) {
        int kbps = count == 0 ? (int)floor(plan.kbps) : NextRate(window, passes, count);
        if (kbps <= 0)
            break;
        Candidate made = {};
        snprintf(made.path, sizeof made.path, "%s.pass%d.part", request.output, count + 2);
        int fd = open(made.path, O_WRONLY | O_CREAT | O_EXCL, 0666);
        if (fd < 0) {
            PathError("a temporary file", made.path, strerror(errno));
            return FIT_FILE_TROUBLE;
        }
        close(fd);
        NoteTemporaryFile(made.path);
        recipe->output = made.path;
        recipe->kbps = kbps;
        CommandLine line;
        PassCommand(*recipe, 2, &line);
        char label[32];
        snprintf(label, sizeof label, "pass %d %d kbps", count + 2, kbps);
        run->label = label;
        int status = RunStep(line, run);
        if (status != FIT_FITS)
            return status;
        struct stat file;
        if (stat(made.path, &file) != 0) {
            PathError("the pass's file", made.path, strerror(errno));
            return FIT_FILE_TROUBLE;
        }
        made.bytes = (double)file.st_size;
        made.kbps = kbps;
        made.made = true;
        passes[count] = {kbps, made.bytes};
        Candidate *slot = made.bytes <= plan.target ? &under : &over;
        bool better = !slot->made || (slot == &under ? made.bytes > under.bytes
                                                     : made.bytes < over.bytes);
        if (better) {
            if (slot->made)
                RemoveTemporary(slot->path);
            *slot = made;
            (slot == &under ? kept : keptOver) = count;
        } else {
            RemoveTemporary(made.path);
        }
        ++count;
    }
    bool fits = under.made && Fits(window, under.bytes);
    const Candidate &nearest = under.made ? under : over;
    if (!request.quiet)
        PrintTable(passes, count, plan, window.tolerance, under.made ? kept : keptOver);
    char path[PATH_MAX];
    if (fits)
        snprintf(path, sizeof path, "%s", request.output);
    else
        NameWith(request.output, under.made ? "under" : "over", path, sizeof path);
    if (StopSignal())
        EndBySignal(StopSignal());
    if (rename(nearest.path, path) != 0) {
        PathError("OUTPUT", path, strerror(errno));
        return FIT_FILE_TROUBLE;
    }
    KeepTemporary(nearest.path);
    if (fits)
        return FIT_FITS;
    double miss = nearest.bytes - plan.target;
    fprintf(stderr, "ondrel-fit: no pass fits: the nearest file, '%s', is %.0f bytes (%.3f %%) "
                    "%s the target\n", path, fabs(miss), 100 * fabs(miss) / plan.target,
            miss > 0 ? "over" : "under");
    return FIT_MISSES;
}

static void PrintDryRun(const FitPlan &plan, const EncodeRecipe &recipe)
{
    printf("# %d kbps: the plan's %.3f kbps, in the whole kbps the encoder takes\n",
           recipe.kbps, plan.kbps);
    static char text[3 * (COMMAND_TEXT_SIZE + 1024)];
    RecipeText(recipe, text, sizeof text);
    fputs(text, stdout);
}

static int Fit(const FitRequest &request)
{
    int status = CheckPaths(request);
    if (status != FIT_FITS)
        return status;
    // The source is read once: every plan of the run is made from it.
    static SourceInfo source;
    if (!ProbeSource(request.source, &source, 0, 0)) {
        PathError("SOURCE", request.source, source.error);
        return FIT_FILE_TROUBLE;
    }
    if (source.video < 0) {
        PathError("SOURCE", request.source, "holds no video stream");
        return FIT_FILE_TROUBLE;
    }
    // The plan's own checks of the options, before any encode: a new track
    // by the rate it asks for.
    static FitPlan plan;
    PlanFiles files = {request.keep, 0, 0, 0};
    if ((status = PlanRate(request, source, files, &plan, stderr)) != FIT_FITS)
        return status;
    if ((status = CheckFfmpeg()) != FIT_FITS)
        return status;
    Workspace work;
    if ((status = MakeWorkspace(request, &work)) != FIT_FITS)
        return status;

    static FfmpegRun run;
    run.showProgress = !request.quiet && isatty(2);
    run.seconds = source.seconds;
    static EncodeRecipe recipe;
    recipe.source = request.source;
    recipe.video = request.video;
    recipe.preset = request.preset;
    recipe.filters = request.filters;
    if (FindContainer((ContainerKind)request.container, MUXER_FFMPEG)->constantFrameRate) {
        recipe.fpsNum = source.fpsNum;
        recipe.fpsDen = source.fpsDen;
    }
    recipe.stats = work.stats;
    recipe.audioFrom = request.audioFrom >= 0 ? request.audioFrom : 0;
    if ((status = PrepareAudio(request, source, &work, &run)) != FIT_FITS)
        return status;
    // A dry run plans new audio from its rate alone.
    static AudioStreamInfo audio;
    bool encoded = request.addAudio && !request.dryRun;
    if (encoded && !ReadNewAudio(work.audio, &audio, stderr))
        return FIT_FILE_TROUBLE;
    files = {work.keptList, request.addAudio ? work.audio : 0, encoded ? &audio : 0, 0};
    if ((status = PlanRate(request, source, files, &plan, stderr)) != FIT_FITS)
        return status;
    RecipeStreams(plan.request, plan.plan, &recipe);
    recipe.bframes = plan.bframes;
    recipe.keyint = plan.keyint;
    recipe.kbps = (int)floor(plan.kbps);
    if (request.dryRun) {
        recipe.output = request.output;
        PrintDryRun(plan, recipe);
        return FIT_FITS;
    }
    CommandLine line;
    PassCommand(recipe, 1, &line);
    char label[32];
    snprintf(label, sizeof label, "pass 1 %d kbps", recipe.kbps);
    run.label = label;
    if ((status = RunStep(line, &run)) != FIT_FITS)
        return status;
    // Pass 2's rate from the frames as pass 1 placed them.
    files.firstPass = work.firstPassLog;
    if ((status = PlanRate(request, source, files, &plan, stderr)) != FIT_FITS)
        return status;
    RecipeStreams(plan.request, plan.plan, &recipe);
    return EncodeToFit(request, plan, &recipe, &run);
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
    BlockStopSignals();
    int status = Fit(request);
    RemoveTemporaries();
    if (StopSignal())
        EndBySignal(StopSignal());
    return status;
}
