#include "core/containers/packet_count.h"

#include "core/containers/ebml_widths.h"

#include <math.h>
#include <string.h>

// A SimpleBlock's size counts its track number, timecode and flags too.
static const double BLOCK_HEADER_BYTES = 4;

void CountPacket(StreamPackets *p, unsigned long long bytes)
{
    // All of one size so far: the mean of the earlier sizes is this one.
    p->oneSize = p->count == 0 || (p->oneSize && p->bytes == (double)bytes * p->count);
    p->count += 1;
    p->bytes += (double)bytes;
    p->odd += (double)(bytes & 1);
    int width = (int)EbmlSizeBytes((double)bytes + BLOCK_HEADER_BYTES);
    p->sizeWidths[width < EBML_SIZE_WIDTHS ? width - 1 : EBML_SIZE_WIDTHS - 1] += 1;
}

bool CountPacketTime(PacketTimes *t, long long at, StreamPackets *p)
{
    long long step;
    if (__builtin_sub_overflow(at, t->last, &step))
        return false;
    if (t->seen == 1 || (t->seen > 1 && step != t->lastStep))
        p->durationRuns += 1;
    t->lastStep = step;
    t->last = at;
    t->seen += t->seen < 2;
    return true;
}

// A quotient where the product did not fit, which no real moment comes near:
// in floating point, within the range.
static long long Whole(double q)
{
    const double LIMIT = 2e18; // its doubles and sums with it fit too
    return (long long)(q > LIMIT ? LIMIT : q < -LIMIT ? -LIMIT : q);
}

// a × b / c rounded down (toward minus infinity) or up, c > 0.
static long long Scaled(long long a, long long b, long long c, bool up)
{
    long long product;
    if (__builtin_mul_overflow(a, b, &product)) {
        double q = (double)a * (double)b / (double)c;
        return Whole(up ? ceil(q) : floor(q));
    }
    long long q = product / c, r = product % c;
    if (r != 0 && (r < 0) != up)
        q += up ? 1 : -1;
    return q;
}

// a × b / c to the nearest, halves away from zero (c > 0).
static long long Rounded(long long a, long long b, long long c)
{
    long long product;
    if (__builtin_mul_overflow(a, b, &product))
        return Whole(round((double)a * (double)b / (double)c));
    long long q = product / c, r = product % c, left = r < 0 ? -r : r;
    if (left >= c - left)
        q += product < 0 ? -1 : 1;
    return q;
}

long long CopiedAudioMoment(AudioCopyClock *clock, long long at, long long ticksPerSecond, long long sampleRate,
                            long long samples)
{
    if (clock->started && samples > 0 && ticksPerSecond < sampleRate) {
        // The samples the tick stands for: from half a tick before it to half after.
        long long a = Scaled(2 * at - 1, sampleRate, 2 * ticksPerSecond, false);
        long long b = Scaled(2 * at + 1, sampleRate, 2 * ticksPerSecond, true);
        if (clock->next >= 2 * a - b && clock->next <= 2 * b - a) {
            long long moment = clock->next < a ? a : clock->next > b ? b : clock->next;
            clock->next = moment + samples;
            return moment;
        }
    }
    long long moment = Rounded(at, sampleRate, ticksPerSecond);
    clock->started = true;
    clock->next = moment + samples;
    return moment;
}

long long CopiedFrameSamples(const char *codec, long long sampleRate)
{
    // MPEG audio below 32 kHz: MPEG-2's half frames.
    long long mpeg = sampleRate >= 32000 ? 1152 : 576;
    static const struct {
        const char *codec;
        long long samples; // 0: MPEG audio's
    } FIXED[] = {{"aac", 1024}, {"ac3", 1536}, {"mp2", 0}, {"mp3", 0}};
    for (const auto &f : FIXED)
        if (strcmp(codec, f.codec) == 0)
            return f.samples ? f.samples : mpeg;
    return 0;
}
