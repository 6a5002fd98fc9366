#include "core/audio_stream.h"

#include <string.h>

#include "core/audio_formats.h"
#include "core/calculation.h"

// A window onto the file, read through the caller's reader.
struct Bytes {
    ReadBytes read;
    void *context;
    unsigned long long size;
    unsigned long long start; // of the buffer
    long filled;
    unsigned char buffer[16384];
};

// The byte at offset, or -1 past the end.
static int At(Bytes *b, unsigned long long offset)
{
    if (offset >= b->size)
        return -1;
    if (offset < b->start || offset >= b->start + (unsigned long long)b->filled) {
        b->start = offset;
        b->filled = b->read(b->context, offset, b->buffer, (long)sizeof b->buffer);
        if (b->filled <= 0) {
            b->filled = 0;
            return -1;
        }
    }
    return b->buffer[offset - b->start];
}

// count bytes at offset into out; false past the end.
static bool Get(Bytes *b, unsigned long long offset, unsigned char *out, int count)
{
    for (int i = 0; i < count; ++i) {
        int c = At(b, offset + i);
        if (c < 0)
            return false;
        out[i] = (unsigned char)c;
    }
    return true;
}

static AudioStreamInfo NotAStream()
{
    AudioStreamInfo info = {};
    info.format = -1;
    return info;
}

// Frames of one format, read one after another to the end of the file.
struct FrameCount {
    double frames, bytes, samples, headerBytes, sampleRate;
    bool rateChanged;
};

static void AddFrame(FrameCount *c, double bytes, double samples, double sampleRate,
                     double headerBytes)
{
    if (c->frames > 0 && sampleRate != c->sampleRate)
        c->rateChanged = true;
    c->sampleRate = sampleRate;
    c->frames += 1;
    c->bytes += bytes;
    c->samples += samples;
    c->headerBytes += headerBytes;
}

static AudioStreamInfo Info(int format, const FrameCount &c)
{
    if (c.frames == 0 || c.rateChanged)
        return NotAStream();
    AudioStreamInfo info;
    info.format = format;
    info.sampleRate = c.sampleRate;
    info.frameSamples = c.samples / c.frames;
    info.frames = c.frames;
    info.frameBytes = c.bytes;
    info.adtsBytes = c.headerBytes;
    return info;
}

// ADTS: a 7-byte header (9 with its CRC) before each frame of 1024 samples
// per raw data block.
static const double ADTS_RATES[13] = {96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                      22050, 16000, 12000, 11025, 8000,  7350};

static AudioStreamInfo ReadAdts(Bytes *b)
{
    FrameCount c = {};
    unsigned long long p = 0;
    while (p < b->size) {
        unsigned char h[7];
        if (!Get(b, p, h, 7) || h[0] != 0xFF || (h[1] & 0xF6) != 0xF0)
            return NotAStream();
        int rateIndex = (h[2] >> 2) & 0xF;
        unsigned length = ((h[3] & 3u) << 11) | (h[4] << 3) | (h[5] >> 5);
        unsigned header = (h[1] & 1) ? 7 : 9;
        if (rateIndex >= 13 || length <= header)
            return NotAStream();
        AddFrame(&c, length, 1024.0 * ((h[6] & 3) + 1), ADTS_RATES[rateIndex], header);
        p += length;
    }
    return Info(FORMAT_AAC, c);
}

// AC3 (bsid up to 8) and E-AC3 (bsid 11 to 16), both from the sync word 0x0B77.
static const double AC3_RATES[3] = {48000, 44100, 32000};
// Frame sizes in 16-bit words at 32 kHz by frmsizecod / 2; at 48 kHz they are
// the kbps x 2, at 44.1 kHz scaled by 48/44.1 with a word of padding.
static const int AC3_KBPS[19] = {32,  40,  48,  56,  64,  80,  96,  112, 128, 160,
                                 192, 224, 256, 320, 384, 448, 512, 576, 640};

static AudioStreamInfo ReadAc3(Bytes *b)
{
    FrameCount c = {};
    int format = -1;
    unsigned long long p = 0;
    while (p < b->size) {
        unsigned char h[6];
        if (!Get(b, p, h, 6) || h[0] != 0x0B || h[1] != 0x77)
            return NotAStream();
        int bsid = h[5] >> 3;
        int thisFormat = bsid <= 8 ? FORMAT_AC3 : bsid >= 11 && bsid <= 16 ? FORMAT_EAC3 : -1;
        if (thisFormat < 0 || (format >= 0 && thisFormat != format))
            return NotAStream();
        format = thisFormat;
        double bytes, samples, rate;
        if (format == FORMAT_AC3) {
            int fscod = h[4] >> 6, code = h[4] & 0x3F;
            if (fscod == 3 || code >= 38)
                return NotAStream();
            int kbps = AC3_KBPS[code / 2];
            rate = AC3_RATES[fscod];
            int words = fscod == 0 ? kbps * 2 : fscod == 2 ? kbps * 3 : kbps * 320 / 147 + (code & 1);
            bytes = words * 2.0;
            samples = 1536;
        } else {
            int fscod = h[4] >> 6;
            bytes = ((((h[2] & 7) << 8) | h[3]) + 1) * 2.0;
            if (fscod == 3) {
                int fscod2 = (h[4] >> 4) & 3;
                if (fscod2 == 3)
                    return NotAStream();
                rate = AC3_RATES[fscod2] / 2;
                samples = 1536;
            } else {
                static const int BLOCKS[4] = {1, 2, 3, 6};
                rate = AC3_RATES[fscod];
                samples = 256.0 * BLOCKS[(h[4] >> 4) & 3];
            }
        }
        AddFrame(&c, bytes, samples, rate, 0);
        p += (unsigned long long)bytes;
    }
    return Info(format, c);
}

