// The streams a container model lays out: counts and sizes of the video and
// audio frames that the inputs, the video bit rate and the file size imply.
// Shared by the models in core/*_model.cpp.
#pragma once

#include "core/calculation.h"
#include "core/container_models.h"

struct AudioPlan {
    double tracks;     // counted in floating point: no sum of them overflows
    int format;
    double sampleRate;
    double frames;     // per track
    double bytes;      // payload per track
    double frameBytes; // mean bytes per frame
    double frameSeconds;
};

struct StreamPlan {
    double T;          // seconds
    double N;          // video frames
    double fps;
    double videoBytes; // video payload
    double frameBytes; // mean bytes per video frame
    double keyframes;
    int bframes;
    double fileBytes;
    AudioPlan audio[2];
};

// Whether the format's frames are all the size its rate gives (or that size
// and one step more, alternating): MP3-CBR, AC3 and E-AC3.
bool ConstantSizeFrames(int format);

StreamPlan PlanStreams(const Inputs &inputs, double videoKbps, double fileKb);

// All audio tracks of both groups.
double AudioTracks(const StreamPlan &plan);

// The expected number of video frames larger than this many bytes.
double VideoFramesAbove(const StreamPlan &plan, double bytes);

// The mean width in bytes of the shortest big-endian unsigned form of the
// integers 0 to max, taken uniformly.
double MeanUintBytes(double max);

// The width of the shortest EBML size of this value.
double EbmlSizeBytes(double value);

// The share of constant-rate frames one step longer than the rest: an MP3
// frame is the size its rate gives, rounded down, or one byte more (the
// padding bit); an AC3 or E-AC3 frame the same in 16-bit words. The shares
// make the mean. 0 for formats of variable frame size.
double LongerFrameShare(const AudioPlan &group);

// The number of decimal digits of x (at least 1).
double Digits(double x);

// The fraction of frames of odd size: none for AC3 and E-AC3, for MP3 from
// the sizes its rates give, half of them for other formats.
double OddFrameFraction(const AudioPlan &group);

// A new empty breakdown, a part added in bytes, and the sum in KB.
OverheadParts NoParts();
void AddPart(OverheadParts *parts, const char *name, double bytes);
// The bytes by which a term may differ in the file, added to the bound.
void AddUncertainty(OverheadParts *parts, double bytes);
double SumParts(const OverheadParts &parts);

// A model's whole overhead, the sum of its parts: the model's
// ContainerOverheadKb beside its ContainerPartsFunction.
template <ContainerPartsFunction Parts>
double SumOfParts(const Inputs &inputs, double videoKbps, double fileKb)
{
    return SumParts(Parts(inputs, videoKbps, fileKb));
}
