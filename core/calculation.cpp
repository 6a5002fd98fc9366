/*
 * Works out the video bit rate a target file size leaves room for, and the reverse. Compute fixes
 * the length first, since audio, overheads and bit rate all derive from it, then takes audio,
 * added streams and overhead off the target and turns the rest into a rate. SplitTarget and
 * SizeForBitrate need the Results of a Compute on the same inputs. A container's overhead may
 * depend on the answer itself, so both directions iterate. A zero length or frame rate is not
 * rejected: it flows through as an infinity or not-a-number.
 */
#include "core/calculation.h"

#include <fenv.h>
#include <math.h>
#include <string.h>

// Overheads are single-precision constants; each is widened to double before
// it meets any other operand.
static const float FRAME_OVERHEAD_KB = 0.0234375f;                               // 24 bytes per frame
static const float CHUNK_OVERHEAD_KB[FORMAT_COUNT] = {0.0234375f, 0.03515625f, 0.0234375f}; // per chunk and track
static const float KBPS_TO_KB_PER_SECOND = 0.1220703125f;                        // 1000 / 8 / 1024
static const float KB_PER_SECOND_TO_KBPS = 8.192f;

static const short SECONDS_PER_HOUR = 3600;
static const short SECONDS_PER_MINUTE = 60;
static const short MILLISECONDS_PER_SECOND = 1000;

// A container model's overhead depends on the rate it gives: the rate is
// found by fixed-point steps, which settle within a few.
static const int CONTAINER_STEPS = 8;
static const double CONTAINER_SETTLED_KBPS = 1e-9;
static const double CONTAINER_SETTLED_KB = 1e-9;

bool ForcesInterleave(int format)
{
    return format == FORMAT_MP3_VBR;
}

// A conversion to an integer truncates by definition, in any rounding mode
// and on every target; mingw-w64's trunc gives -0 for 0.5 when rounding
// downward. From 2^52 on every double is integral already.
double TruncateTowardZero(double x)
{
    const double INTEGRAL_FROM = 4503599627370496.0;
    // Negated so that not-a-number, which fails every comparison, returns here and never reaches
    // the integer cast.
    if (!(fabs(x) < INTEGRAL_FROM))
        return x;
    // The cast loses the sign of a zero result; copysign restores it, so -0.5 gives -0.
    return copysign((double)(long long)x, x);
}

bool IsNonFinite(double x)
{
    unsigned long long bits;
    memcpy(&bits, &x, sizeof bits);
    return ((bits >> 52) & 0x7FF) == 0x7FF;
}

static void ClearFloatFlags()
{
    feclearexcept(FE_ALL_EXCEPT);
}

// A format outside the list has no chunk overhead to count.
static double ChunkOverheadKb(int format)
{
    if (format < 0 || format >= FORMAT_COUNT)
        return NAN;
    return (double)CHUNK_OVERHEAD_KB[format];
}

AudioResults ComputeAudioGroup(const AudioInputs &group, bool chunks, double T, double N, double F)
{
    AudioResults r;
    r.interleave = ForcesInterleave(group.format) ? 1 : group.interleave;
    int I = r.interleave;
    r.delayMs = (I * (double)MILLISECONDS_PER_SECOND) / F;

    int n = group.tracks;
    r.chunkOverhead = 0.0;
    // Without tracks the overhead stays 0, even if the format would give NAN or the interleave is
    // 0.
    if (chunks && n != 0)
        r.chunkOverhead = ((ChunkOverheadKb(group.format) * n) / I) * N;

    if (!group.bySize) {
        r.rate = group.rate;
        // 128 kbps over 60 s is 7680 kilobits, or 937.5 KB.
        r.size = (r.rate * T) * (double)KBPS_TO_KB_PER_SECOND;
    } else {
        r.size = group.size;
        r.rate = (r.size * (double)KB_PER_SECOND_TO_KBPS) / T;
    }
    r.total = r.chunkOverhead + r.size * n;
    ClearFloatFlags();
    return r;
}

void ComputeLength(const Inputs &in, Results *r)
{
    double F = in.fps;
    if (in.byFrames) {
        r->N = in.frames;
        r->T = r->N / F;
        r->hours = TruncateTowardZero(r->T / SECONDS_PER_HOUR);
        // 91550 frames at 25 fps last 3662 s: 1 hour leaves 62, 1 minute leaves 2. The seconds
        // keep any fraction.
        double rest = r->T - r->hours * SECONDS_PER_HOUR;
        r->minutes = TruncateTowardZero(rest / SECONDS_PER_MINUTE);
        r->seconds = rest - r->minutes * SECONDS_PER_MINUTE;
    } else {
        r->hours = in.hours;
        r->minutes = in.minutes;
        r->seconds = in.seconds;
        r->T = in.seconds + (in.minutes * SECONDS_PER_MINUTE + in.hours * SECONDS_PER_HOUR);
        r->N = r->T * F;
    }
}

