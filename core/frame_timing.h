// The frame timing of an encode's output, fixed once from the source and the
// container and given to every pass in the same words, so that the first
// pass (to no file) and each later pass (into the container) encode the same
// frames: left as they are, ffmpeg's automatic choice differs by output
// format (MP4 makes the rate constant, its null output keeps the source's).
#pragma once

#include "core/containers/container_registry.h"

struct FrameTiming {
    // ffmpeg's -fps_mode, "passthrough" or "cfr"; 0 where the container's
    // one rate holds the source's times at no rate tried (see closest).
    const char *mode;
    // -r, or 0/0 for none; where mode is 0, the common rate nearest the
    // source's, for a constant one.
    long long rateNum, rateDen;
    // Where mode is 0: the seconds between the two frames closest together.
    double closest;
};

// A rate as typed, "24000/1001" or "23.976", as a fraction; false when it is
// neither.
bool ReadRateFraction(const char *text, long long *num, long long *den);

// The source's own timing in every container; a constant rate when one is
// asked for (asked 0/0: none). AVI stores one rate, each frame in the slot of
// its time at that rate (an empty chunk in each gap): the source's rate where
// no two of its frames' times (sorted, in seconds; 0 where not read) fall in
// one slot, else the least of the common rates up to 120 fps at which none
// do, else none (mode 0, with the common rate nearest the source's).
FrameTiming ChooseFrameTiming(ContainerKind container, long long sourceNum, long long sourceDen,
                              long long askedNum, long long askedDen, const double *times = 0,
                              long count = 0);

// The frames the file holds over its length: AVI a chunk for each 1/rate
// (empty ones for the gaps), the others the frames encoded.
double FramesHeld(const FrameTiming &timing, ContainerKind container, double seconds,
                  double encoded);

// Times in seconds into ascending order.
void SortTimes(double *times, long count);

// The first of the source's frames (their times ascending) that the encode's
// (ascending, on a grid of tick seconds, each within half a tick of its
// source frame's) lacks: its index, or -1 where it lacks none.
long FirstMissingFrame(const double *source, long sourceCount, const double *encoded,
                       long encodedCount, double tick);
