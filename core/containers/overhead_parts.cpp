#include "core/containers/overhead_parts.h"

OverheadParts NoParts()
{
    OverheadParts parts = {};
    return parts;
}

void AddPart(OverheadParts *parts, const char *name, double bytes)
{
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
