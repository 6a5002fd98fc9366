// ffmpeg's AVI muxer (ffmpeg 5.1), the video written with -r:v at its frame
// rate: one chunk per packet, an idx1 entry per chunk of the first RIFF, and
// OpenDML indexes once the file passes 1 GiB.
#include <math.h>

#include "core/containers/container_registry.h"
#include "core/containers/frame_parity.h"
#include "core/containers/stream_plan.h"
#include "core/containers/video_frame_sizes.h"

// The file's fixed part: RIFF header (12), hdrl list (12), avih (64), odml
// list with dmlh (268), INFO list with ISFT (34), the 1016-byte JUNK left for
// tag editing (1024), movi list header (12) and idx1 header (8).
static const double FILE_HEADER_BYTES = 12 + 12 + 64 + 268 + 34 + 1024 + 12 + 8;
// Each stream's strl list (12), strh (64), strf header (8) and the indx
// chunk reserved for the OpenDML super index (4128).
static const double STREAM_HEADER_BYTES = 12 + 64 + 8 + 4128;
// The video's strf: BITMAPINFOHEADER (40) and the codec header its encoder
// wrote, as the source holds it; and its vprp chunk (76).
static const double VIDEO_HEADER_BYTES = 40 + 76;
// The codec header by video format: x264's parameter sets (46); libx265's
// hvcC (2412), its parameter sets and an SEI with x265's settings text
// (2.4 KB, within 10 bytes on libx265 3.5's encodes from ultrafast to slow,
// by rate and by CRF); libvpx-vp9 writes none; libsvtav1's av1C and
// sequence header (18).
static const double VIDEO_CODEC_HEADER_BYTES[] = {46, 2412, 0, 18};
static_assert(RowCount(VIDEO_CODEC_HEADER_BYTES) == VIDEO_FORMAT_COUNT, "a row per video format");
// An audio strf by format: MPEGLAYER3WAVEFORMAT (30), WAVEFORMATEX (18) for
// AC3, with AAC's decoder configuration (24), WAVEFORMATEXTENSIBLE for E-AC3
// (40), with FLAC's STREAMINFO (52). Opus has no AVI tag.
static const double AUDIO_FORMAT_BYTES[] = {30, 30, 18, 24, 40, 0, 52};
static_assert(RowCount(AUDIO_FORMAT_BYTES) == CONTAINER_FORMAT_COUNT, "a row per format");
// Any other copied codec: a WAVEFORMATEX and its codec header after it.
static const double WAVEFORMATEX_BYTES = 18;
static const double CHUNK_HEADER_BYTES = 8;  // fourcc and size
static const double IDX1_ENTRY_BYTES = 16;   // fourcc, flags, offset, size
static const double IX_ENTRY_BYTES = 8;      // offset and size in a standard index
static const double IX_HEADER_BYTES = 32;    // an ix## chunk's header, per stream and RIFF
static const double AVIX_HEADER_BYTES = 24;  // RIFF AVIX and its movi list
static const double RIFF_LIMIT_BYTES = 1073741824.0; // a RIFF is closed once past 1 GiB
static const double VIDEO_ODD_SHARE = 0.5; // video frames of odd size, padded

// ffmpeg's raw demuxers time each frame in whole ticks of 90 kHz.
static const double RAW_TICKS_PER_SECOND = 90000;
static const double AC3_WORD_BYTES = 2;

// Packets of formats ffmpeg gives no frame duration in AVI: its time base is
// then one byte (E-AC3) or one sample (FLAC), and it writes an empty chunk
// for every tick no packet starts on. E-AC3's byte is that of the first
// frame's bit rate (at 44.1 kHz the shorter of its two sizes), over the
// frames as a raw E-AC3 source times them: 1536 samples are 3134.69 ticks
// of 90 kHz at 44.1 kHz, 3134 as the demuxer counts them.
static double AudioChunks(const StreamPlan &p, const AudioPlan &a, double delaySeconds)
{
    if (a.format == FORMAT_EAC3 && a.frameSeconds > 0 && a.sampleRate > 0) {
        double samples = round(a.frameSeconds * a.sampleRate);
        double frameTicks = floor(samples * RAW_TICKS_PER_SECOND / a.sampleRate);
        double seconds = a.frames * frameTicks / RAW_TICKS_PER_SECOND + delaySeconds;
        double firstFrameBytes = floor(a.frameBytes / AC3_WORD_BYTES) * AC3_WORD_BYTES;
        return seconds * firstFrameBytes / a.frameSeconds;
    }
    if (a.format == FORMAT_FLAC)
        return (p.T + delaySeconds) * a.sampleRate;
    double empty = a.frameSeconds > 0 ? round(delaySeconds / a.frameSeconds) : 0;
    return a.frames + empty;
}

// A stream's strl list around its strf of this many bytes.
static double Strl(double strfBytes) { return STREAM_HEADER_BYTES + strfBytes; }

// The first RIFF's idx1: an entry for each of its chunks.
static double Idx1(double chunks, double firstRiffShare)
{
    return chunks * firstRiffShare * IDX1_ENTRY_BYTES;
}

