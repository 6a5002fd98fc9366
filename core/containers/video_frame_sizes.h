// How x264's video frame sizes spread about their mean.
#pragma once

#include "core/containers/stream_plan.h"

// The expected number of video frames larger than this many bytes.
double VideoFramesAbove(const StreamPlan &plan, double bytes);
