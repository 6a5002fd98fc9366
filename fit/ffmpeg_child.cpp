/*
 * Runs one or more ffmpeg processes at once and watches them from a single polling loop. Each
 * child writes to two pipes: its output, whose last bytes are kept in its FfmpegRun, and its
 * progress, whose lines drive the bar on stderr. Between reads the loop looks for a stop and for
 * the time limit, signals the children's process groups and reaps those that have ended.
 * Afterwards each child has an FfmpegEnd, and PrintTail and FfmpegSaid work on the kept bytes,
 * which carry no terminating zero.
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
#include <sys/pidfd.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "fit/stop_signals.h"

extern char **environ;

// ffmpeg's progress goes to this descriptor of the child.
const int PROGRESS_FD = 3;

// Monotonic, so setting the system's clock during a run moves neither the limit nor the time left.
static double Now()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

// Appends to the tail, dropping the oldest bytes once it is full. A piece longer than half the
// tail is first cut to its own last half-tail, so the drop never exceeds what is held and some
// earlier text survives beside it.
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

// Rounds to whole seconds and leaves minutes uncapped: 125.4 gives "2:05", 3725 gives "62:05".
static void Clock(double seconds, char *text, int size)
{
    int whole = (int)(seconds + 0.5);
    snprintf(text, size, "%d:%02d", whole / 60, whole % 60);
}

static void DrawBar(const FfmpegRun &run, double done, double started)
{
    // A length of 0 (unknown) holds the bar at 0%; progress past the length is held at 100%.
    double share = run.seconds > 0 ? done / run.seconds : 0;
    share = share < 0 ? 0 : share > 1 ? 1 : share;
    double elapsed = Now() - started;
    char left[16] = "-:--", whole[48] = "";
    // The rest is extrapolated from the pace so far: 30 s spent at 25% leaves 30 * 0.75 / 0.25 =
    // 90 s, "1:30". Up to 1% the pace says too little, and the division would blow up near 0, so
    // "-:--" stays.
    if (share > 0.01) {
        double rest = elapsed * (1 - share) / share;
        Clock(rest, left, sizeof left);
        if (run.laterSeconds >= 0) {
            char most[16];
            Clock(rest + run.laterSeconds, most, sizeof most);
            snprintf(whole, sizeof whole, ", run at most %s", most);
        }
    }
    // \033[K clears what a longer line before left.
    fprintf(stderr, "\r%s: %3.0f%%, %s left%s\033[K", run.label, share * 100, left, whole);
}

// The progress block's lines: out_time_us gives where ffmpeg is.
static void ReadProgress(const char *line, double *done)
{
    // A line without a number, or with a negative one, leaves the last known position standing;
    // 2500000 gives 2.5 s.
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
    // All four start at -1 so that ClosePipe can be called on any of them, however far the opening
    // got. Close-on-exec keeps one child from inheriting another's pipe ends, which would hold
    // back the end of file.
    pipes->output[0] = pipes->output[1] = pipes->progress[0] = pipes->progress[1] = -1;
    return pipe2(pipes->output, O_CLOEXEC) == 0 && pipe2(pipes->progress, O_CLOEXEC) == 0;
}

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
    const char *argv[COMMAND_ARGUMENTS_MAX + 16];
    int argc = 0;
    // A lone -version is run bare; all other command lines get the common options first, and the
    // progress options if asked for.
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
    // The duplicates at 1, 2 and 3 lose the close-on-exec flag, so they are the pipe ends that
    // outlive the exec. Both standard streams share one pipe and therefore one tail, in the order
    // written.
    posix_spawn_file_actions_adddup2(&actions, pipes->output[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipes->output[1], 2);
    posix_spawn_file_actions_adddup2(&actions, pipes->progress[1], PROGRESS_FD);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, reset;
    // A spawned process inherits the caller's blocked signals, and ignored ones stay ignored
    // across exec. The empty mask and the defaults make ffmpeg react to these signals whatever the
    // caller has set up.
    sigemptyset(&none);
    sigemptyset(&reset);
    sigaddset(&reset, SIGINT);
    sigaddset(&reset, SIGTERM);
    sigaddset(&reset, SIGHUP);
    sigaddset(&reset, SIGPIPE);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &reset);
    // A group of its own: a stop reaches what ffmpeg starts too, and the
    // terminal's Ctrl-C reaches ffmpeg only through the run.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
    pid_t child = 0;
    // The spawn and the noting stand in one held section, so that a stop cannot fall between them
    // and miss a child that already runs.
    HoldStops();
    int error = posix_spawnp(&child, "ffmpeg", &actions, &attributes, (char *const *)argv, environ);
    if (!error)
        NoteChild(child);
    ReleaseStops();
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return error ? -1 : child;
}

// The progress pipe's bytes: each line read, the bar drawn at each block's end.
struct ProgressLines {
    // A line may arrive split over several reads, so its beginning waits here for the rest.
    char line[512];
    int length;
    double done;
    bool drawn;
};

static void ReadProgressBytes(const char *bytes, int count, FfmpegRun *run,
                              ProgressLines *lines, double started)
{
    for (int i = 0; i < count; ++i) {
        if (bytes[i] != '\n') {
            // Bytes beyond 511 are dropped, which leaves room for the terminating zero.
            if (lines->length < (int)sizeof lines->line - 1)
                lines->line[lines->length++] = bytes[i];
            continue;
        }
        lines->line[lines->length] = '\0';
        lines->length = 0;
        ReadProgress(lines->line, &lines->done);
        if (run->showProgress && strncmp(lines->line, "progress=", 9) == 0) {
            // The final block is drawn at the full length, since ffmpeg's last reported time may
            // fall short of it.
            bool end = strcmp(lines->line, "progress=end") == 0;
            DrawBar(*run, end ? run->seconds : lines->done, started);
            lines->drawn = true;
        }
    }
}

// Reads what is there of one pipe; closes it at its end.
static int ReadPipe(int *fd, short events, char *buffer, int size)
{
    if (!events)
        return 0;
    // Called only after poll reported something, so the read does not block. An interrupted read
    // leaves the pipe open for the next round; end of file or another error closes it.
    ssize_t count = read(*fd, buffer, size);
    if (count > 0)
        return (int)count;
    if (count == 0 || errno != EINTR)
        ClosePipe(fd);
    return 0;
}

// One of the ffmpegs that run at once.
struct Child {
    pid_t pid;
    Pipes pipes;
    int ended; // readable once the child has ended (-1 on a kernel without it)
    bool killed, reaped;
    int status;
    ProgressLines progress;
};

static void Reap(Child *child)
{
    // Once waitpid has reaped the child its number may be given to another process, so it is
    // forgotten before stops are let through again.
    HoldStops();
    child->reaped = waitpid(child->pid, &child->status, WNOHANG) == child->pid;
    if (child->reaped)
        ForgetChild(child->pid);
    ReleaseStops();
}

// Until each ffmpeg has ended and said all, or its group has been killed
// (what it started may hold the pipes).
static bool Running(const Child &child)
{
    return !child.reaped ||
           (!child.killed && (child.pipes.output[0] >= 0 || child.pipes.progress[0] >= 0));
}

// The count must not exceed CHILDREN_MAX. A child that cannot be started keeps FFMPEG_NOT_STARTED
// while the others run on, and the first run's limitSeconds holds for all of them.
void RunFfmpegs(const CommandLine lines[], int count, bool withProgress, FfmpegRun *const runs[],
                FfmpegEnd ends[])
{
    Child children[CHILDREN_MAX];
    int started = 0;
    for (int i = 0; i < count; ++i) {
        runs[i]->tailLength = 0;
        runs[i]->exitStatus = runs[i]->endSignal = 0;
        ends[i] = FFMPEG_NOT_STARTED;
        Child &child = children[i];
        child = {};
        child.pid = -1;
        child.ended = -1;
        // Only the output pipe can be open here: the progress pipe was either not tried or is the
        // one that failed.
        if (!OpenPipes(&child.pipes)) {
            ClosePipe(&child.pipes.output[0]), ClosePipe(&child.pipes.output[1]);
            continue;
        }
        child.pid = Start(lines[i], withProgress, &child.pipes);
        // The parent must give up its write ends, or its reads would never see end of file.
        ClosePipe(&child.pipes.output[1]);
        ClosePipe(&child.pipes.progress[1]);
        if (child.pid < 0) {
            ClosePipe(&child.pipes.output[0]), ClosePipe(&child.pipes.progress[0]);
            continue;
        }
        // Its end wakes the wait below at once, not at the wait's next timeout.
        child.ended = pidfd_open(child.pid, 0);
        ++started;
    }
    double begun = Now(), stoppedAt = 0;
    bool stopped = false, timedOut = false;
    for (bool running = started > 0; running;) {
        double now = Now();
        bool stopNow = !stopped && StopSignal();
        if (stopNow)
            stopped = true, stoppedAt = now;
        if (!stopped && !timedOut && runs[0]->limitSeconds > 0 &&
            now - begun > runs[0]->limitSeconds)
            timedOut = true;
        // A stop sends SIGTERM first and SIGKILL after the grace time; the time limit kills at
        // once.
        bool killNow = timedOut || (stopped && now - stoppedAt > FFMPEG_GRACE_SECONDS);
        pollfd fds[3 * CHILDREN_MAX];
        for (int i = 0; i < count; ++i) {
            Child &child = children[i];
            // One reaped whose group nothing holds may have its number
            // taken by another process's group.
            if (child.pid < 0 || !Running(child))
                continue;
            // The negative number addresses the child's whole group, which bears the child's own
            // pid.
            if (stopNow)
                kill(-child.pid, SIGTERM);
            if (killNow && !child.killed) {
                kill(-child.pid, SIGKILL);
                child.killed = true;
            }
        }
        for (int i = 0; i < count; ++i) {
            Child &child = children[i];
            bool live = child.pid >= 0;
            // Each child has three fixed slots. poll skips a descriptor of -1, and an interrupted
            // poll leaves the zero events, so nothing is read then.
            fds[3 * i] = {live ? child.pipes.output[0] : -1, POLLIN, 0};
            fds[3 * i + 1] = {live ? child.pipes.progress[0] : -1, POLLIN, 0};
            // Left out once reaped: it would stay readable and turn the wait into a busy loop.
            fds[3 * i + 2] = {live && !child.reaped ? child.ended : -1, POLLIN, 0};
        }
        // A short wait: the stop, the limit and the children's ends are looked at between.
        if (poll(fds, 3 * count, 100) < 0 && errno != EINTR)
            break;
        running = false;
        for (int i = 0; i < count; ++i) {
            Child &child = children[i];
            if (child.pid < 0)
                continue;
            char buffer[4096];
            int got = ReadPipe(&child.pipes.output[0], fds[3 * i].revents, buffer, sizeof buffer);
            Keep(runs[i], buffer, got);
            got = ReadPipe(&child.pipes.progress[0], fds[3 * i + 1].revents, buffer, sizeof buffer);
            ReadProgressBytes(buffer, got, runs[i], &child.progress, begun);
            // Tried on every round, whatever woke the poll, so it also works where pidfd_open gave
            // -1.
            if (!child.reaped)
                Reap(&child);
            running = running || Running(child);
        }
    }
    double spent = Now() - begun;
    bool drawn = false;
    for (int i = 0; i < count; ++i) {
        Child &child = children[i];
        if (child.pid < 0)
            continue;
        ClosePipe(&child.pipes.output[0]), ClosePipe(&child.pipes.progress[0]);
        ClosePipe(&child.ended);
        drawn = drawn || child.progress.drawn;
        FfmpegRun *run = runs[i];
        run->spentSeconds = spent;
        // Asked again because a stop may come after the loop's last look. A stop outranks the
        // limit, and either outranks the exit status.
        if (stopped || StopSignal())
            ends[i] = FFMPEG_STOPPED;
        else if (timedOut)
            ends[i] = FFMPEG_TIMED_OUT;
        else {
            int status = child.status;
            run->exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 0;
            run->endSignal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
            ends[i] = WIFEXITED(status) && WEXITSTATUS(status) == 0 ? FFMPEG_DONE : FFMPEG_FAILED;
        }
    }
    if (drawn)
        fputc('\n', stderr);
}

FfmpegEnd RunFfmpeg(const CommandLine &line, bool withProgress, FfmpegRun *run)
{
    FfmpegEnd end;
    RunFfmpegs(&line, 1, withProgress, &run, &end);
    return end;
}

// With "a\nb\nc\n" and 2 lines, the walk back passes the break before c and halts at the one
// before b, printing "b\nc\n". A tail with fewer lines is printed whole, an empty one not at all.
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

// Finds only what the tail still holds; earlier output may have been dropped.
bool FfmpegSaid(const FfmpegRun &run, const char *text)
{
    return memmem(run.tail, run.tailLength, text, strlen(text)) != 0;
}

// Returns major * 100 + minor, so "5.1.4" and "n5.1.4" both give 501; -1 for a build named by "N"
// or "git" instead of a number, and 0 when no version is recognised.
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
    if (sscanf(at, "%d.%d", &major, &minor) == 2)
        return major * 100 + minor;
    return *at == 'N' || strncmp(at, "git", 3) == 0 ? -1 : 0;
}