// MP3: MPEG-1 or MPEG-2 layer III frames between the tags. An ID3v2 tag may lead, an APE tag
// and an ID3v1 tag may end the file; the first frame may be a Xing, Info or
// VBRI frame, which holds no audio.
static const double MP3_RATES[4][3] = {{11025, 12000, 8000}, {0, 0, 0}, {22050, 24000, 16000},
                                       {44100, 48000, 32000}};

static unsigned long long Id3v2End(Bytes *b)
{
    unsigned char h[10];
    if (!Get(b, 0, h, 10) || memcmp(h, "ID3", 3) != 0)
        return 0;
    unsigned long long size = ((h[6] & 0x7Full) << 21) | ((h[7] & 0x7Full) << 14) |
                              ((h[8] & 0x7Full) << 7) | (h[9] & 0x7Full);
    bool footer = (h[5] & 0x10) != 0;
    return 10 + size + (footer ? 10 : 0);
}

// Where the audio ends: before a trailing ID3v1 tag and an APE tag.
static unsigned long long Mp3End(Bytes *b, unsigned long long end)
{
    unsigned char tag[32];
    if (end >= 128 && Get(b, end - 128, tag, 3) && memcmp(tag, "TAG", 3) == 0)
        end -= 128;
    if (end >= 32 && Get(b, end - 32, tag, 32) && memcmp(tag, "APETAGEX", 8) == 0) {
        unsigned long long size = tag[12] | (tag[13] << 8) | (tag[14] << 16) |
                                  ((unsigned long long)tag[15] << 24);
        bool header = (tag[23] & 0x80) != 0;
        unsigned long long all = size + (header ? 32 : 0);
        if (all <= end)
            end -= all;
    }
    return end;
}

static bool HoldsTag(Bytes *b, unsigned long long p, unsigned long long length)
{
    static const char *const TAGS[3] = {"Xing", "Info", "VBRI"};
    unsigned char window[4];
    for (unsigned long long i = 4; i + 4 <= length && i < 64; ++i) {
        if (!Get(b, p + i, window, 4))
            return false;
        for (const char *tag : TAGS)
            if (memcmp(window, tag, 4) == 0)
                return true;
    }
    return false;
}

static AudioStreamInfo ReadMp3(Bytes *b)
{
    FrameCount c = {};
    unsigned long long p = Id3v2End(b), end = Mp3End(b, b->size);
    int kbps = -1;
    bool variable = false, first = true;
    while (p < end) {
        unsigned char h[4];
        if (!Get(b, p, h, 4) || h[0] != 0xFF || (h[1] & 0xE0) != 0xE0)
            return NotAStream();
        int version = (h[1] >> 3) & 3, layer = (h[1] >> 1) & 3;
        int rateIndex = h[2] >> 4, srIndex = (h[2] >> 2) & 3;
        if (version == 1 || layer != 1 || rateIndex == 0 || rateIndex == 15 || srIndex == 3)
            return NotAStream();
        double rate = MP3_RATES[version][srIndex];
        int frameKbps = Mp3Kbps(rate, rateIndex);
        double samples = AudioFrameSamples(FORMAT_MP3_CBR, rate);
        if (samples == 0)
            return NotAStream(); // MPEG-2.5
        unsigned long long length =
            (unsigned long long)Mp3FrameBytes(rate, frameKbps) + ((h[2] >> 1) & 1);
        if (!(first && HoldsTag(b, p, length))) {
            if (kbps >= 0 && frameKbps != kbps)
                variable = true;
            kbps = frameKbps;
            AddFrame(&c, (double)length, samples, rate, 0);
        }
        first = false;
        p += length;
    }
    return Info(variable ? FORMAT_MP3_VBR : FORMAT_MP3_CBR, c);
}

