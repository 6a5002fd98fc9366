// Ctrl-C and SIGTERM stop a run at the next point it can stop cleanly: while
// ffmpeg runs (the wait for it lets them in), or between two steps.
#pragma once

#include <signal.h>

// Blocks SIGINT and SIGTERM until a wait lets them in; keeps the mask to let
// them in with.
void BlockStopSignals();

// The mask a wait lets the stop signals in with.
const sigset_t *WaitMask();

// The signal that asked the run to stop, or 0; one still pending counts.
int StopSignal();

// Ends the process as the signal would have, once the temporaries are gone.
[[noreturn]] void EndBySignal(int signal);
