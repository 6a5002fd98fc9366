// The calculation: from the values the dialog's fields hold to every value a
// pass derives. Plain values in, plain values out; no state.
#pragma once

#include "core/containers/container_settings.h"

enum SizeSource {
    SIZE_FROM_PRESETS, // preset x multiplier / divisor
    SIZE_TYPED         // the size typed in KB
};

// Colour references, laid out 0x00BBGGRR.
const unsigned COLOUR_OK = 0x00C00000;  // blue
const unsigned COLOUR_BAD = 0x000000F0; // red

// A KB is 1024 bytes, a kbps 1000 bits a second.
const double BYTES_PER_KB = 1024;

const double BITRATE_MIN = 0.0;
const double BITRATE_MAX = 64000.0;

// Format indices of the audio groups, as the format list orders them.
const int FORMAT_MP3_CBR = 0;
const int FORMAT_MP3_VBR = 1;
const int FORMAT_AC3 = 2;
const int FORMAT_COUNT = 3;

// " MP3-VBR" forces its group's interleave to one chunk per video frame.
bool ForcesInterleave(int format);

struct AudioInputs {
    int tracks;     // n
    int format;     // index into the format list
    int interleave; // video frames per audio chunk, as the field holds it
    bool bySize;    // described by its size per track rather than its rate
    double rate;    // kbps per track, when described by its rate
    double size;    // KB per track, when described by its size
};

struct Inputs;

// A container model: its whole overhead in KB for a file of fileKb whose video
// runs at videoKbps. Pure; may depend on both, since some formats grow with them.
typedef double (*ContainerOverheadKb)(const Inputs &inputs, double videoKbps, double fileKb);

struct Inputs {
    SizeSource sizeSource;
    double preset, multiplier, divisor; // P, M, D: under SIZE_FROM_PRESETS
    double typedSize;                   // S: under SIZE_TYPED
    bool byFrames;                      // the length is a frame count, not a duration
    double frames;                      // N: by frames
    double hours, minutes, seconds;     // by duration
    double fps;                         // F
    AudioInputs audio[2];               // groups A and B
    bool frameOverhead;
    // 0: the dialog's own frame and chunk overheads. Otherwise this model's
    // overhead replaces both.
    ContainerOverheadKb container;
    ContainerSettings containerSettings; // read by the container model only
};

// How a value shows: its colour and its number of decimals.
struct Status {
    unsigned colour;
    int decimals;
};

struct AudioResults {
    int interleave;       // I as used: 1 under " MP3-VBR", whatever the field held
    double delayMs;       // I x 1000 / F
    double rate;          // kbps per track: as given, or derived from the size
    double size;          // KB per track: as given, or derived from the rate
    double chunkOverhead; // KB
    double total;         // chunk overhead + size x tracks, KB
};

struct Results {
    double T;                       // length in seconds
    double N;                       // length in frames, unrounded
    double hours, minutes, seconds; // T split as the frames mode writes it
    AudioResults audio[2];
    double added;                   // KB of the streams the container settings add
    double O;                       // frame overhead, or the container's whole overhead, KB
    double S;                       // target size, KB
    double V;                       // video bit rate, kbps
    Status bitrate, size;
};

// The integral part of x: -2.7 gives -2.
double TruncateTowardZero(double x);

// Whether all bits of the exponent field are set: an infinity or not-a-number.
bool IsNonFinite(double x);

// The length in seconds and frames (T, N, and the split the frames mode writes).
void ComputeLength(const Inputs &inputs, Results *results);

// One audio group's values; chunks: count the dialog's chunk overhead.
AudioResults ComputeAudioGroup(const AudioInputs &group, bool chunks, double T, double N, double F);

// The payload in KB of a stream the container settings add: its bytes, or
// its rate over its length (the video's, T, unless it has one of its own) as
// a group of one track counts it.
double AddedStreamKb(const StreamSettings &stream, double T, double N, double F);

// One pass's arithmetic, in the dialog's order and precision.
Results Compute(const Inputs &inputs);

// How the target divides, in KB: each group's audio (tracks x size per track),
// the streams the container settings add, every overhead (the frame overhead
// or the container's, and the chunks), and what is left for the video.
struct TargetParts {
    double audio[2];
    double added;
    double overhead;
    double video;
};
TargetParts SplitTarget(const Inputs &inputs, const Results &results);

// The target size (KB) at which these inputs give the bit rate V: the pass's
// bit rate step solved for S.
double SizeForBitrate(const Inputs &inputs, const Results &results, double V);