// FLAC: "fLaC", metadata blocks, then frames. STREAMINFO gives the rate, the
// block size and the sample count; the frames are the rest of the file.
static AudioStreamInfo ReadFlac(Bytes *b)
{
    unsigned long long p = 4;
    unsigned char s[34];
    double rate = 0, blockSize = 0, samples = 0;
    for (bool last = false; !last;) {
        unsigned char h[4];
        if (!Get(b, p, h, 4))
            return NotAStream();
        last = (h[0] & 0x80) != 0;
        unsigned long long length = ((unsigned long long)h[1] << 16) | (h[2] << 8) | h[3];
        if ((h[0] & 0x7F) == 0) {
            if (length < 34 || !Get(b, p + 4, s, 34))
                return NotAStream();
            int minBlock = (s[0] << 8) | s[1], maxBlock = (s[2] << 8) | s[3];
            rate = (s[10] << 12) | (s[11] << 4) | (s[12] >> 4);
            samples = (double)(((unsigned long long)(s[13] & 0xF) << 32) |
                               ((unsigned long long)s[14] << 24) | (s[15] << 16) | (s[16] << 8) |
                               s[17]);
            if (minBlock != maxBlock)
                return NotAStream(); // the frames' own sizes would have to be read
            blockSize = maxBlock;
        }
        p += 4 + length;
    }
    if (rate <= 0 || blockSize <= 0 || samples <= 0 || p >= b->size)
        return NotAStream();
    FrameCount c = {};
    c.sampleRate = rate;
    c.frames = (double)(unsigned long long)((samples + blockSize - 1) / blockSize);
    c.samples = samples;
    c.bytes = (double)(b->size - p);
    AudioStreamInfo info = Info(FORMAT_FLAC, c);
    info.frameSamples = blockSize;
    return info;
}

// Ogg Opus: pages of packets; the first two packets are the OpusHead and
// OpusTags headers. Each audio packet's TOC byte gives its duration.
static double OpusPacketSamples(Bytes *b, unsigned long long p, unsigned long long length)
{
    unsigned char toc[2] = {};
    if (length == 0 || !Get(b, p, toc, length >= 2 ? 2 : 1))
        return 0;
    int config = toc[0] >> 3;
    // 2.5, 5, 10, 20, 40 and 60 ms frames, in 48 kHz samples.
    static const double SILK[4] = {480, 960, 1920, 2880};
    static const double HYBRID[2] = {480, 960};
    static const double CELT[4] = {120, 240, 480, 960};
    double frame = config < 12 ? SILK[config % 4] : config < 16 ? HYBRID[config % 2] : CELT[config % 4];
    int code = toc[0] & 3;
    double count = code == 0 ? 1 : code < 3 ? 2 : (toc[1] & 0x3F);
    return frame * count;
}

static AudioStreamInfo ReadOgg(Bytes *b)
{
    FrameCount c = {};
    unsigned long long p = 0, packetStart = 0, packetLength = 0;
    long serial = -1;
    int packetIndex = 0;
    bool packetOpen = false;
    while (p < b->size) {
        unsigned char h[27];
        if (!Get(b, p, h, 27) || memcmp(h, "OggS", 4) != 0)
            return NotAStream();
        long pageSerial = h[14] | (h[15] << 8) | (h[16] << 16) | ((long)h[17] << 24);
        if (serial >= 0 && pageSerial != serial)
            return NotAStream(); // one logical stream only
        serial = pageSerial;
        int segments = h[26];
        unsigned char table[255];
        if (!Get(b, p + 27, table, segments))
            return NotAStream();
        unsigned long long data = p + 27 + segments;
        for (int i = 0; i < segments; ++i) {
            if (!packetOpen) {
                packetStart = data;
                packetLength = 0;
                packetOpen = true;
            }
            packetLength += table[i];
            data += table[i];
            if (table[i] < 255) {
                packetOpen = false;
                if (packetIndex == 0) {
                    unsigned char head[8];
                    if (packetLength < 19 || !Get(b, packetStart, head, 8) ||
                        memcmp(head, "OpusHead", 8) != 0)
                        return NotAStream();
                } else if (packetIndex > 1) {
                    // A packet that spans pages is contiguous only within one:
                    // its TOC byte is at its start all the same.
                    AddFrame(&c, (double)packetLength, OpusPacketSamples(b, packetStart, packetLength),
                             48000, 0);
                }
                ++packetIndex;
            }
        }
        p = data;
    }
    return Info(FORMAT_OPUS, c);
}

AudioStreamInfo ReadAudioStream(ReadBytes read, void *context, unsigned long long fileBytes)
{
    Bytes window;
    Bytes *b = &window;
    b->read = read;
    b->context = context;
    b->size = fileBytes;
    b->start = 0;
    b->filled = 0;
    unsigned char magic[4];
    if (!Get(b, 0, magic, 4))
        return NotAStream();
    if (memcmp(magic, "fLaC", 4) == 0)
        return ReadFlac(b);
    if (memcmp(magic, "OggS", 4) == 0)
        return ReadOgg(b);
    if (magic[0] == 0x0B && magic[1] == 0x77)
        return ReadAc3(b);
    if (magic[0] == 0xFF && (magic[1] & 0xF6) == 0xF0)
        return ReadAdts(b);
    return ReadMp3(b);
}
