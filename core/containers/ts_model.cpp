// ffmpeg 5.1's MPEG-TS muxer at its variable rate (muxrate 1), and the same
// as M2TS (-mpegts_m2ts_mode 1): packets of 188 bytes, each PES cut into
// them, the tables repeated by time, the PCR by frames. Every part counts
// whole packets or the bytes inside them; nothing is fixed but the packet.
#include <math.h>

#include "core/containers/container_registry.h"
#include "core/containers/stream_plan.h"
#include "core/containers/subtitle_track.h"
#include "core/containers/video_frame_sizes.h"
#include "core/readers/first_pass_log.h"

static const double PACKET_BYTES = 188;
static const double PACKET_HEADER_BYTES = 4; // sync byte, PID, flags, counter
// M2TS puts a 4-byte header (copy permission, arrival time) before each
// packet, and ends the file on a whole aligned unit of 32 packets by null
// packets.
static const double M2TS_HEADER_BYTES = 4;
static const double M2TS_UNIT_PACKETS = 32;
// The tables: a PAT and the PMT every pat_period (0.1 s), an SDT every
// sdt_period (0.5 s), each in a packet of its own. The muxer checks the
// time at the start of each PES, against its DTS; the audio's PES reach it
// later than the video's frames of their time, so the video's frames set
// the rhythm. A video keyframe after a frame that was none writes the PAT
// and PMT at once and starts their period again.
static const double PAT_PERIOD_SECONDS = 0.1;
static const double SDT_PERIOD_SECONDS = 0.5;
// The PCR, in the video's packets: at a variable rate every so many frames,
// as many as the longest multiple of the frame duration (rounded up to
// 27 MHz ticks) under 100 ms; and at each keyframe.
static const double PCR_PERIOD_LIMIT_TICKS = 2700000;
static const double PCR_TICKS_PER_SECOND = 27000000;
static const double PCR_BYTES = 6;
// An adaptation field that carries a flag (a PCR, a random access point):
// its length and its flags. A PES's first packet carries one when its
// packet is a keyframe (every audio and subtitle PES) or holds a PCR.
static const double FLAGGED_FIELD_BYTES = 2;
// The PES header: start code and stream ID (4), length (2), flags (2),
// header length (1); then the PTS, and the DTS where it differs. M2TS gives
// AC3 an extended stream ID, a PES extension of 3 bytes.
static const double PES_HEADER_BYTES = 9;
static const double TIMESTAMP_BYTES = 5;
static const double M2TS_AC3_EXTENSION_BYTES = 3;
// Audio frames share a PES up to pes_payload_size (2930 bytes), and for
// as long as the PES's frames start within max_delay / 2 (0.35 s) of its
// first.
static const double PES_PAYLOAD_LIMIT_BYTES = 2930;
static const double AUDIO_DELAY_SECONDS = 0.35;
// AAC comes from an MP4 or Matroska source without ADTS headers: the muxer
// writes one before each frame (a source with them keeps them, and its
// payload is counted without them).
static const double ADTS_HEADER_BYTES = 7;
// Opus: a control header before each frame, its prefix (2 bytes) and its
// size in bytes of 255 and one of the rest; the first frame's and the
// last's carry 2 bytes of trim more. A PES ends before the frame that
// would bring it to 120 ms (5760 samples).
static const double OPUS_PREFIX_BYTES = 2;
static const double OPUS_SIZE_STEP_BYTES = 255;
static const double OPUS_TRIM_BYTES = 2 + 2;
static const double OPUS_PES_SAMPLES = 5760;
// A video frame copied from MP4 into Annex B: the access unit delimiter the
// muxer puts first (H.264 6 bytes, HEVC 7 with their start codes), and
// before each keyframe the parameter sets of the codec header: x264's SPS
// and PPS (24 + 4 bytes measured on the check's 480x270 clips) with their
// start codes (8), less the byte by which the keyframe's own start code is
// shorter than its length field (1); libx265's whole codec header, its
// VPS, SPS, PPS and settings SEI with their start codes (2300 bytes a
// keyframe measured on the check's 320x180 veryfast clip).
static const double ACCESS_UNIT_DELIMITER_BYTES[] = {6, 7, 0, 0};
static const double KEYFRAME_PARAMETER_BYTES[] = {24 + 4 + 8 - 1, 2300, 0, 0};
static_assert(RowCount(ACCESS_UNIT_DELIMITER_BYTES) == VIDEO_FORMAT_COUNT &&
                  RowCount(KEYFRAME_PARAMETER_BYTES) == VIDEO_FORMAT_COUNT,
              "a row per video format");
