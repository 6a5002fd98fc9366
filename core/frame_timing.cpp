#include "core/frame_timing.h"

#include <math.h>
#include <stdlib.h>

#include "core/field_text.h"

bool ReadRateFraction(const char *text, long long *num, long long *den)
{
    const char *end;
    *num = ReadWholeNumber(text, &end);
    *den = 1;
    if (*end == '/')
        *den = ReadWholeNumber(end + 1, &end);
    else if (*end == '.')
        for (const char *digit = end + 1; *digit >= '0' && *digit <= '9' && *den < 1000000000;
             ++digit, end = digit)
            *num = 10 * *num + (*digit - '0'), *den *= 10;
    if (*end || *num <= 0 || *den <= 0) {
        *num = *den = 0;
        return false;
    }
    return true;
}

// Whether ffmpeg's muxer of the container stores one frame rate (AVI).
static bool OneRate(ContainerKind container)
{
    const ContainerRecord *record = FindContainer(container, MUXER_FFMPEG);
    return record && record->constantFrameRate;
}

// The rates a variable-rate source is laid out at in a container of one rate,
// after its own: film, PAL and NTSC rates and their doubles, up to what
// players of such files take.
static const long long COMMON_RATES[][2] = {
    {24000, 1001}, {24, 1}, {25, 1}, {30000, 1001}, {30, 1}, {48, 1}, {50, 1},
    {60000, 1001}, {60, 1}, {72, 1}, {90, 1}, {100, 1}, {120, 1}};

// Whether each frame has a slot of its own at the rate: ffmpeg places a frame
// at its time in slots, rounded to the nearest.
static bool SlotEach(const double *times, long count, long long num, long long den)
{
    for (long i = 1; i < count; ++i)
        if (llrint(times[i] * (double)num / (double)den) <=
            llrint(times[i - 1] * (double)num / (double)den))
            return false;
    return true;
}

// How many times the larger of two positive numbers their ratio holds the
// smaller: ordered as |log ratio|, without log, which the release build's
// static libm does not link.
static double FactorApart(double ratio) { return ratio >= 1 ? ratio : 1 / ratio; }

FrameTiming ChooseFrameTiming(ContainerKind container, long long sourceNum, long long sourceDen,
                              long long askedNum, long long askedDen, const double *times,
                              long count)
{
    if (askedNum > 0 && askedDen > 0)
        return {"cfr", askedNum, askedDen, 0};
    if (!OneRate(container) || sourceNum <= 0 || sourceDen <= 0)
        return {"passthrough", 0, 0, 0};
    if (SlotEach(times, count, sourceNum, sourceDen))
        return {"passthrough", sourceNum, sourceDen, 0};
    double source = (double)sourceNum / (double)sourceDen;
    for (const auto &rate : COMMON_RATES)
        if ((double)rate[0] / (double)rate[1] > source && SlotEach(times, count, rate[0], rate[1]))
            return {"passthrough", rate[0], rate[1], 0};
    // None: the common rate nearest the source's by their ratio, for a
    // constant rate.
    FrameTiming none = {0, 0, 0, HUGE_VAL};
    for (const auto &rate : COMMON_RATES) {
        double ratio = (double)rate[0] / (double)rate[1] / source;
        double best = (double)none.rateNum / (double)(none.rateDen ? none.rateDen : 1) / source;
        if (!none.rateDen || FactorApart(ratio) < FactorApart(best))
            none.rateNum = rate[0], none.rateDen = rate[1];
    }
    for (long i = 1; i < count; ++i)
        none.closest = fmin(none.closest, times[i] - times[i - 1]);
    return none;
}

double FramesHeld(const FrameTiming &timing, ContainerKind container, double seconds,
                  double encoded)
{
    if (!OneRate(container) || timing.rateDen <= 0)
        return encoded;
    double slots = round(seconds * (double)timing.rateNum / (double)timing.rateDen);
    return slots > encoded ? slots : encoded;
}

static int Ascending(const void *a, const void *b)
{
    double x = *(const double *)a, y = *(const double *)b;
    return (x > y) - (x < y);
}

void SortTimes(double *times, long count)
{
    qsort(times, (size_t)count, sizeof *times, Ascending);
}

long FirstMissingFrame(const double *source, long sourceCount, const double *encoded,
                       long encodedCount, double tick)
{
    // A frame's time rounded to the tick lies within half of it; a little
    // more for the source's own rounding (Matroska's milliseconds).
    double near = tick * 0.5 + 1e-6;
    long e = 0;
    for (long s = 0; s < sourceCount; ++s) {
        while (e < encodedCount && encoded[e] < source[s] - near)
            ++e; // a frame the source lacks: not what is looked for
        if (e == encodedCount || encoded[e] > source[s] + near)
            return s;
        ++e;
    }
    return -1;
}
