/*
 * Collects a model's overhead into a breakdown that begins with NoParts; the adders take bytes and
 * keep KB, and stream shares and uncertainty stay outside the sum.
 */
#include "core/containers/overhead_parts.h"

#include <math.h>

OverheadParts NoParts()
{
    OverheadParts parts = {};
    for (double &share : parts.streamKb)
        share = NAN;
    return parts;
}

void AddPart(OverheadParts *parts, const char *name, double bytes)
{
    // Parts past MAX_OVERHEAD_PARTS are ignored, so SumParts leaves them out.
    if (parts->count < MAX_OVERHEAD_PARTS)
        parts->part[parts->count++] = {name, bytes / BYTES_PER_KB};
}

void AddUncertainty(OverheadParts *parts, double bytes)
{
    parts->uncertaintyKb += bytes / BYTES_PER_KB;
}

double SumParts(const OverheadParts &parts)
{
    double kb = 0;
    for (int i = 0; i < parts.count; ++i)
        kb += parts.part[i].kb;
    return kb;
}

void AddStreamShare(OverheadParts *parts, int i, double bytes)
{
    if (i < 0 || i >= MAX_STREAM_SHARES)
        return;
    double &share = parts->streamKb[i];
    // NAN plus a number stays NAN, so a stream's first share has to start from 0.
    share = (isnan(share) ? 0 : share) + bytes / BYTES_PER_KB;
}
