#include "core/stream_plan.h"

#include <math.h>

#include "core/audio_formats.h"
#include "core/portable_math.h"

static const double BYTES_PER_KB = 1024;
static const double BYTES_PER_KBIT = 125; // 1000 bits

// x264's frame sizes spread about their mean by this power of a
// log-logistic law: it sets the share of video frames whose Matroska block
// needs a 3-byte size, as measured on x264's veryfast output. Sizes of their own
// for keyframes (3 P frames) and B frames (0.55 of one) made the predictions
// of the muxer check worse, so all frames share one mean.
static const int FRAME_SIZE_SPREAD = 8;

bool ConstantSizeFrames(int format)
{
    return format == FORMAT_MP3_CBR || format == FORMAT_AC3 || format == FORMAT_EAC3;
}

StreamPlan PlanStreams(const Inputs &in, double videoKbps, double fileKb)
{
    Results length;
    ComputeLength(in, &length);
    StreamPlan p;
    p.T = length.T;
    p.N = length.N;
    p.fps = in.fps;
    p.videoBytes = videoKbps * p.T * BYTES_PER_KBIT;
    p.frameBytes = p.N > 0 ? p.videoBytes / p.N : 0;
    double keyint = in.containerSettings.keyint;
    p.keyframes = keyint >= 1 ? fmax(1.0, round(p.N / keyint)) : p.N;
    p.bframes = in.containerSettings.bframes;
    p.fileBytes = fileKb * BYTES_PER_KB;
    for (int g = 0; g < 2; ++g) {
        const AudioInputs &group = in.audio[g];
        const AudioStreamSettings &stream = in.containerSettings.audio[g];
        AudioPlan &a = p.audio[g];
        AudioResults r = ComputeAudioGroup(group, false, p.T, p.N, in.fps);
        a.tracks = group.tracks;
        a.format = group.format;
        a.sampleRate = stream.sampleRate;
        double samples = stream.frameSamples > 0 ? stream.frameSamples
                                                 : AudioFrameSamples(group.format, a.sampleRate);
        a.frameSeconds = a.sampleRate > 0 ? samples / a.sampleRate : 0;
        // Frames of one size (or two alternating) are as many as make the
        // bytes of the rate: a whole count would shrink the mean frame.
        double frames = a.frameSeconds > 0 ? p.T / a.frameSeconds : 0;
        a.frames = stream.frames > 0 ? stream.frames
                   : ConstantSizeFrames(group.format) ? frames : ceil(frames);
        a.bytes = r.size * BYTES_PER_KB;
        a.frameBytes = a.frames > 0 ? a.bytes / a.frames : 0;
    }
    return p;
}

double AudioTracks(const StreamPlan &p)
{
    return p.audio[0].tracks + p.audio[1].tracks;
}

static double ShareAbove(double mean, double bytes)
{
    if (mean <= 0)
        return 0;
    return 1 / (1 + IntegerPower(bytes / mean, FRAME_SIZE_SPREAD));
}

double VideoFramesAbove(const StreamPlan &p, double bytes)
{
    return p.N * ShareAbove(p.frameBytes, bytes);
}

// The mean width over the values 0 to max, when a width w holds the values
// below limit(w) = base^w - less.
static double MeanWidth(double max, double base, double less)
{
    if (IsNonFinite(max))
        return NAN;
    double total = 0, low = 0, power = base, width = 1;
    while (low <= max) {
        double limit = power - less;
        total += width * (fmin(limit, max + 1) - low);
        low = limit;
        width += 1;
        power *= base;
    }
    return total / (max + 1);
}

double MeanUintBytes(double max)
{
    return MeanWidth(fmax(max, 0), 256, 0);
}

// An EBML size of width w holds up to 2^(7w) - 2: all ones means "unknown".
double EbmlSizeBytes(double value)
{
    if (IsNonFinite(value))
        return NAN;
    double width = 1;
    for (double power = 128; value >= power - 1; power *= 128)
        width += 1;
    return width;
}

static const double MP3_SIZE_STEP = 1; // the padding bit adds a byte
static const double VARIABLE_ODD_SHARE = 0.5; // frames of any size: as many odd as even
static const double AC3_SIZE_STEP = 2; // sizes are in 16-bit words
// Below this share (or above 1 minus it), all frames are taken as one size:
// the mean of a measured stream is never exact.
static const double SAME_SIZE_SHARE = 0.01;

double LongerFrameShare(const AudioPlan &a)
{
    double step;
    if (a.format == FORMAT_MP3_CBR)
        step = MP3_SIZE_STEP;
    else if (a.format == FORMAT_AC3 || a.format == FORMAT_EAC3)
        step = AC3_SIZE_STEP;
    else
        return 0;
    double units = a.frameBytes / step;
    double share = units - floor(units);
    return share < SAME_SIZE_SHARE || share > 1 - SAME_SIZE_SHARE ? 0 : share;
}

double Digits(double x)
{
    if (IsNonFinite(x))
        return x > 0 ? x : 1;
    double digits = 1;
    for (double power = 10; x >= power; power *= 10)
        digits += 1;
    return digits;
}

// VBR MP3 as LAME writes it: frames of the standard bit rates, never padded;
// those around the mean size, in the proportion that makes it, set the share
// of odd ones.
static double VbrOddFraction(const AudioPlan &a)
{
    double below = 0, above = 0;
    for (int i = 1; i <= MP3_BITRATE_INDICES; ++i) {
        double bytes = Mp3FrameBytes(a.sampleRate, Mp3Kbps(a.sampleRate, i));
        if (bytes <= a.frameBytes)
            below = bytes;
        else if (above == 0)
            above = bytes;
    }
    if (below == 0 || above == 0)
        return fmod(below + above, 2);
    double share = (a.frameBytes - below) / (above - below);
    return (1 - share) * fmod(below, 2) + share * fmod(above, 2);
}

double OddFrameFraction(const AudioPlan &a)
{
    if (a.format == FORMAT_AC3 || a.format == FORMAT_EAC3)
        return 0; // frames are whole 16-bit words
    if (a.format == FORMAT_MP3_VBR && a.sampleRate > 0)
        return VbrOddFraction(a);
    if (a.format != FORMAT_MP3_CBR)
        return VARIABLE_ODD_SHARE;
    double longer = LongerFrameShare(a);
    return fmod(floor(a.frameBytes), 2) == 1 ? 1 - longer : longer;
}

OverheadParts NoParts()
{
    OverheadParts parts = {};
    return parts;
}

void AddPart(OverheadParts *parts, const char *name, double bytes)
{
    if (parts->count < MAX_OVERHEAD_PARTS)
        parts->part[parts->count++] = {name, bytes / BYTES_PER_KB};
}

void AddUncertainty(OverheadParts *parts, double bytes)
{
    parts->uncertaintyKb += bytes / BYTES_PER_KB;
}

double SumParts(const OverheadParts &parts)
{
    double kb = 0;
    for (int i = 0; i < parts.count; ++i)
        kb += parts.part[i].kb;
    return kb;
}
