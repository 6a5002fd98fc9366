/*
 * Blocked stop signals reach the Watch thread through sigwait, and g_hold keeps that thread and
 * the run from touching the child table at once. While children are noted, Watch only records and
 * forwards the stop, leaving the run to poll StopSignal; with none, it ends the process through
 * EndHeld, as EndBySignal does.
 */
#include "fit/stop_signals.h"

#include <pthread.h>
#include <string.h>
#include <unistd.h>

#include "fit/temporaries.h"

static volatile sig_atomic_t g_stopSignal = 0;
static pthread_mutex_t g_hold = PTHREAD_MUTEX_INITIALIZER;
// A slot of 0 is free.
static pid_t g_children[CHILDREN_MAX];

static void StopSet(sigset_t *stops)
{
    sigemptyset(stops);
    sigaddset(stops, SIGINT);
    sigaddset(stops, SIGTERM);
    sigaddset(stops, SIGHUP);
}

// Called held: nothing the main thread makes is half made.
[[noreturn]] static void EndHeld(int signal)
{
    RemoveTemporaries();
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = SIG_DFL;
    sigaction(signal, &action, 0);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    // The default action must be back first; while blocked, the raised signal would only stay
    // pending.
    pthread_sigmask(SIG_UNBLOCK, &only, 0);
    raise(signal);
    // Reached only if raise returns; SIGINT (2) gives 130.
    _exit(128 + signal);
}

static void *Watch(void *)
{
    sigset_t stops;
    StopSet(&stops);
    for (;;) {
        int signal = 0;
        if (sigwait(&stops, &signal) != 0)
            continue;
        pthread_mutex_lock(&g_hold);
        // The first signal decides how the process ends; later ones still reach the children
        // again.
        if (!g_stopSignal)
            g_stopSignal = signal;
        bool running = false;
        // The run ends once each ffmpeg has: it sees the stop and follows up.
        for (pid_t child : g_children)
            if (child > 0)
                running = true, kill(-child, SIGTERM);
        if (!running)
            EndHeld(g_stopSignal);
        pthread_mutex_unlock(&g_hold);
    }
}

void WatchStopSignals()
{
    sigset_t stops;
    StopSet(&stops);
    // Threads inherit this mask, so call this before creating others.
    pthread_sigmask(SIG_BLOCK, &stops, 0);
    signal(SIGPIPE, SIG_IGN);
    pthread_t watcher;
    if (pthread_create(&watcher, 0, Watch, 0) == 0)
        pthread_detach(watcher);
    else // no watcher: the signals end the run as they would any program
        pthread_sigmask(SIG_UNBLOCK, &stops, 0);
}

int StopSignal() { return g_stopSignal; }

void HoldStops() { pthread_mutex_lock(&g_hold); }
void ReleaseStops() { pthread_mutex_unlock(&g_hold); }

void NoteChild(pid_t child)
{
    for (pid_t &slot : g_children)
        if (slot <= 0) {
            slot = child;
            return;
        }
}

// A reaped pid may be reused, and a stale slot would signal a stranger's group.
void ForgetChild(pid_t child)
{
    for (pid_t &slot : g_children)
        if (slot == child)
            slot = 0;
}

void EndBySignal(int signal)
{
    // Never unlocked; the caller must not already hold it.
    pthread_mutex_lock(&g_hold);
    EndHeld(signal);
}
