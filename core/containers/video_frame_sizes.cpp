#include "core/containers/video_frame_sizes.h"

#include "core/containers/portable_math.h"
#include "core/readers/first_pass_log.h"

// x264's frame sizes spread about their mean by this power of a
// log-logistic law: it sets the share of video frames whose Matroska block
// needs a 3-byte size, as measured on x264's veryfast output. Sizes of their own
// for keyframes (3 P frames) and B frames (0.55 of one) made the predictions
// of the muxer check worse, so all frames share one mean.
static const int FRAME_SIZE_SPREAD = 8;

static double ShareAbove(double mean, double bytes)
{
    if (mean <= 0)
        return 0;
    return 1 / (1 + IntegerPower(bytes / mean, FRAME_SIZE_SPREAD));
}

double FirstPassFrameBytes(const StreamPlan &p, long frame)
{
    const FirstPass &log = *p.firstPass;
    double share = log.bits > 0 ? log.frame[frame].bits / log.bits : 1 / log.frames;
    return p.videoBytes * share;
}

double VideoFramesAbove(const StreamPlan &p, double bytes)
{
    return p.N * ShareAbove(p.frameBytes, bytes);
}
