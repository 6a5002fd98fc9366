// The field reads and writes of one pass at the start-up values, in the
// pass's order, with the texts it writes, and no arithmetic: through the
// control table's handles, as the pass reaches the fields.
#pragma once

#include "shell/control_table.h"

// writeGuard is set around the two writes the pass guards.
void PassFieldIo(const char *caption, HWND *writeGuard);
