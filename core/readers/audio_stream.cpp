#include "core/readers/audio_stream.h"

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
    bool failed;              // the reader failed
    unsigned long long failedAt;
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
        if (b->filled < 0 && !b->failed) {
            b->failed = true;
            b->failedAt = offset;
        }
        if (b->filled <= 0) {
            // Shorter than it was: the file ends here.
            b->filled = 0;
            b->size = offset;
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

static AudioStreamInfo Refused(int refusal, unsigned long long at)
{
    AudioStreamInfo info = {};
    info.format = -1;
    info.refusal = refusal;
    info.at = at;
    return info;
}

static void AddDamage(AudioStreamInfo *info, int kind, unsigned long long at,
                      unsigned long long bytes)
{
    if (info->damageCount < AUDIO_DAMAGE_KEPT)
        info->damage[info->damageCount] = {kind, at, bytes};
    info->damageCount += 1;
    info->damageBytes += bytes;
}

// Frames of one format, as they are found.
struct FrameCount {
    double frames, bytes, samples, sampledFrames, headerBytes, sampleRate;
    unsigned long long rateChangedAt; // 0: the rate never changes
};

static void AddFrame(FrameCount *c, unsigned long long at, double bytes, double samples,
                     double sampleRate, double headerBytes)
{
    if (c->sampledFrames > 0 && sampleRate != c->sampleRate && c->rateChangedAt == 0)
        c->rateChangedAt = at;
    c->sampleRate = sampleRate;
    c->frames += 1;
    c->sampledFrames += 1;
    c->bytes += bytes;
    c->samples += samples;
    c->headerBytes += headerBytes;
}

// The count as the stream's info, with the damage found on the way.
static AudioStreamInfo Info(int format, const FrameCount &c, AudioStreamInfo info,
                            int noFrames, unsigned long long noFramesAt)
{
    if (c.sampledFrames == 0)
        return Refused(noFrames, noFramesAt);
    if (c.rateChangedAt > 0)
        return Refused(AUDIO_RATE_CHANGES, c.rateChangedAt);
    info.format = format;
    info.refusal = AUDIO_TAKEN;
    info.sampleRate = c.sampleRate;
    info.frameSamples = c.samples / c.sampledFrames;
    info.frames = c.frames;
    info.frameBytes = c.bytes;
    info.adtsBytes = c.headerBytes;
    return info;
}

// A frame header of ADTS, AC3, E-AC3 or MP3.
struct FrameHeader {
    int format;
    unsigned long long length; // the whole frame
    double samples, rate;
    double headerBytes;        // ADTS's, which Matroska and MP4 drop
    bool dependent;            // an E-AC3 dependent substream: part of the frame before
    int kbps;                  // MP3's bit rate, which changes in VBR streams
};

typedef bool (*ParseHeader)(Bytes *b, unsigned long long p, FrameHeader *h);

// ADTS: a 7-byte header (9 with its CRC) before each frame of 1024 samples
// per raw data block.
static const double ADTS_RATES[13] = {96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                      22050, 16000, 12000, 11025, 8000,  7350};

static bool ParseAdts(Bytes *b, unsigned long long p, FrameHeader *out)
{
    unsigned char h[7];
    if (At(b, p) != 0xFF || !Get(b, p, h, 7) || (h[1] & 0xF6) != 0xF0)
        return false;
    unsigned rateIndex = (h[2] >> 2) & 0xFu;
    unsigned length = ((h[3] & 3u) << 11) | ((unsigned)h[4] << 3) | ((unsigned)h[5] >> 5);
    unsigned header = (h[1] & 1) ? 7 : 9;
    if (rateIndex >= 13 || length <= header)
        return false;
    *out = {FORMAT_AAC, length, 1024.0 * ((h[6] & 3u) + 1), ADTS_RATES[rateIndex], (double)header,
            false, 0};
    return true;
}

// AC3 (bsid up to 8) and E-AC3 (bsid 11 to 16), both from the sync word 0x0B77.
static const double AC3_RATES[3] = {48000, 44100, 32000};
// Frame sizes in 16-bit words at 32 kHz by frmsizecod / 2; at 48 kHz they are
// the kbps x 2, at 44.1 kHz scaled by 48/44.1 with a word of padding.
static const unsigned AC3_KBPS[19] = {32,  40,  48,  56,  64,  80,  96,  112, 128, 160,
                                      192, 224, 256, 320, 384, 448, 512, 576, 640};
// ffmpeg reads this much of a frame before it takes it as one.
static const int AC3_HEADER_BYTES = 7;

static bool ParseAc3(Bytes *b, unsigned long long p, FrameHeader *out)
{
    unsigned char h[AC3_HEADER_BYTES];
    if (At(b, p) != 0x0B || !Get(b, p, h, AC3_HEADER_BYTES) || h[1] != 0x77)
        return false;
    unsigned bsid = h[5] >> 3;
    unsigned fscod = h[4] >> 6;
    if (bsid <= 8) {
        unsigned code = h[4] & 0x3Fu;
        if (fscod == 3 || code >= 38)
            return false;
        unsigned kbps = AC3_KBPS[code / 2];
        unsigned words = fscod == 0   ? kbps * 2
                         : fscod == 2 ? kbps * 3
                                      : kbps * 320 / 147 + (code & 1);
        *out = {FORMAT_AC3, words * 2ull, 1536, AC3_RATES[fscod], 0, false, 0};
        return true;
    }
    if (bsid < 11 || bsid > 16)
        return false;
    unsigned frameType = h[2] >> 6;
    if (frameType == 3)
        return false;
    unsigned long long bytes = ((((h[2] & 7u) << 8) | h[3]) + 1ull) * 2;
    double rate, samples;
    if (fscod == 3) {
        unsigned fscod2 = (h[4] >> 4) & 3u;
        if (fscod2 == 3)
            return false;
        rate = AC3_RATES[fscod2] / 2;
        samples = 1536;
    } else {
        static const double BLOCKS[4] = {1, 2, 3, 6};
        rate = AC3_RATES[fscod];
        samples = 256.0 * BLOCKS[(h[4] >> 4) & 3u];
    }
    if (bytes < (unsigned long long)AC3_HEADER_BYTES)
        return false;
    *out = {FORMAT_EAC3, bytes, samples, rate, 0, frameType == 1, 0};
    return true;
}

// MP3: MPEG-1 or MPEG-2 layer III frames between the tags. An ID3v2 tag may lead, an APE tag
// and an ID3v1 tag may end the file; the first frame may be a Xing, Info or
// VBRI frame, which holds no audio.
static const double MP3_RATES[4][3] = {{11025, 12000, 8000}, {0, 0, 0}, {22050, 24000, 16000},
                                       {44100, 48000, 32000}};

static bool ParseMp3(Bytes *b, unsigned long long p, FrameHeader *out)
{
    unsigned char h[4];
    if (At(b, p) != 0xFF || !Get(b, p, h, 4) || (h[1] & 0xE0) != 0xE0)
        return false;
    unsigned version = (h[1] >> 3) & 3u, layer = (h[1] >> 1) & 3u;
    unsigned rateIndex = h[2] >> 4, srIndex = (h[2] >> 2) & 3u;
    if (version == 1 || layer != 1 || rateIndex == 0 || rateIndex == 15 || srIndex == 3)
        return false;
    double rate = MP3_RATES[version][srIndex];
    double samples = AudioFrameSamples(FORMAT_MP3_CBR, rate);
    if (samples == 0)
        return false; // MPEG-2.5, which no container model takes
    int kbps = Mp3Kbps(rate, (int)rateIndex);
    unsigned long long length =
        (unsigned long long)Mp3FrameBytes(rate, kbps) + ((h[2] >> 1) & 1u);
    *out = {FORMAT_MP3_CBR, length, samples, rate, 0, false, kbps};
    return true;
}

static unsigned long long Id3v2End(Bytes *b)
{
    unsigned char h[10];
    if (!Get(b, 0, h, 10) || memcmp(h, "ID3", 3) != 0)
        return 0;
    unsigned long long size = ((h[6] & 0x7Full) << 21) | ((h[7] & 0x7Full) << 14) |
                              ((h[8] & 0x7Full) << 7) | (h[9] & 0x7Full);
    bool footer = (h[5] & 0x10) != 0;
    unsigned long long end = 10 + size + (footer ? 10 : 0);
    return end < b->size ? end : b->size;
}

// Where MP3 audio ends: before a trailing ID3v1 tag and an APE tag.
static unsigned long long Mp3End(Bytes *b, unsigned long long end)
{
    unsigned char tag[32];
    if (end >= 128 && Get(b, end - 128, tag, 3) && memcmp(tag, "TAG", 3) == 0)
        end -= 128;
    if (end >= 32 && Get(b, end - 32, tag, 32) && memcmp(tag, "APETAGEX", 8) == 0) {
        unsigned long long size = tag[12] | ((unsigned long long)tag[13] << 8) |
                                  ((unsigned long long)tag[14] << 16) |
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

// How ffmpeg's demuxer and parser of a format of frame headers pass on what
// is not a frame, as seen on stream copies of damaged files into avi, mkv
// and mp4 (ffmpeg 5.1):
// - AC3 and E-AC3: a packet ends where the next header is found, so bytes
//   after a frame that start none are part of that frame's packet, and
//   bytes before the first frame a packet of their own (which MP4 drops).
// - MP3: the same between frames; bytes before the first frame are dropped,
//   bytes after the last one (a frame cut short of its header too) are one
//   more packet.
// - ADTS: the demuxer reads frame by frame and drops what is no frame; a
//   frame cut off by the end of the file is a packet of the bytes there, a
//   header cut off nothing.
// In all, a frame whose header is whole but whose end is past the end of the
// file is a packet of the bytes there.
struct Framing {
    ParseHeader parse;
    bool keepsLeading; // bytes before the first frame: a packet
    bool keepsSkipped; // bytes between frames: part of the packet before
    bool ownTail;      // bytes after the last frame: a packet
};

static const Framing AC3_FRAMING = {ParseAc3, true, true, false};
static const Framing MP3_FRAMING = {ParseMp3, false, true, true};
static const Framing ADTS_FRAMING = {ParseAdts, false, false, false};

// The next offset from p before end where a frame starts, or end. After
// damage a header counts only where another of its format follows it or it
// ends the audio, as the first frame: a sync word inside the damaged bytes
// would otherwise pass for a frame, of another rate or size.
static unsigned long long NextHeader(Bytes *b, const Framing &f, unsigned long long p,
                                     unsigned long long end, FrameHeader *h)
{
    for (; p < end; ++p) {
        FrameHeader next;
        if (f.parse(b, p, h) && (h->length == end - p || (h->length < end - p &&
                                                           f.parse(b, p + h->length, &next) &&
                                                           next.format == h->format)))
            return p;
    }
    return end;
}

static AudioStreamInfo ReadFrames(Bytes *b, const Framing &f, unsigned long long start,
                                  unsigned long long first, unsigned long long end)
{
    AudioStreamInfo info = {};
    FrameCount c = {};
    FrameHeader h;
    unsigned long long p = first;
    bool found = f.parse(b, p, &h);
    if (first > start)
        AddDamage(&info, DAMAGE_SKIPPED, start, first - start);
    // ffmpeg's MP3 demuxer reads a leading Xing, Info or VBRI frame as no
    // packet; what follows it before a frame is dropped as before one.
    if (found && f.parse == ParseMp3 && HoldsTag(b, p, h.length < end - p ? h.length : end - p)) {
        p = h.length < end - p ? p + h.length : end;
        if (p < end && !f.parse(b, p, &h)) {
            unsigned long long next = NextHeader(b, f, p + 1, end, &h);
            AddDamage(&info, DAMAGE_SKIPPED, p, next - p);
            p = next;
        }
        found = p < end;
    } else if (first > start && f.keepsLeading) {
        c.frames += 1;
        c.bytes += (double)(first - start);
        info.leadingBytes = (double)(first - start);
    }
    int format = -1, kbps = -1;
    bool variable = false;
    while (found && p < end) {
        if (format >= 0 && h.format != format)
            return Refused(AUDIO_FORMAT_CHANGES, p);
        format = h.format;
        unsigned long long length = h.length;
        if (length > end - p) {
            AddDamage(&info, DAMAGE_CUT_OFF, p, end - p);
            length = end - p;
        }
        if (h.dependent) {
            c.bytes += (double)length;
        } else {
            if (kbps >= 0 && h.kbps != kbps)
                variable = true;
            kbps = h.kbps;
            double header = h.headerBytes < (double)length ? h.headerBytes : (double)length;
            AddFrame(&c, p, (double)length, h.samples, h.rate, header);
        }
        p += length;
        if (p >= end || f.parse(b, p, &h))
            continue;
        unsigned long long next = NextHeader(b, f, p + 1, end, &h);
        found = next < end;
        AddDamage(&info, DAMAGE_SKIPPED, p, next - p);
        if (!found && f.ownTail) {
            c.frames += 1;
            c.bytes += (double)(next - p);
        } else if (f.keepsSkipped) {
            c.bytes += (double)(next - p);
        }
        p = next;
    }
    if (format == FORMAT_MP3_CBR && variable)
        format = FORMAT_MP3_VBR;
    return Info(format, c, info, AUDIO_NO_FRAME, start);
}

// The first frame of any of these formats in the first AUDIO_SEARCH_BYTES:
// a header followed by another of its format or by the end of the audio
// (the check ffmpeg's probes make, so that junk is not read as a frame).
// A frame that the end cuts off counts so only at the audio's start, as a
// file of that one frame: a sync word near the end of any file would pass.
static AudioStreamInfo ReadFrameHeaders(Bytes *b)
{
    static const Framing *const FRAMINGS[3] = {&AC3_FRAMING, &ADTS_FRAMING, &MP3_FRAMING};
    unsigned long long start = Id3v2End(b), mp3End = Mp3End(b, b->size);
    for (unsigned long long p = start; p < b->size && p - start < AUDIO_SEARCH_BYTES; ++p) {
        for (const Framing *f : FRAMINGS) {
            unsigned long long end = f == &MP3_FRAMING ? mp3End : b->size;
            FrameHeader h, next;
            if (p >= end || !f->parse(b, p, &h))
                continue;
            bool reachesEnd = h.length == end - p || (h.length > end - p && p == start);
            if (reachesEnd || (f->parse(b, p + h.length, &next) && next.format == h.format))
                return ReadFrames(b, *f, start, p, end);
        }
    }
    if (b->failed)
        return Refused(AUDIO_READ_FAILED, b->failedAt);
    return Refused(AUDIO_NO_FRAME, start);
}

// FLAC: "fLaC", metadata blocks, then frames, each with a header that its
// CRC-8 checks and a CRC-16 over the whole frame at its end. STREAMINFO's
// count of samples is 0 when the encoder wrote to a pipe, and a stream copy
// keeps the first file's: the frames are counted as ffmpeg's parser finds
// them. Between two headers all is the first frame's packet, and bytes
// before the first frame are a packet of their own.
static unsigned Crc8(const unsigned char *data, int count)
{
    unsigned crc = 0;
    for (int i = 0; i < count; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80) ? ((crc << 1) ^ 0x07) & 0xFF : (crc << 1) & 0xFF;
    }
    return crc;
}

static unsigned Crc16Step(unsigned crc, unsigned byte)
{
    crc ^= byte << 8;
    for (int bit = 0; bit < 8; ++bit)
        crc = (crc & 0x8000) ? ((crc << 1) ^ 0x8005) & 0xFFFF : (crc << 1) & 0xFFFF;
    return crc;
}

struct FlacFrame {
    unsigned long long number; // frame number, or first sample with variable blocks
    bool variable;
    double blockSize, rate;    // rate 0: STREAMINFO's
};

static const double FLAC_RATES[12] = {0,    88200, 176400, 192000, 8000,  16000,
                                      22050, 24000, 32000,  44100,  48000, 96000};

static bool ParseFlacFrame(Bytes *b, unsigned long long p, FlacFrame *out)
{
    unsigned char h[16];
    if (At(b, p) != 0xFF || !Get(b, p, h, 4) || (h[1] & 0xFE) != 0xF8)
        return false;
    unsigned sizeCode = h[2] >> 4, rateCode = h[2] & 0xFu;
    unsigned channels = h[3] >> 4, depth = (h[3] >> 1) & 7u;
    if (sizeCode == 0 || rateCode == 15 || channels >= 11 || depth == 3 || (h[3] & 1))
        return false;
    // The frame or sample number, coded as UTF-8 codes up to 36 bits.
    int n = 4;
    if (!Get(b, p + 4, h + 4, 1))
        return false;
    unsigned lead = h[4];
    int extra = lead < 0x80 ? 0 : lead >= 0xC0 && lead < 0xE0 ? 1 : lead >= 0xE0 && lead < 0xF0 ? 2
              : lead >= 0xF0 && lead < 0xF8 ? 3 : lead >= 0xF8 && lead < 0xFC ? 4
              : lead >= 0xFC && lead < 0xFE ? 5 : lead == 0xFE ? 6 : -1;
    if (extra < 0 || !Get(b, p + 5, h + 5, extra))
        return false;
    unsigned long long number = extra == 0 ? lead : lead & (0x3Fu >> extra);
    for (int i = 0; i < extra; ++i) {
        if ((h[5 + i] & 0xC0) != 0x80)
            return false;
        number = (number << 6) | (h[5 + i] & 0x3Fu);
    }
    n = 5 + extra;
    int sizeBytes = sizeCode == 6 ? 1 : sizeCode == 7 ? 2 : 0;
    int rateBytes = rateCode == 12 ? 1 : rateCode == 13 || rateCode == 14 ? 2 : 0;
    if (!Get(b, p + n, h + n, sizeBytes + rateBytes + 1))
        return false;
    double blockSize = sizeCode == 1   ? 192
                       : sizeCode <= 5 ? 576.0 * (1u << (sizeCode - 2))
                       : sizeCode == 6 ? h[n] + 1.0
                       : sizeCode == 7 ? (((unsigned)h[n] << 8) | h[n + 1]) + 1.0
                                       : 256.0 * (1u << (sizeCode - 8));
    n += sizeBytes;
    double rate = rateCode < 12   ? FLAC_RATES[rateCode]
                  : rateCode == 12 ? h[n] * 1000.0
                  : rateCode == 13 ? (double)(((unsigned)h[n] << 8) | h[n + 1])
                                   : (((unsigned)h[n] << 8) | h[n + 1]) * 10.0;
    n += rateBytes;
    if (Crc8(h, n) != h[n])
        return false;
    *out = {number, (h[1] & 1) != 0, blockSize, rate};
    return true;
}

// Whether a header found after the frame `last` (which is damaged: its
// CRC-16 fails up to there) is the next frame's: its number follows within
// 256 frames, or starts again at 0 as a stream copy of a loop restarts it.
static bool Follows(const FlacFrame &last, const FlacFrame &next)
{
    if (next.number == 0)
        return true;
    double step = last.variable ? last.blockSize : 1;
    return next.number > last.number && (double)(next.number - last.number) <= 256 * step;
}

static AudioStreamInfo ReadFlac(Bytes *b)
{
    unsigned long long p = 4;
    unsigned char s[34];
    double rate = 0;
    bool first = true;
    for (bool last = false; !last;) {
        unsigned char h[4];
        if (!Get(b, p, h, 4)) {
            if (b->failed)
                return Refused(AUDIO_READ_FAILED, b->failedAt);
            // The metadata runs past the end of the file.
            return first ? Refused(AUDIO_NO_STREAMINFO, p) : Refused(AUDIO_NO_FLAC_FRAME, b->size);
        }
        last = (h[0] & 0x80) != 0;
        unsigned long long length = ((unsigned long long)h[1] << 16) | ((unsigned)h[2] << 8) | h[3];
        if (first) {
            if ((h[0] & 0x7F) != 0 || length < 34 || !Get(b, p + 4, s, 34))
                return Refused(AUDIO_NO_STREAMINFO, p);
            rate = (double)(((unsigned)s[10] << 12) | ((unsigned)s[11] << 4) | ((unsigned)s[12] >> 4));
            if (rate <= 0)
                return Refused(AUDIO_NO_STREAMINFO, p);
        }
        first = false;
        p += 4 + length;
    }
    unsigned long long metadataEnd = p < b->size ? p : b->size;
    p = metadataEnd;
    FlacFrame frame, next;
    while (p < b->size && p - metadataEnd < AUDIO_SEARCH_BYTES && !ParseFlacFrame(b, p, &frame))
        ++p;
    if (p >= b->size || p - metadataEnd >= AUDIO_SEARCH_BYTES)
        return Refused(b->failed ? AUDIO_READ_FAILED : AUDIO_NO_FLAC_FRAME,
                       b->failed ? b->failedAt : metadataEnd);
    AudioStreamInfo info = {};
    FrameCount c = {};
    if (p > metadataEnd) {
        AddDamage(&info, DAMAGE_SKIPPED, metadataEnd, p - metadataEnd);
        c.frames = 1;
        c.bytes = (double)(p - metadataEnd);
        info.leadingBytes = c.bytes;
    }
    while (p < b->size) {
        // The frame ends where a header follows that its CRC-16 accepts, or
        // failing that one whose number follows.
        unsigned long long q = p, end = b->size;
        unsigned crc = 0;
        bool clean = false;
        for (; q < b->size; ++q) {
            if (q > p + 4 && At(b, q) == 0xFF && ParseFlacFrame(b, q, &next) &&
                (crc == 0 || Follows(frame, next))) {
                clean = crc == 0;
                break;
            }
            int byte = At(b, q);
            if (byte < 0)
                break;
            crc = Crc16Step(crc, (unsigned)byte);
        }
        end = q < b->size ? q : b->size;
        if (!clean && !(end == b->size && crc == 0))
            AddDamage(&info, DAMAGE_CHECKSUM, p, end - p);
        AddFrame(&c, p, (double)(end - p), frame.blockSize, frame.rate > 0 ? frame.rate : rate, 0);
        p = end;
        frame = next;
    }
    if (b->failed)
        return Refused(AUDIO_READ_FAILED, b->failedAt);
    return Info(FORMAT_FLAC, c, info, AUDIO_NO_FLAC_FRAME, metadataEnd);
}

// Ogg Opus: pages of packets; the first two packets are the OpusHead and
// OpusTags headers. Each audio packet's TOC byte gives its duration. As
// ffmpeg's demuxer reads them: a page that fails its CRC-32 is skipped, and
// what follows searched for the next page; a packet of no bytes is none.
static double OpusPacketSamples(Bytes *b, unsigned long long p, unsigned long long length)
{
    unsigned char toc[2] = {};
    if (length == 0 || !Get(b, p, toc, length >= 2 ? 2 : 1))
        return 0;
    unsigned config = toc[0] >> 3;
    // 2.5, 5, 10, 20, 40 and 60 ms frames, in 48 kHz samples.
    static const double SILK[4] = {480, 960, 1920, 2880};
    static const double HYBRID[2] = {480, 960};
    static const double CELT[4] = {120, 240, 480, 960};
    double frame = config < 12 ? SILK[config % 4] : config < 16 ? HYBRID[config % 2] : CELT[config % 4];
    unsigned code = toc[0] & 3u;
    double count = code == 0 ? 1 : code < 3 ? 2 : (toc[1] & 0x3Fu);
    return frame * count;
}

// Ogg's CRC-32 (polynomial 0x04C11DB7, unreflected) a byte at a time: a
// hostile file can hold a capture pattern every few bytes, each claiming a
// page of up to 65 KB whose checksum must be worked out.
struct OggCrcTable {
    unsigned long entry[256];
};

static constexpr OggCrcTable MakeOggCrcTable()
{
    OggCrcTable t = {};
    for (unsigned long i = 0; i < 256; ++i) {
        unsigned long crc = i << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80000000ul) ? ((crc << 1) ^ 0x04C11DB7ul) & 0xFFFFFFFFul
                                       : (crc << 1) & 0xFFFFFFFFul;
        t.entry[i] = crc;
    }
    return t;
}

static constexpr OggCrcTable OGG_CRC = MakeOggCrcTable();

// The page at p, when whole and its checksum holds: its length.
static unsigned long long OggPage(Bytes *b, unsigned long long p, unsigned char *h,
                                  unsigned char *table)
{
    if (!Get(b, p, h, 27) || memcmp(h, "OggS", 4) != 0 || h[4] != 0 ||
        !Get(b, p + 27, table, h[26]))
        return 0;
    unsigned long long length = 27 + (unsigned long long)h[26];
    for (int i = 0; i < h[26]; ++i)
        length += table[i];
    if (length > b->size - p)
        return 0; // cut off by the end
    unsigned long crc = 0;
    for (unsigned long long i = 0; i < length; ++i) {
        int byte = i >= 22 && i < 26 ? 0 : At(b, p + i);
        if (byte < 0)
            return 0;
        crc = ((crc << 8) & 0xFFFFFFFFul) ^ OGG_CRC.entry[((crc >> 24) ^ (unsigned)byte) & 0xFF];
    }
    unsigned long stored = h[22] | ((unsigned long)h[23] << 8) | ((unsigned long)h[24] << 16) |
                           ((unsigned long)h[25] << 24);
    return crc == stored ? length : 0;
}

static AudioStreamInfo ReadOgg(Bytes *b)
{
    AudioStreamInfo info = {};
    FrameCount c = {};
    unsigned long long p = 0, packetStart = 0, packetLength = 0;
    unsigned long serial = 0;
    bool haveSerial = false, packetOpen = false;
    int packetIndex = 0;
    while (p < b->size) {
        unsigned char h[27], table[255];
        unsigned long long length = OggPage(b, p, h, table);
        if (length == 0) {
            // Junk, or a page cut off or damaged: on to the next capture pattern.
            unsigned long long next = p + 1;
            unsigned char magic[4];
            while (next < b->size && !(At(b, next) == 'O' && Get(b, next, magic, 4) &&
                                       memcmp(magic, "OggS", 4) == 0))
                ++next;
            AddDamage(&info, DAMAGE_SKIPPED, p, next - p);
            packetOpen = false;
            p = next;
            continue;
        }
        unsigned long pageSerial = h[14] | ((unsigned long)h[15] << 8) |
                                   ((unsigned long)h[16] << 16) | ((unsigned long)h[17] << 24);
        if (haveSerial && pageSerial != serial)
            return Refused(AUDIO_TWO_STREAMS, p);
        serial = pageSerial;
        haveSerial = true;
        unsigned long long data = p + 27 + h[26];
        // A packet continued from a page that was skipped has lost its start.
        bool dropping = (h[5] & 1) && !packetOpen;
        for (int i = 0; i < h[26]; ++i) {
            if (dropping) {
                data += table[i];
                dropping = table[i] == 255;
                continue;
            }
            if (!packetOpen) {
                packetStart = data;
                packetLength = 0;
                packetOpen = true;
            }
            packetLength += table[i];
            data += table[i];
            if (table[i] == 255)
                continue;
            packetOpen = false;
            if (packetIndex == 0) {
                unsigned char head[8];
                if (packetLength < 19 || !Get(b, packetStart, head, 8) ||
                    memcmp(head, "OpusHead", 8) != 0)
                    return Refused(AUDIO_NOT_OPUS, packetStart);
            } else if (packetIndex > 1) {
                if (packetLength == 0)
                    continue;
                // A packet that spans pages is contiguous only within one:
                // its TOC byte is at its start all the same.
                AddFrame(&c, packetStart, (double)packetLength,
                         OpusPacketSamples(b, packetStart, packetLength), 48000, 0);
            }
            ++packetIndex;
        }
        p += length;
    }
    if (b->failed)
        return Refused(AUDIO_READ_FAILED, b->failedAt);
    if (packetIndex == 0)
        return Refused(AUDIO_NOT_OPUS, 0);
    return Info(FORMAT_OPUS, c, info, AUDIO_NO_AUDIO_PACKET, p);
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
    b->failed = false;
    b->failedAt = 0;
    unsigned char magic[4];
    AudioStreamInfo info;
    if (!Get(b, 0, magic, 4))
        info = Refused(AUDIO_NO_FRAME, 0);
    else if (memcmp(magic, "fLaC", 4) == 0)
        info = ReadFlac(b);
    else if (memcmp(magic, "OggS", 4) == 0)
        info = ReadOgg(b);
    else
        info = ReadFrameHeaders(b);
    if (b->failed && info.refusal != AUDIO_READ_FAILED)
        return Refused(AUDIO_READ_FAILED, b->failedAt);
    return info;
}
