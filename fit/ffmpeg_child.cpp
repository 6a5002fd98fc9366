/*
 * Runs ffmpeg as a child with two pipes, one for what it says on standard output and error and one
 * for its progress, and follows both in a single ppoll loop. What it says goes into the run's
 * tail, where the latest bytes push out the oldest, ready for PrintTail. Progress lines move the
 * bar on standard error. The child is waited for after both pipes have ended, so it cannot hang on
 * a full pipe that nobody reads. A stop signal is passed on as SIGTERM, and the loop then keeps
 * reading until the pipes close.
 */
#include "fit/ffmpeg_child.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "fit/stop_signals.h"

extern char **environ;

// ffmpeg's progress goes to this descriptor of the child.
const int PROGRESS_FD = 3;

// Monotonic, so setting the system's clock during an encode does not upset the elapsed time.
static double Now()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

// Appends to the tail, dropping its oldest bytes when full: with 8000 bytes held and 500 new, 308
// go and the tail is 8192 long again. Capping count at half the size keeps drop below tailLength.
// The tail gets no terminating zero, so readers must go by tailLength.
static void Keep(FfmpegRun *run, const char *bytes, int count)
{
    if (count > FFMPEG_TAIL_SIZE / 2) {
        bytes += count - FFMPEG_TAIL_SIZE / 2;
        count = FFMPEG_TAIL_SIZE / 2;
    }
    if (run->tailLength + count > FFMPEG_TAIL_SIZE) {
        int drop = run->tailLength + count - FFMPEG_TAIL_SIZE;
        memmove(run->tail, run->tail + drop, run->tailLength - drop);
        run->tailLength -= drop;
    }
    memcpy(run->tail + run->tailLength, bytes, count);
    run->tailLength += count;
}

const int BAR_WIDTH = 30;

static void Clock(double seconds, char *text, int size)
{
    // Rounded before the split, so 59.6 seconds gives 1:00 and not 0:60.
    int whole = (int)(seconds + 0.5);
    snprintf(text, size, "%d:%02d", whole / 60, whole % 60);
}

static void DrawBar(const FfmpegRun &run, double done, double started)
{
    // An unknown length counts as nothing done. The clamp matters below: it keeps filled within 0
    // to BAR_WIDTH, so the padding's width cannot turn negative.
    double share = run.seconds > 0 ? done / run.seconds : 0;
    share = share < 0 ? 0 : share > 1 ? 1 : share;
    double elapsed = Now() - started;
    char spent[16], left[16] = "-:--";
    Clock(elapsed, spent, sizeof spent);
    // The time left assumes a steady pace: 20 s spent at a share of 0.25 gives 20 * 0.75 / 0.25 =
    // 60 s. Close to the start the share is too small to divide by, and the dashes stay.
    if (share > 0.01)
        Clock(elapsed * (1 - share) / share, left, sizeof left);
    int filled = (int)(share * BAR_WIDTH);
    fprintf(stderr, "\r%-20s [%.*s%*s] %3.0f%%  %s, %s left ", run.label, filled,
            "##############################", BAR_WIDTH - filled, "", share * 100, spent, left);
}

// The progress block's lines: out_time_us gives where ffmpeg is.
static void ReadProgress(const char *line, double *done)
{
    // A value that is no number, such as N/A, leaves done where it was, so the bar does not jump
    // back.
    long long us = 0;
    if (sscanf(line, "out_time_us=%lld", &us) == 1 && us >= 0)
        *done = us / 1e6;
}

struct Pipes {
    int output[2];
    int progress[2];
};

static bool OpenPipes(Pipes *pipes)
{
    // All four start at -1 so that ClosePipe can be called on them whichever pipe2 failed.
    pipes->output[0] = pipes->output[1] = pipes->progress[0] = pipes->progress[1] = -1;
    return pipe2(pipes->output, O_CLOEXEC) == 0 && pipe2(pipes->progress, O_CLOEXEC) == 0;
}

// Setting -1 makes a second call harmless, and tells both ppoll and the loop in RunFfmpeg that
// this end is finished.
static void ClosePipe(int *fd)
{
    if (*fd >= 0)
        close(*fd);
    *fd = -1;
}

