// The state the dialog starts in: every field's start-up text and choice.
#pragma once

#include "core/calculation.h"
#include "core/routing.h"

// The text a field shows once start-up has run, before the first pass: a
// preset list's start-up entry, the template's text, or "".
const char *StartText(int id);

// The start-up choices.
const bool START_BY_FRAMES = true;
const bool START_BY_SIZE = false; // both groups are described by their rate
const CodecMode START_MODE = MODE_XVID;

// The inputs of the first pass: the start-up texts read as the pass reads
// them, hours, minutes and seconds included.
Inputs DefaultInputs();
