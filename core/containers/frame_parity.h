// The sizes of constant-rate audio frames: which formats have them, how many
// are one step longer, how many are of odd size.
#pragma once

#include "core/containers/stream_plan.h"

// Whether the format's frames are all the size its rate gives (or that size
// and one step more, alternating): MP3-CBR, AC3 and E-AC3.
bool ConstantSizeFrames(int format);

// The share of constant-rate frames one step longer than the rest: an MP3
// frame is the size its rate gives, rounded down, or one byte more (the
// padding bit), at the standard rate nearest the mean; an AC3 or E-AC3 frame the same in 16-bit words. The shares
// make the mean. 0 for formats of variable frame size, for AC3 at 32 and
// 48 kHz (never padded), and for packets counted all of one size.
double LongerFrameShare(const AudioPlan &group);

// The fraction of frames of odd size: none for AC3 and E-AC3, for MP3 from
// the sizes its rates give, half of them for other formats; as counted when
// the packets were.
double OddFrameFraction(const AudioPlan &group);