// With B-frames, the frames whose DTS equals their PTS carry the PTS alone
// (with a B-pyramid the first b frame of each group after its reference),
// by video format. x264 veryfast with -bf 3: 0.073 of the frames with -g 50,
// 0.134 and 0.127 with -g 250 (at 1500 and 6000 kbps); libx265 veryfast
// with -bf 3: 0.245. The bound: the widest of these from the share.
static const double PTS_ONLY_SHARE[] = {0.11, 0.245, 0, 0};
static_assert(RowCount(PTS_ONLY_SHARE) == VIDEO_FORMAT_COUNT, "a row per video format");
static const double PTS_ONLY_SPREAD = 0.04;

// The bounds of the terms that follow what the inputs cannot tell, each at
// two standard deviations: the stuffing of a PES whose size is not known
// to the byte (with the first pass too) lies evenly between none and a
// packet's payload less one (sd 183 / sqrt 12 bytes); a keyframe off the
// tables' period adds between none and one table pair (sd 0.27 of a pair
// at k = 3).
static const double BOUND_DEVIATIONS = 2;
static const double KEYFRAME_TABLE_SPREAD = 0.27;

static double PayloadPerPacket() { return PACKET_BYTES - PACKET_HEADER_BYTES; }

// The packets of a PES of this many bytes (header, payload and adaptation
// fields): the last one filled by the adaptation field's stuffing.
static double Packets(double bytes) { return ceil(bytes / PayloadPerPacket()); }

// The bytes of the packets of each kind, and what they hold.
struct PesCount {
    double pes;      // PES
    double packets;  // their packets
    double headers;  // the PES headers' bytes
    double flagged;  // adaptation fields with a flag
    double pcrs;
    double added;    // what the muxer adds to the stream's frames (Annex B, ADTS)
    double payload;  // the stream's own bytes
};

static double Stuffing(const PesCount &c)
{
    return c.packets * PayloadPerPacket() - c.headers - c.payload - c.added -
           c.flagged * FLAGGED_FIELD_BYTES - c.pcrs * PCR_BYTES;
}

// The tables' period in frames: ceil(period * fps).
static double PeriodFrames(const StreamPlan &p, double seconds)
{
    return fmax(1.0, ceil(seconds * p.fps - 1e-9));
}

// The video's frames between PCRs.
static double PcrFrames(const StreamPlan &p)
{
    double framePeriod = ceil(PCR_TICKS_PER_SECOND / p.fps);
    return fmax(1.0, floor(PCR_PERIOD_LIMIT_TICKS / framePeriod));
}

// What the video's frames set, counted frame by frame from the first pass's
// log in one pass over it, or from the plan's counts without it.
struct VideoCounts {
    double pats;          // PAT and PMT pairs
    double pcrs;
    double dtsFrames;     // frames that carry a DTS beside their PTS
    double parameterSets; // keyframes before which the parameter sets go
};

// The PAT and the PMT: every period of frames, and once more at each
// keyframe after a frame that was none (which starts the period again).
// Without the keyframes' places, a keyframe lands on the period's frames at
// random: it adds a table and moves the rest by the frames it came early,
// (k - 1) / 2k on average. The PCRs: every so many frames, and at each
// keyframe off them. With B-frames, the frames whose DTS is not their PTS.
// The parameter sets: before H.264's IDR pictures, with the first pass
// those of type I (an open GOP's other I frames are keyframes without
// them); before HEVC's every random access picture.
static VideoCounts CountVideo(const StreamPlan &p)
{
    double k = PeriodFrames(p, PAT_PERIOD_SECONDS), pcrEvery = PcrFrames(p);
    bool b = p.bframes > 0;
    if (!p.firstPass)
        return {1 + floor((p.N - 1) / k) + (p.keyframes - 1) * (k - 1) / (2 * k),
                p.N / pcrEvery + (p.keyframes - 1) * (1 - 1 / pcrEvery),
                b ? p.N * (1 - PTS_ONLY_SHARE[p.video]) : 0, p.keyframes};
    VideoCounts c = {};
    double since = k, sincePcr = pcrEvery;
    bool previousKey = false;
    for (long i = 0; i < (long)p.firstPass->frames; ++i, ++since, ++sincePcr) {
        const FirstPassFrame &f = p.firstPass->frame[i];
        if (since >= k || (f.keyframe && !previousKey))
            c.pats += 1, since = 0;
        previousKey = f.keyframe;
        if (sincePcr >= pcrEvery)
            sincePcr = 0;
        c.pcrs += sincePcr == 0 || f.keyframe;
        c.dtsFrames += b && f.display != i - p.delayFrames;
        c.parameterSets += p.video == VIDEO_H264 ? f.type == 'I' : f.keyframe;
    }
    return c;
}

