// A model's overhead as named parts, each the bytes of one structure of the
// file, and their sum.
#pragma once

#include "core/calculation.h"

const int MAX_OVERHEAD_PARTS = 8;

struct OverheadPart {
    const char *name; // a short key: "headers", "chunk_headers", ...
    double kb;
};

struct OverheadParts {
    int count;
    OverheadPart part[MAX_OVERHEAD_PARTS];
    // The model's own bound, in KB, on how far the file's overhead may lie
    // from the parts' sum through what the inputs cannot tell (how the
    // encoder placed its B-frames); 0 where the model has no such term.
    double uncertaintyKb;
};

typedef OverheadParts (*ContainerPartsFunction)(const Inputs &inputs, double videoKbps,
                                                double fileKb);

// A new empty breakdown, a part added in bytes, and the sum in KB.
OverheadParts NoParts();
void AddPart(OverheadParts *parts, const char *name, double bytes);
// The bytes by which a term may differ in the file, added to the bound.
void AddUncertainty(OverheadParts *parts, double bytes);
double SumParts(const OverheadParts &parts);

// A model's whole overhead, the sum of its parts: the model's
// ContainerOverheadKb beside its ContainerPartsFunction.
template <ContainerPartsFunction Parts>
double SumOfParts(const Inputs &inputs, double videoKbps, double fileKb)
{
    return SumParts(Parts(inputs, videoKbps, fileKb));
}
