// SIGINT, SIGTERM and SIGHUP stop a run at any moment: a thread of its own
// waits for them, sends each running ffmpeg (its whole process group)
// SIGTERM at once, and when no ffmpeg runs, removes the temporaries and ends the
// process itself, whatever the run is doing (reading the source included).
#pragma once

#include <signal.h>
#include <sys/types.h>

// Blocks the stop signals in every thread, ignores SIGPIPE (a closed
// standard output is no reason to lose OUTPUT) and starts the watcher.
void WatchStopSignals();

// The signal that asked the run to stop, or 0.
int StopSignal();

// While held, a stop waits: around the steps that make, note or rename a
// file, so that the watcher never removes half of one.
void HoldStops();
void ReleaseStops();

// The ffmpegs that a stop is sent to, each noted while it runs, and
// forgotten once reaped; while held.
const int CHILDREN_MAX = 8;
void NoteChild(pid_t child);
void ForgetChild(pid_t child);

// Ends the process as the signal would have, once the temporaries are gone.
[[noreturn]] void EndBySignal(int signal);
