#include "core/frame_timing.h"

#include <math.h>
#include <stdlib.h>

bool ReadRateFraction(const char *text, long long *num, long long *den)
{
    char *end;
    *num = strtoll(text, &end, 10);
    *den = 1;
    if (*end == '/')
        *den = strtoll(end + 1, &end, 10);
    else if (*end == '.')
        for (const char *digit = end + 1; *digit >= '0' && *digit <= '9' && *den < 1000000000;
             ++digit, end = (char *)digit)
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

FrameTiming ChooseFrameTiming(ContainerKind container, long long sourceNum, long long sourceDen,
                              long long askedNum, long long askedDen)
{
    if (askedNum > 0 && askedDen > 0)
        return {"cfr", askedNum, askedDen};
    if (OneRate(container) && sourceNum > 0 && sourceDen > 0)
        return {"passthrough", sourceNum, sourceDen};
    return {"passthrough", 0, 0};
}

double FramesHeld(const FrameTiming &timing, ContainerKind container, double seconds,
                  double encoded)
{
    if (!OneRate(container) || timing.rateDen <= 0)
        return encoded;
    double slots = round(seconds * (double)timing.rateNum / (double)timing.rateDen);
    return slots > encoded ? slots : encoded;
}
