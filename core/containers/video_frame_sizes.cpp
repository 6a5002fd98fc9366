#include "core/containers/video_frame_sizes.h"

#include <math.h>

#include "core/calculation.h"
#include "core/containers/portable_math.h"
#include "core/readers/first_pass_log.h"

// x264's frame sizes spread about their mean by this power of a
// log-logistic law: it sets the share of video frames whose Matroska block
// needs a 3-byte size, as measured on x264's veryfast output. Fitted on the
// real-muxer check's clips: the mean |error| of Matroska's blocks is 0.090 %
// of the overhead for ffmpeg and 0.210 % for mkvmerge at 8, against 0.210
// and 0.406 % at 4, 0.118 and 0.241 % at 16, 0.132 and 0.260 % for frames
// all of the mean size. Sizes of their own
// for keyframes (3 P frames) and B frames (0.55 of one) made the predictions
// of the muxer check worse, so all frames share one mean.
static const int FRAME_SIZE_SPREAD = 8;

// libsvtav1's share of packets that show a hidden picture: about one in two
// in its 16-frame mini-GOPs, 0.498 of the packets measured on 60 s at
// 320x180 and 700 kbps, 0.483 on 4 s at 1280x720 and 4 Mbps (preset 12).
static const double AV1_SHOWN_FRAME_SHARE = 0.49;

double VideoShownFramePackets(const StreamPlan &p)
{
    return p.video == VIDEO_AV1 ? p.N * AV1_SHOWN_FRAME_SHARE : 0;
}

static double ShareAbove(double mean, double bytes)
{
    if (mean <= 0)
        return 0;
    return 1 / (1 + IntegerPower(bytes / mean, FRAME_SIZE_SPREAD));
}

// Past so many pieces a frame, the law's shape no longer tells where its
// last piece ends: the ends lie evenly.
static const double MANY_PIECES = 100;

// The mean of the law at the scale 1: (pi / s) / sin(pi / s) for the spread s.
static constexpr double LAW_MEAN = (M_PI / FRAME_SIZE_SPREAD) / SmallSine(M_PI / FRAME_SIZE_SPREAD);

double VideoExpectedPieces(const StreamPlan &p, double pieceBytes, double extraBytes)
{
    double pictures = p.N - VideoShownFramePackets(p);
    double payload = p.videoBytes - (p.N - pictures) * SHOWN_FRAME_BYTES;
    if (!(pictures > 0) || !(pieceBytes > 0))
        return 0;
    if (IsNonFinite(payload + extraBytes))
        return NAN;
    // No payload (a target too small for the rest): a piece a frame.
    if (payload <= 0)
        return pictures;
    double scale = payload / pictures / LAW_MEAN;
    // Frames of many pieces end anywhere in their last: it holds on average
    // half a piece less half a byte of what would fill it.
    if (scale > MANY_PIECES * pieceBytes)
        return pictures * ((payload / pictures + extraBytes) / pieceBytes + (pieceBytes - 1) / (2 * pieceBytes));
    // Every frame fills a first piece; then the chance that it passes each
    // further piece's start, up to where the chance is gone. A frame of
    // whole bytes passes it by one at least: half a byte on the law's
    // continuous scale.
    double pieces = pictures;
    for (double n = 1;; ++n) {
        double start = n * pieceBytes - extraBytes + 0.5;
        double share = start <= 0 ? 1 : ShareAbove(scale, start);
        pieces += pictures * share;
        if (share < 1e-9)
            break;
    }
    return pieces;
}

double FirstPassFrameBytes(const StreamPlan &p, long frame)
{
    const FirstPass &log = *p.firstPass;
    double share = log.bits > 0 ? log.frame[frame].bits / log.bits : 1 / log.frames;
    return p.videoBytes * share;
}

// The pictures share the payload that the packets showing hidden ones leave.
double VideoFramesAbove(const StreamPlan &p, double bytes)
{
    double pictures = p.N - VideoShownFramePackets(p);
    double payload = p.videoBytes - (p.N - pictures) * SHOWN_FRAME_BYTES;
    return pictures > 0 ? pictures * ShareAbove(payload / pictures, bytes) : 0;
}
