// How the video's frame sizes spread about their mean: x264's usual spread,
// or each frame's share of the bits of the encoder's first pass.
#pragma once

#include "core/containers/stream_plan.h"

// The packets of a few bytes that carry no picture of their own: libsvtav1
// codes pictures ahead of their turn, hidden, and later shows each with a
// packet of SHOWN_FRAME_BYTES. None for the other formats.
const double SHOWN_FRAME_BYTES = 3; // a temporal delimiter and a frame header
double VideoShownFramePackets(const StreamPlan &plan);

// The expected number of video frames larger than this many bytes.
double VideoFramesAbove(const StreamPlan &plan, double bytes);

// The expected number of pieces of pieceBytes that the video's frames fill
// when each is extraBytes longer, counted from the pieces a frame passes:
// a transport stream's packets of its PES. The law scaled to the frames'
// mean, so that the pieces hold the payload.
double VideoExpectedPieces(const StreamPlan &plan, double pieceBytes, double extraBytes);

// With the first pass: the bytes of the frame at this coded place, the
// video's payload shared out as the first pass shared its bits.
double FirstPassFrameBytes(const StreamPlan &plan, long frame);
