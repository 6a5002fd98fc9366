#include "core/audio_formats.h"

#include <math.h>

#include "core/calculation.h"

static const double AAC_FRAME = 1024;     // samples per raw data block
static const double AC3_FRAME = 1536;     // six blocks of 256 (E-AC3 as ffmpeg writes it)
static const double MP3_FRAME = 1152;     // MPEG-1 layer III
static const double MP3_LSF_FRAME = 576;  // MPEG-2 layer III, the half rates
static const double FLAC_FRAME = 4608;    // the block size of ffmpeg's encoder
static const double OPUS_FRAME_S = 0.02;  // 20 ms, the encoders' usual frame
static const double AAC_MIN_RATE = 8000;
static const double AAC_MAX_RATE = 96000;
static const double OPUS_RATE = 48000;    // Opus always decodes at 48 kHz
static const double FLAC_MAX_RATE = 655350; // the highest rate STREAMINFO may state

static const double AC3_RATES[] = {32000, 44100, 48000};
static const double MP3_RATES[] = {32000, 44100, 48000};
static const double MP3_LSF_RATES[] = {16000, 22050, 24000};

static const int MP3_KBPS[2][MP3_BITRATE_INDICES] = {
    {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}, // MPEG-1
    {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}};    // MPEG-2 and 2.5
static const double MPEG1_LOWEST_RATE = 32000;
// A Xing tag's frame: header (4), stereo side information (32), the tag with
// its frame and byte counts, table of contents and quality (120), LAME's
// extension (36).
static const double XING_FRAME_MIN_BYTES = 4 + 32 + 120 + 36;

static bool OneOf(double rate, const double (&rates)[3])
{
    for (double r : rates)
        if (rate == r)
            return true;
    return false;
}

double AudioFrameSamples(int format, double rate)
{
    switch (format) {
    case FORMAT_MP3_CBR:
    case FORMAT_MP3_VBR:
        if (OneOf(rate, MP3_RATES))
            return MP3_FRAME;
        return OneOf(rate, MP3_LSF_RATES) ? MP3_LSF_FRAME : 0;
    case FORMAT_AC3:
    case FORMAT_EAC3:
        return OneOf(rate, AC3_RATES) ? AC3_FRAME : 0;
    case FORMAT_AAC:
        return rate >= AAC_MIN_RATE && rate <= AAC_MAX_RATE ? AAC_FRAME : 0;
    case FORMAT_OPUS:
        return rate == OPUS_RATE ? OPUS_FRAME_S * OPUS_RATE : 0;
    case FORMAT_FLAC:
        return rate > 0 && rate <= FLAC_MAX_RATE ? FLAC_FRAME : 0;
    }
    return 0;
}

bool ValidSampleRate(int format, double rate)
{
    return AudioFrameSamples(format, rate) != 0;
}

int Mp3Kbps(double rate, int index)
{
    if (index < 1 || index > MP3_BITRATE_INDICES)
        return 0;
    return MP3_KBPS[rate >= MPEG1_LOWEST_RATE ? 0 : 1][index - 1];
}

double Mp3FrameBytes(double rate, int kbps)
{
    double samples = rate >= MPEG1_LOWEST_RATE ? MP3_FRAME : MP3_LSF_FRAME;
    return floor(samples / 8 * kbps * 1000 / rate);
}

double Mp3TagFrameBytes(int format, double rate, double meanFrameBytes)
{
    if (format != FORMAT_MP3_VBR)
        return meanFrameBytes;
    for (int i = 1; i <= MP3_BITRATE_INDICES; ++i) {
        double bytes = Mp3FrameBytes(rate, Mp3Kbps(rate, i));
        if (bytes >= XING_FRAME_MIN_BYTES)
            return bytes;
    }
    return meanFrameBytes;
}