// Each table in a packet of its own: PAT, PMT, SDT.
static double Tables(const StreamPlan &p, const VideoCounts &counts)
{
    double sdtPeriod = PeriodFrames(p, SDT_PERIOD_SECONDS);
    return (2 * counts.pats + 1 + floor((p.N - 1) / sdtPeriod)) * PACKET_BYTES;
}

// What Annex B adds to the video's frames: a delimiter each, the parameter
// sets before the keyframes that take them.
static double AnnexB(const StreamPlan &p, const VideoCounts &counts)
{
    return p.N * ACCESS_UNIT_DELIMITER_BYTES[p.video] +
           counts.parameterSets * KEYFRAME_PARAMETER_BYTES[p.video];
}

// The video's packets: a PES per frame. The frames' sizes spread as
// video_frame_sizes.h says, and the expected packets of a frame are the sum
// over n of the chance that it passes n packets' payload. Not from the
// first pass's shares of the bits: those lack each frame's own header
// bytes, so that its small frames come out smaller than the second pass's
// (on 90 s of libx264 at 300 kbps with still scenes, 256 frames under 200
// bytes: the stuffing 95.8 bytes a frame from the shares, 92.0 from the
// spread, 89.6 in the file).
static PesCount VideoPes(const StreamPlan &p, const VideoCounts &counts, double annexB)
{
    PesCount c = {};
    c.pes = p.N;
    c.headers = p.N * (PES_HEADER_BYTES + TIMESTAMP_BYTES) + counts.dtsFrames * TIMESTAMP_BYTES;
    c.pcrs = counts.pcrs;
    c.flagged = c.pcrs; // a keyframe's PCR beside its random access flag
    c.added = annexB;
    c.payload = p.videoBytes;
    double perFrame = p.N > 0 ? (c.headers + c.added + c.flagged * FLAGGED_FIELD_BYTES +
                                 c.pcrs * PCR_BYTES) / p.N : 0;
    c.packets = VideoExpectedPieces(p, PayloadPerPacket(), perFrame);
    return c;
}

// The bytes the muxer puts before each frame of an audio format: AAC's
// ADTS header, Opus's control header (by the mean frame's size).
static double FrameHeaderBytes(const AudioPlan &a)
{
    if (a.format == FORMAT_AAC)
        return ADTS_HEADER_BYTES;
    if (a.format == FORMAT_OPUS)
        return OPUS_PREFIX_BYTES + floor(a.frameBytes / OPUS_SIZE_STEP_BYTES) + 1;
    return 0;
}

// An audio track's packets: its frames gathered into PES of as many as
// the payload limit and the delay allow (Opus: and 120 ms), each PES a
// random access point.
static PesCount AudioPes(const AudioPlan &a, bool m2ts)
{
    PesCount c = {};
    double frameBytes = a.frameBytes + FrameHeaderBytes(a);
    double byDelay = a.frameSeconds > 0 ? ceil(AUDIO_DELAY_SECONDS / a.frameSeconds - 1e-9) : 1;
    double samples = a.frameSeconds * a.sampleRate;
    if (a.format == FORMAT_OPUS && samples > 0)
        byDelay = fmin(byDelay, ceil(OPUS_PES_SAMPLES / samples - 1e-9) - 1);
    double perPes = frameBytes > PES_PAYLOAD_LIMIT_BYTES
                        ? 1 : fmax(1.0, fmin(floor(PES_PAYLOAD_LIMIT_BYTES / frameBytes), byDelay));
    c.pes = ceil(a.frames / perPes);
    double header = PES_HEADER_BYTES + TIMESTAMP_BYTES +
                    (m2ts && a.format == FORMAT_AC3 ? M2TS_AC3_EXTENSION_BYTES : 0);
    c.headers = c.pes * header;
    c.flagged = c.pes;
    c.added = a.frames * FrameHeaderBytes(a) + (a.format == FORMAT_OPUS ? OPUS_TRIM_BYTES : 0);
    c.payload = a.bytes;
    double last = a.frames - (c.pes - 1) * perPes;
    double around = header + FLAGGED_FIELD_BYTES;
    c.packets = c.pes > 0 ? (c.pes - 1) * Packets(perPes * frameBytes + around) +
                                Packets(last * frameBytes + around)
                          : 0;
    return c;
}

