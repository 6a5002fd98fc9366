#include "core/containers/frame_parity.h"

#include <math.h>

#include "core/audio_formats.h"

bool ConstantSizeFrames(int format)
{
    return format == FORMAT_MP3_CBR || format == FORMAT_AC3 || format == FORMAT_EAC3;
}

static const double MP3_SIZE_STEP = 1; // the padding bit adds a byte
static const double VARIABLE_ODD_SHARE = 0.5; // frames of any size: as many odd as even
static const double AC3_SIZE_STEP = 2; // sizes are in 16-bit words
// AC3 pads its frames (one word more) at 44.1 kHz alone: at 32 and 48 kHz
// every frame of a rate is one size, whatever mean a size given in KB makes.
static const double AC3_PADDED_RATE = 44100;
// Below this share (or above 1 minus it), all frames are taken as one size:
// the mean of a measured stream is never exact.
static const double SAME_SIZE_SHARE = 0.01;

// A CBR MP3's frames are of one of the standard bit rates: the mean frame
// (unpadded bytes and the share of padded frames) of the one nearest the
// given mean, so that a size given in whole KB, a little off the stream's,
// finds the stream's padding.
static double Mp3CbrMeanFrameBytes(const AudioPlan &a)
{
    double samples = AudioFrameSamples(FORMAT_MP3_CBR, a.sampleRate);
    double nearest = a.frameBytes;
    for (int i = 1; i <= MP3_BITRATE_INDICES && samples > 0; ++i) {
        double bytes = samples / 8 * Mp3Kbps(a.sampleRate, i) * 1000 / a.sampleRate;
        if (i == 1 || fabs(bytes - a.frameBytes) < fabs(nearest - a.frameBytes))
            nearest = bytes;
    }
    return nearest;
}

double LongerFrameShare(const AudioPlan &a)
{
    if (a.packets.count > 0 && a.packets.oneSize)
        return 0;
    if (a.format == FORMAT_AC3 && a.sampleRate != AC3_PADDED_RATE)
        return 0;
    double step;
    if (a.format == FORMAT_MP3_CBR)
        step = MP3_SIZE_STEP;
    else if (a.format == FORMAT_AC3 || a.format == FORMAT_EAC3)
        step = AC3_SIZE_STEP;
    else
        return 0;
    double units = (a.format == FORMAT_MP3_CBR ? Mp3CbrMeanFrameBytes(a) : a.frameBytes) / step;
    double share = units - floor(units);
    return share < SAME_SIZE_SHARE || share > 1 - SAME_SIZE_SHARE ? 0 : share;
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
    if (a.packets.count > 0)
        return a.packets.odd / a.packets.count;
    if (a.format == FORMAT_AC3 || a.format == FORMAT_EAC3)
        return 0; // frames are whole 16-bit words
    if (a.format == FORMAT_MP3_VBR && a.sampleRate > 0)
        return VbrOddFraction(a);
    if (a.format != FORMAT_MP3_CBR)
        return VARIABLE_ODD_SHARE;
    double longer = LongerFrameShare(a);
    return fmod(floor(Mp3CbrMeanFrameBytes(a)), 2) == 1 ? 1 - longer : longer;
}
