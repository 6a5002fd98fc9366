// A model's overhead as named parts, each the bytes of one structure of the
// file, and their sum.
#pragma once

#include "core/calculation.h"
#include "core/containers/stream_plan.h"

const int MAX_OVERHEAD_PARTS = 12;

// The video, then the stream plan's streams.
const int MAX_STREAM_SHARES = 1 + MAX_PLANNED_STREAMS;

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
    // Each stream's own share of the parts, in KB per track, in the order of
    // the stream plan after the video: the bytes that wrap or index its
    // frames alone (AVI: chunk headers, pad bytes, index entries; Matroska:
    // block and lace headers, an attachment's elements around its data;
    // MP4: its sample tables). NAN where the model does not tell it.
    double streamKb[MAX_STREAM_SHARES];
};

typedef OverheadParts (*ContainerPartsFunction)(const Inputs &inputs, double videoKbps,
                                                double fileKb);

// A new empty breakdown, a part added in bytes, and the sum in KB.
OverheadParts NoParts();
void AddPart(OverheadParts *parts, const char *name, double bytes);
// The bytes by which a term may differ in the file, added to the bound.
void AddUncertainty(OverheadParts *parts, double bytes);
double SumParts(const OverheadParts &parts);
// Bytes per track added to the share of stream i (0: the video).
void AddStreamShare(OverheadParts *parts, int i, double bytes);

// A model's whole overhead, the sum of its parts: the model's
// ContainerOverheadKb beside its ContainerPartsFunction.
template <ContainerPartsFunction Parts>
double SumOfParts(const Inputs &inputs, double videoKbps, double fileKb)
{
    return SumParts(Parts(inputs, videoKbps, fileKb));
}
