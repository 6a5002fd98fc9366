// The frame timing of an encode's output, fixed once from the source and the
// container and given to every pass in the same words, so that the first
// pass (to no file) and each later pass (into the container) encode the same
// frames: left as they are, ffmpeg's automatic choice differs by output
// format (MP4 makes the rate constant, its null output keeps the source's).
#pragma once

#include "core/containers/container_registry.h"

struct FrameTiming {
    const char *mode;          // ffmpeg's -fps_mode: "passthrough" or "cfr"
    long long rateNum, rateDen; // -r, or 0/0 for none
};

// A rate as typed, "24000/1001" or "23.976", as a fraction; false when it is
// neither.
bool ReadRateFraction(const char *text, long long *num, long long *den);

// The source's own timing in every container (AVI, which stores one rate,
// gets the source's: ffmpeg writes an empty chunk for each gap); a constant
// rate when one is asked for (asked 0/0: none).
FrameTiming ChooseFrameTiming(ContainerKind container, long long sourceNum, long long sourceDen,
                              long long askedNum, long long askedDen);

// The frames the file holds over its length: AVI a chunk for each 1/rate
// (empty ones for the gaps), the others the frames encoded.
double FramesHeld(const FrameTiming &timing, ContainerKind container, double seconds,
                  double encoded);
