/*
 * Turns lengths and findings into phrases in the caller's buffer, each write bounded by its size.
 * What number[] and text hold depends on the finding's kind, so these cases must agree with the
 * code that fills them in the plan.
 */
#include "core/plan/finding_text.h"

#include <math.h>
#include <stdio.h>

#include "core/field_text.h"

// In doubles, for lengths of any size.
void WriteLength(double seconds, char *text, int size, int decimals)
{
    double per = 1;
    for (int i = 0; i < decimals; ++i)
        per *= 10;
    // Rounded once, in the smallest unit, so that a carry reaches the minutes: 59.96 s to one
    // decimal is 600 units, shown as 0:01:00.0 and not 0:00:60.0.
    double units = floor(seconds * per + 0.5), whole = floor(units / per);
    int used = snprintf(text, size, "%.0f:%02.0f:%02.0f", floor(whole / 3600),
                        fmod(floor(whole / 60), 60), fmod(whole, 60));
    // Padded with zeros to the number of decimals, so 50 thousandths read ".050"; left out when
    // the first part already filled the buffer.
    if (decimals > 0 && used >= 0 && used < size)
        snprintf(text + used, size - used, ".%0*.0f", decimals, fmod(units, per));
}

void WritePlayerLimit(const Finding &f, char *text, int size)
{
    snprintf(text, size, "%s of %.0f kbps is over the %.0f kbps of %s",
             f.kind == FIND_VIDEO_OVER_PLAYERS ? "the video's rate" : "the whole file's rate",
             f.number[0], f.number[1], f.text);
}

void WriteResultReason(const Finding &f, char *text, int size)
{
    char needed[FIELD_TEXT_SIZE], target[FIELD_TEXT_SIZE];
    switch (f.kind) {
    case FIND_LENGTH_ZERO:
        snprintf(text, size, "the length is zero");
        break;
    case FIND_FPS_ZERO:
        snprintf(text, size, "the frame rate is zero");
        break;
    case FIND_LENGTH_NEGATIVE:
        snprintf(text, size, "the length is negative");
        break;
    case FIND_DIVISOR_ZERO:
        snprintf(text, size, "the divisor is zero");
        break;
    case FIND_INTERLEAVE_ZERO:
        // The index picks the letter, so it must be 0 or 1.
        snprintf(text, size, "audio %c has tracks and an interleave of zero", "AB"[f.subject.index]);
        break;
    case FIND_SIZE_NOT_FINITE:
        snprintf(text, size, "the target size is not finite");
        break;
    case FIND_RATE_NOT_FINITE:
        snprintf(text, size, "the bit rate is not finite");
        break;
    case FIND_STREAMS_EXCEED_TARGET:
        // Named by what they are: the groups' audio, the other streams, or
        // the overhead alone.
        WriteNumber(f.number[0], 3, needed, sizeof needed);
        WriteNumber(f.number[1], 3, target, sizeof target);
        // number[3] is the added streams' KB and number[2] the groups' audio; with both 0 the
        // subject is singular, hence "exceeds".
        snprintf(text, size, "%s (%s KB) exceed%s the target (%s KB)",
                 f.number[3] != 0   ? "the streams and overhead"
                 : f.number[2] != 0 ? "the audio and overhead"
                                    : "the overhead",
                 needed, f.number[3] == 0 && f.number[2] == 0 ? "s" : "", target);
        break;
    default:
        snprintf(text, size, "the bit rate is above %.0f kbps", f.number[0]);
    }
}
