// Container models: the overhead that a real muxer writes around the video
// and audio payload, as named parts. Pure functions of the inputs, the video
// bit rate and the file size, for the calculation's container seam.
#pragma once

#include "core/calculation.h"

enum ContainerKind { CONTAINER_AVI, CONTAINER_MKV, CONTAINER_MP4 };
enum MuxerKind { MUXER_FFMPEG, MUXER_MKVMERGE };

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

struct ContainerModel {
    ContainerOverheadKb overhead; // the sum of the parts
    ContainerPartsFunction parts;
};

// The model of this container as this muxer writes it; 0 when none does
// (mkvmerge writes Matroska only).
const ContainerModel *FindContainerModel(ContainerKind container, MuxerKind muxer);

// The models, for FindContainerModel.
extern const ContainerModel AVI_FFMPEG;
extern const ContainerModel MKV_FFMPEG;
extern const ContainerModel MKV_MKVMERGE;
extern const ContainerModel MP4_FFMPEG;
