/*
 * Turns SIGINT and SIGTERM into a value the run polls between its steps. Both are blocked from
 * BlockStopSignals on, so one that arrives outside a wait stays pending until StopSignal looks for
 * it.
 */
#include "fit/stop_signals.h"

#include <string.h>
#include <unistd.h>

#include "fit/temporaries.h"

static volatile sig_atomic_t g_stopSignal = 0;
static sigset_t g_waitMask;

static void NoteStop(int signal) { g_stopSignal = signal; }

void BlockStopSignals()
{
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = NoteStop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, 0);
    sigaction(SIGTERM, &action, 0);
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    sigprocmask(SIG_BLOCK, &stops, &g_waitMask);
    sigdelset(&g_waitMask, SIGINT);
    sigdelset(&g_waitMask, SIGTERM);
}

const sigset_t *WaitMask() { return &g_waitMask; }

int StopSignal()
{
    // A signal that a wait let in is no longer pending; only the flag still tells of it.
    if (g_stopSignal)
        return g_stopSignal;
    sigset_t pending;
    sigpending(&pending);
    return sigismember(&pending, SIGINT) ? SIGINT : sigismember(&pending, SIGTERM) ? SIGTERM : 0;
}

void EndBySignal(int signal)
{
    RemoveTemporaries();
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = SIG_DFL;
    sigaction(signal, &action, 0);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    // With the default action back, unblocking lets the signal end the process.
    sigprocmask(SIG_UNBLOCK, &only, 0);
    raise(signal);
    _exit(128 + signal);
}
