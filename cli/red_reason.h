// Why a result is red, in words: the line ondrel-cli prints on standard error
// beside a red bit rate.
#pragma once

#include "core/calculation.h"

// The first cause that applies to this red result, without the program's
// name, into text (of size characters).
void WriteRedReason(const Inputs &inputs, const Results &results, char *text, int size);
