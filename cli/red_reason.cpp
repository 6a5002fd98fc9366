// The causes of a red bit rate, from the earliest step of the pass that goes
// wrong to the last: a length or rate of zero makes everything after it
// non-finite, so it is named rather than what follows from it.
#include "cli/red_reason.h"

#include <stdio.h>

#include "core/field_text.h"

void WriteRedReason(const Inputs &in, const Results &r, char *text, int size)
{
    const char *const GROUPS = "AB";
    if (r.T == 0) {
        snprintf(text, size, "the length is zero");
        return;
    }
    if (in.byFrames && in.fps == 0) {
        snprintf(text, size, "the frame rate is zero");
        return;
    }
    if (r.T < 0) {
        snprintf(text, size, "the length is negative");
        return;
    }
    if (in.sizeSource == SIZE_FROM_PRESETS && in.divisor == 0) {
        snprintf(text, size, "the divisor is zero");
        return;
    }
    for (int g = 0; g < 2; ++g) {
        if (in.audio[g].tracks != 0 && r.audio[g].interleave == 0) {
            snprintf(text, size, "audio %c has tracks and an interleave of zero", GROUPS[g]);
            return;
        }
    }
    if (IsNonFinite(r.S)) {
        snprintf(text, size, "the target size is not finite");
        return;
    }
    if (IsNonFinite(r.V)) {
        snprintf(text, size, "the bit rate is not finite");
        return;
    }
    if (r.V < BITRATE_MIN) {
        char needed[FIELD_TEXT_SIZE], target[FIELD_TEXT_SIZE];
        WriteNumber(r.audio[0].total + r.audio[1].total + r.O, 3, needed, sizeof needed);
        WriteNumber(r.S, 3, target, sizeof target);
        snprintf(text, size, "the audio and overhead (%s KB) exceed the target (%s KB)", needed,
                 target);
        return;
    }
    snprintf(text, size, "the bit rate is above %.0f kbps", BITRATE_MAX);
}
