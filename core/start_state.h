// The state the dialog starts in: every field's start-up text and choice.
#pragma once

#include "core/calculation.h"
#include "core/field_table.h"
#include "core/routing.h"

// The start-up choices.
const bool START_BY_FRAMES = true;
const bool START_BY_SIZE = false; // both groups are described by their rate
const CodecMode START_MODE = MODE_XVID;

// The inputs of the first pass: the start-up texts read as the pass reads
// them, hours, minutes and seconds included.
Inputs DefaultInputs();