// A subtitle track: a PES per packet, each a random access point. Read
// from a .sup, a packet per PGS segment: of each display set's segments
// all but the picture fit a packet, and the picture, which holds nearly
// all the bytes, fills its last packet half. Copied, each packet fills its
// last packet half.
static PesCount SubtitlePes(const AudioPlan &a)
{
    PesCount c = {};
    double sets = a.subtitle && a.subtitle->packets > 0 ? a.subtitle->events : a.frames;
    c.pes = a.subtitle && a.subtitle->packets > 0 ? a.subtitle->packets : a.frames;
    double around = PES_HEADER_BYTES + TIMESTAMP_BYTES + FLAGGED_FIELD_BYTES;
    c.headers = c.pes * (PES_HEADER_BYTES + TIMESTAMP_BYTES);
    c.flagged = c.pes;
    c.payload = a.bytes;
    c.packets = (c.pes - sets) + (c.payload + sets * around) / PayloadPerPacket() + sets / 2;
    return c;
}

// M2TS's null packets up to the next whole unit: on average half a unit,
// less half a packet.
static double NullPadding()
{
    return (M2TS_UNIT_PACKETS - 1) / 2 * (PACKET_BYTES + M2TS_HEADER_BYTES);
}

static OverheadParts TransportStreamParts(const Inputs &in, double videoKbps, double fileKb, bool m2ts)
{
    StreamPlan p = PlanStreams(in, videoKbps, fileKb);
    OverheadParts parts = NoParts();
    if (p.video < 0 || p.video >= VIDEO_FORMAT_COUNT || p.fps <= 0 || p.N <= 0)
        return parts;
    PesCount total = {};
    VideoCounts counts = CountVideo(p);
    double annexB = AnnexB(p, counts);
    for (int i = 0; i < 1 + p.streams; ++i) {
        const AudioPlan *a = i > 0 ? &p.stream[i - 1] : 0;
        if (a && (a->tracks <= 0 || a->kind == STREAM_ATTACHMENT))
            continue;
        PesCount c = !a ? VideoPes(p, counts, annexB) : a->kind == STREAM_SUBTITLE ? SubtitlePes(*a)
                                                                   : AudioPes(*a, m2ts);
        double tracks = a ? a->tracks : 1;
        double extra = m2ts ? M2TS_HEADER_BYTES : 0;
        AddStreamShare(&parts, i, c.packets * (PACKET_HEADER_BYTES + extra) + Stuffing(c) +
                                      c.headers + c.added + c.flagged * FLAGGED_FIELD_BYTES +
                                      c.pcrs * PCR_BYTES);
        total.packets += tracks * c.packets;
        total.headers += tracks * c.headers;
        total.flagged += tracks * c.flagged;
        total.pcrs += tracks * c.pcrs;
        total.added += tracks * c.added;
        total.payload += tracks * c.payload;
    }
    double tables = Tables(p, counts);
    double tablePackets = tables / PACKET_BYTES;
    AddPart(&parts, "tables", tables);
    AddPart(&parts, "packet_headers",
            total.packets * PACKET_HEADER_BYTES +
                (m2ts ? (total.packets + tablePackets) * M2TS_HEADER_BYTES : 0));
    AddPart(&parts, "pcr", total.pcrs * PCR_BYTES);
    AddPart(&parts, "adaptation", total.flagged * FLAGGED_FIELD_BYTES);
    AddPart(&parts, "stuffing", Stuffing(total));
    AddPart(&parts, "pes_headers", total.headers);
    AddPart(&parts, "annexb", annexB);
    AddPart(&parts, "frame_headers", total.added - annexB);
    if (m2ts) {
        AddPart(&parts, "padding", NullPadding());
        AddUncertainty(&parts, NullPadding());
    }
    // The second pass's frames stray from the first's shares by more than a
    // packet: the stuffing's bound stays with the log.
    double even = (PayloadPerPacket() - 1) / sqrt(12.0);
    AddUncertainty(&parts, BOUND_DEVIATIONS * even * sqrt(p.N));
    if (!p.firstPass) {
        if (p.bframes > 0)
            AddUncertainty(&parts, p.N * PTS_ONLY_SPREAD * TIMESTAMP_BYTES);
        AddUncertainty(&parts, BOUND_DEVIATIONS * KEYFRAME_TABLE_SPREAD * sqrt(p.keyframes) * 2 *
                                   PACKET_BYTES);
    }
    return parts;
}