static pid_t Start(const CommandLine &line, bool withProgress, Pipes *pipes)
{
    static const char *const COMMON[] = {"ffmpeg", "-nostdin", "-hide_banner", "-nostats",
                                         "-loglevel", "error", "-y"};
    static const char *const PROGRESS[] = {"-progress", "pipe:3"};
    // The 16 spare places cover the 7 common arguments, the 2 for progress and the closing null;
    // line.count must not exceed COMMAND_ARGUMENTS_MAX.
    const char *argv[COMMAND_ARGUMENTS_MAX + 16];
    int argc = 0;
    if (line.count == 1 && strcmp(line.argument[0], "-version") == 0) {
        argv[argc++] = "ffmpeg";
    } else {
        for (const char *argument : COMMON)
            argv[argc++] = argument;
        if (withProgress)
            for (const char *argument : PROGRESS)
                argv[argc++] = argument;
    }
    for (int i = 0; i < line.count; ++i)
        argv[argc++] = line.argument[i];
    argv[argc] = 0;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // dup2 clears close-on-exec on the copies, so the child keeps 1, 2 and 3 while the pipes'
    // original descriptors close at exec.
    posix_spawn_file_actions_adddup2(&actions, pipes->output[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipes->output[1], 2);
    posix_spawn_file_actions_adddup2(&actions, pipes->progress[1], PROGRESS_FD);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, stops;
    sigemptyset(&none);
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    // A child inherits blocked and ignored signals. With an empty mask and default actions, the
    // SIGTERM that RunFfmpeg sends does reach it.
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &stops);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t child = 0;
    int error = posix_spawnp(&child, "ffmpeg", &actions, &attributes, (char *const *)argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return error ? -1 : child;
}

FfmpegEnd RunFfmpeg(const CommandLine &line, bool withProgress, FfmpegRun *run)
{
    run->tailLength = 0;
    Pipes pipes;
    if (!OpenPipes(&pipes)) {
        ClosePipe(&pipes.output[0]), ClosePipe(&pipes.output[1]);
        return FFMPEG_NOT_STARTED;
    }
    pid_t child = Start(line, withProgress, &pipes);
    // The parent must give up its write ends, or the reads below would never see the end of the
    // pipes and the loop would not finish.
    ClosePipe(&pipes.output[1]);
    ClosePipe(&pipes.progress[1]);
    if (child < 0) {
        ClosePipe(&pipes.output[0]), ClosePipe(&pipes.progress[0]);
        return FFMPEG_NOT_STARTED;
    }
    double started = Now(), done = 0;
    bool stopped = false, drawn = false;
    char progress[512];
    int progressLength = 0;
    while (pipes.output[0] >= 0 || pipes.progress[0] >= 0) {
        if (!stopped && StopSignal()) {
            kill(child, SIGTERM);
            stopped = true;
        }
        // ppoll skips a negative descriptor and leaves its revents 0, so a closed pipe needs no
        // special case. The mask is swapped in one step with the wait.
        pollfd fds[2] = {{pipes.output[0], POLLIN, 0}, {pipes.progress[0], POLLIN, 0}};
        if (ppoll(fds, 2, 0, WaitMask()) < 0)
            continue; // a stop signal: seen at the top
        char buffer[4096];
        // Any event leads to a read, a hang-up too: the read then returns 0, and that closes the
        // pipe.
        if (fds[0].revents) {
            ssize_t count = read(pipes.output[0], buffer, sizeof buffer);
            if (count > 0)
                Keep(run, buffer, (int)count);
            else if (count == 0 || errno != EINTR)
                ClosePipe(&pipes.output[0]);
        }
        if (fds[1].revents) {
            ssize_t count = read(pipes.progress[0], buffer, sizeof buffer);
            if (count <= 0 && (count == 0 || errno != EINTR)) {
                ClosePipe(&pipes.progress[0]);
                continue;
            }
            for (ssize_t i = 0; i < count; ++i) {
                if (buffer[i] != '\n') {
                    // A line may arrive over several reads, so it is gathered across them. One
                    // that is too long is cut at 511 characters, the rest skipped up to its line
                    // break.
                    if (progressLength < (int)sizeof progress - 1)
                        progress[progressLength++] = buffer[i];
                    continue;
                }
                progress[progressLength] = '\0';
                progressLength = 0;
                ReadProgress(progress, &done);
                // The progress= line closes each block, so the bar is drawn once per block, with
                // done already updated. At the end it is drawn full, even if the last time
                // reported fell short.
                if (run->showProgress && strncmp(progress, "progress=", 9) == 0) {
                    DrawBar(*run, strcmp(progress, "progress=end") == 0 ? run->seconds : done,
                            started);
                    drawn = true;
                }
            }
        }
    }
    if (drawn)
        fputc('\n', stderr);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // Tested before the status, so a stopped run is never taken for done or failed, whatever
    // status ffmpeg ended with.
    if (stopped || StopSignal())
        return FFMPEG_STOPPED;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? FFMPEG_DONE : FFMPEG_FAILED;
}

void PrintTail(const FfmpegRun &run, int lines, FILE *err)
{
    int start = run.tailLength;
    // Past the last line's own end, then back over that many line breaks.
    while (start > 0 && run.tail[start - 1] == '\n')
        --start;
    for (int seen = 0; start > 0; --start)
        if (run.tail[start - 1] == '\n' && ++seen == lines)
            break;
    fwrite(run.tail + start, 1, run.tailLength - start, err);
    if (run.tailLength > 0 && run.tail[run.tailLength - 1] != '\n')
        fputc('\n', err);
}

int FfmpegVersion(const char *text)
{
    const char *at = strstr(text, "ffmpeg version ");
    if (!at)
        return 0;
    at += strlen("ffmpeg version ");
    // Some distributions write "n5.1.4".
    if (*at == 'n')
        ++at;
    int major = 0, minor = 0;
    // Both numbers are required: 5.1.4 gives 501, while a lone 5 falls through to the test for git
    // builds.
    if (sscanf(at, "%d.%d", &major, &minor) == 2)
        return major * 100 + minor;
    return *at == 'N' || strncmp(at, "git", 3) == 0 ? -1 : 0;
}
