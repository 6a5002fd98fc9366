// The dialog's fields as one pass sees them: which it reads, in the dialog's
// order, and the texts it writes, in the dialog's order. Every front end moves
// texts between its own fields and these.
#pragma once

#include "core/calculation.h"
#include "core/field_text.h"

// A front end's fields, by control identifier.
struct FieldReader {
    void *context;
    // Copies at most FIELD_TEXT_SIZE - 1 characters of the field's text.
    void (*text)(void *context, int id, char text[FIELD_TEXT_SIZE]);
    // A radio button's or the check box's state.
    bool (*checked)(void *context, int id);
    // A format list's selected index.
    int (*selection)(void *context, int id);
};

// Reads what the choices make inputs, in the pass's order: the size (the
// presets or the typed size, by the source), the frame rate, the length, each
// audio group (format, interleave, tracks, its kbps/KB choice, then its rate
// or size) and the frame overhead.
Inputs ReadInputs(const FieldReader &fields, SizeSource source);

struct FieldWrite {
    int id;
    char text[FIELD_TEXT_SIZE];
};

// The length fields (3 or 1), per group the forced interleave (under
// " MP3-VBR"), the delay and the size or rate (3 each), the bit rate and the
// target size (under the presets).
const int PASS_WRITES_MAX = 3 + 2 * 3 + 2;

// The texts the pass writes, in order; returns how many.
int PassWrites(const Inputs &inputs, const Results &results, FieldWrite writes[PASS_WRITES_MAX]);

// The group (0 or 1) whose field this is, or -1.
int AudioGroupOf(int id);