static OverheadParts TsParts(const Inputs &in, double videoKbps, double fileKb)
{
    return TransportStreamParts(in, videoKbps, fileKb, false);
}

static OverheadParts M2tsParts(const Inputs &in, double videoKbps, double fileKb)
{
    return TransportStreamParts(in, videoKbps, fileKb, true);
}

// As ffmpeg copies each format into a transport stream: AAC as ADTS, Opus
// with its control headers (the headers counted by the model, not as
// payload). FLAC goes in as private data that no reader takes back as such.
static const FormatStorage STORAGE[] = {
    {0, false, false, false},                                        // mp3-cbr
    {0, false, false, false},                                        // mp3-vbr
    {0, false, false, false},                                        // ac3
    {0, false, false, false},                                        // aac
    {0, false, false, false},                                        // eac3
    {0, false, false, false},                                        // opus
    {"ffmpeg writes FLAC into a transport stream as private data; choose mkv", false, false,
     false},
};
static_assert(RowCount(STORAGE) == CONTAINER_FORMAT_COUNT, "a row per format");

// ffmpeg 5.1 has no stream type for VP9 or AV1 in a transport stream.
static const char *const VIDEO_REFUSALS[] = {0, 0, "ffmpeg writes no VP9 into a transport stream",
                                             "ffmpeg writes no AV1 into a transport stream"};
static_assert(RowCount(VIDEO_REFUSALS) == VIDEO_FORMAT_COUNT, "a row per video format");

// Text subtitles have no stream type in a transport stream; PGS has one in
// M2TS alone (copied into TS it reads back as data).
static const char NO_TEXT[] = "a transport stream takes no text subtitles; choose mkv or mp4";
static const char *const TS_SUBTITLE_REFUSALS[] = {
    NO_TEXT, NO_TEXT, NO_TEXT, "ffmpeg's ts reads PGS back as data; choose m2ts or mkv"};
static const char *const M2TS_SUBTITLE_REFUSALS[] = {NO_TEXT, NO_TEXT, NO_TEXT, 0};
static_assert(RowCount(TS_SUBTITLE_REFUSALS) == SUBTITLE_FORMATS &&
                  RowCount(M2TS_SUBTITLE_REFUSALS) == SUBTITLE_FORMATS,
              "a row per subtitle format");

// ffmpeg chooses M2TS by the name .m2ts alone (a pass's temporary name or
// .mts gives plain TS): the mode is passed.
static const char *const TS_OPTIONS[] = {"-mpegts_m2ts_mode", "0", 0};
static const char *const M2TS_OPTIONS[] = {"-mpegts_m2ts_mode", "1", 0};
// A camcorder's .mts is a plain transport stream.
static const char *const TS_EXTENSIONS[] = {"ts", "mts", 0};
static const char *const M2TS_EXTENSIONS[] = {"m2ts", 0};

// A Blu-ray disc's players read its M2TS at up to 48 Mbps, of which the
// video up to 40 Mbps.
static const PlayerLimits BLU_RAY = {"Blu-ray's players", 40000, 48000};

const ContainerRecord TS_FFMPEG = {CONTAINER_TS, MUXER_FFMPEG,
                                   {SumOfParts<TsParts>, TsParts}, STORAGE,
                                   VIDEO_REFUSALS, false, false, TS_SUBTITLE_REFUSALS,
                                   "mpegts", TS_EXTENSIONS, "copy", false, COPY_TS,
                                   "MPEG-TS", TS_OPTIONS, 0};
const ContainerRecord M2TS_FFMPEG = {CONTAINER_M2TS, MUXER_FFMPEG,
                                     {SumOfParts<M2tsParts>, M2tsParts}, STORAGE,
                                     VIDEO_REFUSALS, false, false, M2TS_SUBTITLE_REFUSALS,
                                     "mpegts", M2TS_EXTENSIONS, "copy", false, COPY_M2TS,
                                     "M2TS", M2TS_OPTIONS, &BLU_RAY};