// The OpenDML standard indexes: an ix## chunk per stream and RIFF, an entry
// per chunk.
static double Ix(double riffs, double streams, double chunks)
{
    return riffs * streams * IX_HEADER_BYTES + chunks * IX_ENTRY_BYTES;
}

// The headers of the RIFF AVIX lists after the first RIFF.
static double Avix(double riffs) { return (riffs - 1) * AVIX_HEADER_BYTES; }

static OverheadParts AviParts(const Inputs &in, double videoKbps, double fileKb)
{
    StreamPlan p = PlanStreams(in, videoKbps, fileKb);
    // With B-frames the video starts decoding early: ffmpeg shifts every
    // stream by that, and the audio stream fills the gap with empty chunks.
    double delay = p.fps > 0 ? p.delayFrames / p.fps : 0;
    double codecHeader =
        p.video >= 0 && p.video < VIDEO_FORMAT_COUNT ? VIDEO_CODEC_HEADER_BYTES[p.video] : NAN;
    double headers = FILE_HEADER_BYTES + Strl(VIDEO_HEADER_BYTES + codecHeader);
    // The packets that show a hidden picture are 3 bytes: padded.
    double shown = VideoShownFramePackets(p);
    double chunks = p.N, padding = (p.N - shown) * VIDEO_ODD_SHARE + shown, payload = p.videoBytes;
    // Each stream's chunks and pad bytes per track, the video's first.
    double streamChunks[MAX_STREAM_SHARES] = {chunks}, streamPadding[MAX_STREAM_SHARES] = {padding};
    for (int i = 0; i < p.streams; ++i) {
        const AudioPlan &a = p.stream[i];
        if (a.tracks <= 0 || a.kind == STREAM_ATTACHMENT)
            continue;
        double format = a.format >= 0 && a.format < CONTAINER_FORMAT_COUNT
                            ? AUDIO_FORMAT_BYTES[a.format]
                        : a.copiedCodec ? WAVEFORMATEX_BYTES + a.codecHeaderBytes : NAN;
        headers += a.tracks * Strl(format);
        streamChunks[1 + i] = AudioChunks(p, a, delay);
        streamPadding[1 + i] = a.frames * OddFrameFraction(a);
        chunks += a.tracks * streamChunks[1 + i];
        padding += a.tracks * streamPadding[1 + i];
        payload += a.tracks * a.bytes;
    }
    double movi = headers + payload + padding + chunks * CHUNK_HEADER_BYTES;
    double riffs = fmax(1.0, ceil(movi / RIFF_LIMIT_BYTES));
    double firstRiff = riffs > 1 ? RIFF_LIMIT_BYTES / movi : 1;

    OverheadParts parts = NoParts();
    for (int i = 0; i < 1 + p.streams; ++i) {
        bool track = i == 0 || (p.stream[i - 1].tracks > 0 && p.stream[i - 1].kind != STREAM_ATTACHMENT);
        if (track)
            AddStreamShare(&parts, i, streamChunks[i] * CHUNK_HEADER_BYTES + streamPadding[i] +
                                          Idx1(streamChunks[i], firstRiff) +
                                          (riffs > 1 ? Ix(riffs, 1, streamChunks[i]) : 0));
    }
    AddPart(&parts, "headers", headers);
    AddPart(&parts, "chunk_headers", chunks * CHUNK_HEADER_BYTES);
    AddPart(&parts, "padding", padding);
    AddPart(&parts, "idx1", Idx1(chunks, firstRiff));
    double streams = 1 + AudioTracks(p);
    AddPart(&parts, "opendml", riffs > 1 ? Ix(riffs, streams, chunks) + Avix(riffs) : 0);
    return parts;
}

// AAC keeps its ADTS headers: ffmpeg's AVI muxer copies the frames as they are.
static const FormatStorage STORAGE[] = {
    {0, false, false, false},                             // mp3-cbr
    {0, false, false, false},                             // mp3-vbr
    {0, false, false, false},                             // ac3
    {0, true, false, false},                              // aac
    {0, false, false, false},                             // eac3
    {"ffmpeg writes no Opus into avi", false, false, false}, // opus
    {0, false, false, false},                             // flac
};
static_assert(RowCount(STORAGE) == CONTAINER_FORMAT_COUNT, "a row per format");

// AVI has no subtitle stream.
static const char NO_SUBTITLES[] = "avi takes no subtitles; choose mkv or mp4";
static const char *const SUBTITLE_REFUSALS[] = {NO_SUBTITLES, NO_SUBTITLES, NO_SUBTITLES,
                                                NO_SUBTITLES};
static_assert(RowCount(SUBTITLE_REFUSALS) == SUBTITLE_FORMATS, "a row per subtitle format");

static const char *const EXTENSIONS[] = {"avi", 0};

const ContainerRecord AVI_FFMPEG = {CONTAINER_AVI, MUXER_FFMPEG, {SumOfParts<AviParts>, AviParts},
                                    STORAGE, EVERY_VIDEO_FORMAT, false, false, SUBTITLE_REFUSALS,
                                    "avi", EXTENSIONS, 0, true, COPY_AVI, "AVI"};