static double VideoKbps(double S, double A, double B, double O, double T)
{
    return ((((S - A) - B) - O) * (double)KB_PER_SECOND_TO_KBPS) / T;
}

static Status ClassifyBitrate(double V)
{
    // Must come before the range test: not-a-number is neither below the minimum nor above the
    // maximum and would pass as good.
    if (IsNonFinite(V))
        return {COLOUR_BAD, 4};
    if (V < BITRATE_MIN || V > BITRATE_MAX)
        return {COLOUR_BAD, 0};
    return {COLOUR_OK, 3};
}

static Status ClassifySize(double S)
{
    if (IsNonFinite(S))
        return {COLOUR_BAD, 4};
    return {COLOUR_OK, 3};
}

double AddedStreamKb(const StreamSettings &stream, double T, double N, double F)
{
    // A known byte count wins over rate and length; a stream other than audio has only its byte
    // count.
    if (stream.payloadBytes > 0 || stream.kind != STREAM_AUDIO)
        return stream.payloadBytes / BYTES_PER_KB;
    AudioInputs track = {1, stream.format, 1, false, stream.kbps, 0};
    return ComputeAudioGroup(track, false, stream.seconds > 0 ? stream.seconds : T, N, F).size;
}

// The streams the container settings add; none without a container.
static double AddedKb(const Inputs &in, const Results &r)
{
    double kb = 0;
    if (in.container != 0)
        for (int i = 0; i < in.containerSettings.added; ++i)
            kb += AddedStreamKb(in.containerSettings.addedStream[i], r.T, r.N, in.fps);
    return kb;
}

Results Compute(const Inputs &in)
{
    Results r;
    ComputeLength(in, &r);
    bool dialogOverheads = in.container == 0;
    for (int g = 0; g < 2; ++g)
        r.audio[g] = ComputeAudioGroup(in.audio[g], dialogOverheads, r.T, r.N, in.fps);
    double A = r.audio[0].total, B = r.audio[1].total;
    r.added = AddedKb(in, r);

    r.O = 0.0;
    if (dialogOverheads && in.frameOverhead)
        r.O = (double)FRAME_OVERHEAD_KB * r.N;
    r.S = in.sizeSource == SIZE_FROM_PRESETS ? (in.preset * in.multiplier) / in.divisor
                                             : in.typedSize;
    // With a container, O is still 0 here, so this is a first guess that the steps below refine.
    r.V = VideoKbps(r.S, A, B, r.O + r.added, r.T);
    if (!dialogOverheads) {
        for (int step = 0; step < CONTAINER_STEPS; ++step) {
            r.O = in.container(in, r.V, r.S);
            double V = VideoKbps(r.S, A, B, r.O + r.added, r.T);
            // Never true for not-a-number, so the step limit is what ends the loop then. On
            // leaving, V has been computed from the stored O, so the two agree.
            bool settled = fabs(V - r.V) < CONTAINER_SETTLED_KBPS;
            r.V = V;
            if (settled)
                break;
        }
    }
    r.bitrate = ClassifyBitrate(r.V);
    r.size = ClassifySize(r.S);
    ClearFloatFlags();
    return r;
}

TargetParts SplitTarget(const Inputs &in, const Results &r)
{
    TargetParts parts;
    parts.overhead = r.O;
    for (int g = 0; g < 2; ++g) {
        parts.audio[g] = in.audio[g].tracks * r.audio[g].size;
        // Chunk overhead moves from the group's total to the overhead, so the audio part is tracks
        // times size alone.
        parts.overhead += r.audio[g].chunkOverhead;
    }
    parts.added = r.added;
    // The remainder, negative when audio and overheads exceed the target.
    parts.video = r.S - parts.audio[0] - parts.audio[1] - parts.overhead - parts.added;
    return parts;
}

static double SizeWithOverhead(const Results &r, double V, double O)
{
    return (((V * r.T) / (double)KB_PER_SECOND_TO_KBPS + r.audio[0].total) + r.audio[1].total) + O;
}

double SizeForBitrate(const Inputs &in, const Results &r, double V)
{
    // Final without a container, whose absence makes O independent of V and S; otherwise the
    // starting guess.
    double S = SizeWithOverhead(r, V, r.O + r.added);
    if (in.container != 0) {
        for (int step = 0; step < CONTAINER_STEPS; ++step) {
            // V stays fixed and S moves, the opposite of the loop in Compute.
            double next = SizeWithOverhead(r, V, in.container(in, V, S) + r.added);
            bool settled = fabs(next - S) < CONTAINER_SETTLED_KB;
            S = next;
            if (settled)
                break;
        }
    }
    ClearFloatFlags();
    return S;
}
