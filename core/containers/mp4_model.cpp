// ffmpeg 5.1's MP4 muxer: the moov's sample tables, from how ffmpeg
// interleaves the streams into chunks. The moov at the end or moved to the
// front (+faststart) has the same size.
#include <math.h>

#include "core/containers/chapter_list.h"
#include "core/containers/container_registry.h"
#include "core/containers/frame_parity.h"
#include "core/containers/stream_plan.h"
#include "core/readers/first_pass_log.h"
#include "core/containers/subtitle_track.h"

// ftyp (28, and 4 for each brand a stream adds), free (8), mdat header (8),
// moov header (8), mvhd (108), udta with the encoder (98).
static const double FILE_BYTES = 28 + 8 + 8 + 8 + 108 + 98;
static const double AC3_BRAND_BYTES = 4; // with an AC3 or E-AC3 track
// By video format: H.264 adds the avc1 brand, AV1 av01.
static const double VIDEO_BRAND_BYTES[] = {4, 0, 0, 4};
static_assert(RowCount(VIDEO_BRAND_BYTES) == VIDEO_FORMAT_COUNT, "a row per video format");
// A trak's boxes before its tables: trak (8), tkhd (92), edts with one
// elst entry (36), mdia (8), mdhd (32), hdlr (45), minf (8), dinf (36),
// stbl (8).
static const double TRACK_BYTES = 8 + 92 + 36 + 8 + 32 + 45 + 8 + 36 + 8;
static const double VIDEO_MEDIA_HEADER_BYTES = 20; // vmhd
static const double SOUND_MEDIA_HEADER_BYTES = 16; // smhd
// stsd with its sample entry, pasp and btrt: by video format avc1 with
// x264's avcC; hev1 with libx265's hvcC, which holds an SEI with x265's
// settings text (2.4 KB, within 10 bytes on libx265 3.5's encodes from
// ultrafast to slow, by rate and by CRF), and fiel; vp09 with vpcC and
// fiel; av01 with av1C and fiel. By audio format
// mp4a with MP3's esds, ac-3 with dac3, mp4a with AAC's esds, ec-3 with
// dec3, Opus with dOps. FLAC in MP4 is experimental in ffmpeg 5.1.
static const double VIDEO_STSD_BYTES[] = {190, 2566, 167, 172};
static_assert(RowCount(VIDEO_STSD_BYTES) == VIDEO_FORMAT_COUNT, "a row per video format");
static const double AUDIO_STSD_BYTES[] = {116, 116, 83, 126, 85, 91, NAN};
static_assert(RowCount(AUDIO_STSD_BYTES) == CONTAINER_FORMAT_COUNT, "a row per format");
// AAC and Opus: a roll group (sgpd, and sbgp with one entry, two for Opus)
// and a shorter last frame (a second stts entry).
static const double ROLL_GROUP_BYTES[] = {0, 0, 0, 26 + 28, 0, 26 + 36, 0};
static_assert(RowCount(ROLL_GROUP_BYTES) == CONTAINER_FORMAT_COUNT, "a row per format");
static const double TABLE_HEADER_BYTES = 16;  // size, type, version and flags, entry count
static const double STSZ_HEADER_BYTES = 20;   // and the constant size
static const double STTS_ENTRY_BYTES = 8;
static const double STSC_ENTRY_BYTES = 12;
static const double STSZ_ENTRY_BYTES = 4;
static const double STCO_ENTRY_BYTES = 4;
static const double CO64_ENTRY_BYTES = 8;     // once offsets pass 4 GiB
static const double STSS_ENTRY_BYTES = 4;
static const double CTTS_ENTRY_BYTES = 8;
static const double SDTP_ENTRY_BYTES = 1;     // a sample's dependency flags
// With B-frames, a ctts entry starts wherever the composition offset
// changes, by video format. x264: about 1.4 times per B frame. How many
// frames x264 makes B frames follows its -g and the content, not the bit
// rate: 0.27 to 0.99 entries per frame on veryfast encodes, 0.33 to 0.71
// with -g 50 to 250; 0.56 between. libx265's B-pyramid changes the offset
// at almost every frame: 0.994 and 1.0 entries per frame on veryfast
// encodes with -bf 3. VP9 and AV1 have no B-frames.
static const double CTTS_ENTRIES_PER_FRAME[] = {0.56, 0.994, 0, 0};
static_assert(RowCount(CTTS_ENTRIES_PER_FRAME) == VIDEO_FORMAT_COUNT, "a row per video format");
// The fewest and the most measured on independent files: without more
// knowledge of the encode, the ctts table may be anywhere between.
static const double CTTS_ENTRIES_PER_FRAME_FEWEST[] = {0.27, 0.99, 0, 0};
static const double CTTS_ENTRIES_PER_FRAME_MOST[] = {0.99, 1, 0, 0};
static_assert(RowCount(CTTS_ENTRIES_PER_FRAME_FEWEST) == VIDEO_FORMAT_COUNT &&
                  RowCount(CTTS_ENTRIES_PER_FRAME_MOST) == VIDEO_FORMAT_COUNT,
              "a row per video format");
// Raw AC3 or E-AC3 at 44.1 kHz: its 1536-sample frames do not fall on
// ffmpeg's timestamps, and the durations alternate: stts entries per frame.
static const double RAW_44K_STTS_PER_FRAME = 0.68;
static const double CO64_LIMIT_BYTES = 4294967296.0;
// Samples an encoder puts before the first one that counts, which an MP4
// or Ogg source carries as a negative start: ffmpeg's AAC encoder 1024,
// libopus its 312 samples of pre-skip. Raw AC3 and MP3 start at zero.
static const double PRIMING_SAMPLES[] = {0, 0, 0, 1024, 0, 312, 0};
static_assert(RowCount(PRIMING_SAMPLES) == CONTAINER_FORMAT_COUNT, "a row per format");
// ffmpeg writes the empty sample between two events either just before the
// second, in its chunk, or in a chunk of its own, by when the interleaving
// hands it the packet. Alone with the video every one shares the event's
// chunk (measured on one file); beside audio 10 % to 62 % do (five tracks
// of 60 s and 600 s), 43 % in all.
static const double GAPS_MERGED_WITH_AUDIO = 0.43;
static const double GAPS_MERGED_FEWEST = 0.10;
static const double GAPS_MERGED_MOST = 0.62;

struct SubtitleChunks {
    double chunks, stscEntries;
};

// A mov_text track's chunks with this share of its empty samples in the
// next event's chunk. Where the pairs fall at random among single samples,
// the stsc entries are the changes between chunks of one and of two.
static SubtitleChunks MovTextChunks(const SubtitleTrack &t, double merged)
{
    if (merged >= 1)
        return {t.movChunks, t.movStscEntries};
    double pairs = merged * t.movGaps;
    double chunks = t.movChunks + t.movGaps - pairs;
    return {chunks, 1 + 2 * pairs * (1 - pairs / chunks)};
}

// A chunk cut in two among chunks of one length: two stsc entries more.
static const double STSC_ENTRIES_PER_CUT = 2;
// A copied stream of a codec without a row above: its sample entry (an
// audio one with its esds, or mov_text's tx3g of 84 bytes and the 3 bytes
// more of its hdlr's name) around its codec header, and a subtitle track's
// nmhd instead of the smhd.
static const double COPIED_AUDIO_STSD_BYTES = 16 + 36 + 8 + 30;
static const double COPIED_SUBTITLE_STSD_BYTES = 16 + 84 + 3;
static const double SUBTITLE_MEDIA_HEADER_BYTES = 12; // nmhd
// Chapters: ffmpeg writes a text track of a sample per chapter, which every
// other track names in its tref (tref 8, chap 8, the track's ID 4), and
// the Nero chpl box in the udta. The text trak's boxes before its tables:
// trak (8), tkhd (92), edts with one elst entry (36), mdia (8), mdhd (32),
// hdlr (48), minf (8), gmhd with gmin and text (76), dinf (36), stbl (8),
// stsd with its text sample entry (95).
static const double CHAPTER_REFERENCE_BYTES = 8 + 8 + 4;
static const double CHAPTER_TRACK_BYTES = 8 + 92 + 36 + 8 + 32 + 48 + 8 + 76 + 36 + 8 + 95;
// A chapter's sample: the title's length (2), the title, an encd box (12).
static const double CHAPTER_SAMPLE_BYTES = 2 + 12;
// chpl: box (8), version and flags (4), reserved (4), the count (1); per
// chapter its start (8) and the title's length (1) before the title. The
// count is a byte: ffmpeg writes the first 255 chapters.
static const double CHPL_BYTES = 8 + 4 + 4 + 1;
static const double CHPL_ENTRY_BYTES = 8 + 1;
static const int CHPL_MOST_CHAPTERS = 255;

// ffmpeg merges a stream's adjacent samples into one chunk up to 1 MiB.
static const double CHUNK_LIMIT_BYTES = 1048576;

// A mov_text track: its trak's boxes as an audio track's but hdlr (48),
// nmhd (12) for smhd, and stsd with its tx3g sample entry (95), without the
// name of its font.
static const double SUBTITLE_TRACK_BYTES = 8 + 92 + 36 + 8 + 32 + 48 + 8 + 36 + 8 + 12 + 95;

// The streams the interleaving orders: the video, then the plan's.
const int MP4_STREAMS = 1 + MAX_PLANNED_STREAMS;

// A stream as the interleaving sees it: the tracks of a group have the same
// rate and start, so their samples come together.
struct Mp4Stream {
    double samples, duration, bytes; // per track; duration of a sample, s
    double start;                    // the first sample's decoding time, s
    double tracks;
};

struct Mp4Chunks {
    double count;       // per track
    double stscEntries; // per track: one wherever the samples per chunk change
};

// Longest stretch of the file whose interleaving is replayed, in time and in
// samples (for absurd frame rates); a longer file repeats what it shows.
static const double INTERLEAVE_SECONDS = 600;
static const double INTERLEAVE_SAMPLES = 200000;
// Decoding times this close are one time (ffmpeg compares them exactly).
static const double SAME_TIME_S = 1e-9;

// ffmpeg writes the packets in order of decoding time (the lower stream
// first at a tie), and a chunk is a run of one track's samples. Replays
// that order over the file's start and counts each stream's runs and the
// changes in their length. Two tracks of one group alternate sample by
// sample. A stream alone has chunks cut at 1 MiB, each of its own length.
static void Interleave(const Mp4Stream *streams, int count, double T, Mp4Chunks *out)
{
    double rates = 0;
    for (int i = 0; i < count; ++i)
        if (streams[i].tracks > 0 && streams[i].duration > 0)
            rates += 1 / streams[i].duration;
    double window = fmin(fmin(T, INTERLEAVE_SECONDS), INTERLEAVE_SAMPLES / rates);
    double taken[MP4_STREAMS] = {}, runs[MP4_STREAMS] = {}, changes[MP4_STREAMS] = {},
           runLength[MP4_STREAMS] = {}, lastRun[MP4_STREAMS] = {};
    int active = 0;
    for (int i = 0; i < count; ++i)
        active += streams[i].tracks > 0 && streams[i].duration > 0;
    int last = -1;
    for (;;) {
        int next = -1;
        double at = 0;
        for (int i = 0; i < count; ++i) {
            const Mp4Stream &s = streams[i];
            if (s.tracks <= 0 || s.duration <= 0 || taken[i] >= s.samples)
                continue;
            double t = s.start + taken[i] * s.duration;
            if (t < window - SAME_TIME_S && (next < 0 || t < at - SAME_TIME_S)) {
                next = i;
                at = t;
            }
        }
        if (next != last && last >= 0) {
            changes[last] += runs[last] > 1 && runLength[last] != lastRun[last];
            lastRun[last] = runLength[last];
        }
        if (next < 0)
            break;
        if (next != last) {
            runs[next] += 1;
            runLength[next] = 0;
        }
        runLength[next] += 1;
        taken[next] += 1;
        last = next;
    }
    for (int i = 0; i < count; ++i) {
        const Mp4Stream &s = streams[i];
        double scale = taken[i] > 0 ? s.samples / taken[i] : 0;
        if (active == 1 && s.tracks == 1) {
            out[i].count = ceil(s.bytes / CHUNK_LIMIT_BYTES);
            out[i].stscEntries = out[i].count;
        } else if (s.tracks > 1) {
            out[i].count = s.samples;
            out[i].stscEntries = 1;
        } else {
            out[i].count = runs[i] * scale;
            out[i].stscEntries = 1 + changes[i] * scale;
        }
    }
}

// A subtitle's chunk lies between two samples of the file: where both are
// of one chunk of another stream, it cuts that chunk in two, of two new
// lengths among chunks of one (two stsc entries more, 1.8 measured on 600 s
// of AAC and two text tracks). The share of such places is that of the
// samples that follow one of their own chunk. The last subtitle chunk, an
// empty sample after every other, cuts none. A stream alone is cut into
// pieces, each then cut at 1 MiB.
static void SplitBySubtitles(const StreamPlan &p, const Mp4Stream *streams, double merged,
                             Mp4Chunks *chunks)
{
    double cuts = 0, samples = 0;
    int active = 0;
    for (int i = 0; i < p.streams; ++i)
        if (p.stream[i].kind == STREAM_SUBTITLE && p.stream[i].subtitle->movChunks > 0)
            cuts += MovTextChunks(*p.stream[i].subtitle, merged).chunks - 1;
    if (cuts <= 0)
        return;
    for (int i = 0; i < 1 + p.streams; ++i)
        if (streams[i].tracks > 0 && streams[i].duration > 0) {
            samples += streams[i].tracks * streams[i].samples;
            active += 1;
        }
    for (int i = 0; i < 1 + p.streams && samples > 0; ++i) {
        const Mp4Stream &s = streams[i];
        if (s.tracks <= 0 || s.duration <= 0)
            continue;
        if (active == 1 && s.tracks == 1) {
            chunks[i].count = (1 + cuts) * ceil(s.bytes / (1 + cuts) / CHUNK_LIMIT_BYTES);
            chunks[i].stscEntries = chunks[i].count;
            continue;
        }
        double within = s.tracks * (s.samples - chunks[i].count) / samples;
        chunks[i].count += cuts * within / s.tracks;
        chunks[i].stscEntries += STSC_ENTRIES_PER_CUT * cuts * within / s.tracks;
    }
}

// The sample tables, each by its entries.
static double Stts(double entries) { return TABLE_HEADER_BYTES + entries * STTS_ENTRY_BYTES; }
static double Stsz(double entries) { return STSZ_HEADER_BYTES + entries * STSZ_ENTRY_BYTES; }
static double Stsc(double entries) { return TABLE_HEADER_BYTES + entries * STSC_ENTRY_BYTES; }
// stco, or co64 once the offsets need it.
static double Stco(double chunks, double entryBytes) { return TABLE_HEADER_BYTES + chunks * entryBytes; }
static double Stss(double keyframes) { return TABLE_HEADER_BYTES + keyframes * STSS_ENTRY_BYTES; }
static double Ctts(double entries) { return TABLE_HEADER_BYTES + entries * CTTS_ENTRY_BYTES; }
// sdtp: size, type, version and flags, then an entry per sample, no count.
static double Sdtp(double samples) { return TABLE_HEADER_BYTES - 4 + samples * SDTP_ENTRY_BYTES; }

// ffmpeg writes an sdtp once a packet is marked disposable: libx265 marks
// its B-frames that no frame refers to, and a stream copy from MP4 keeps the
// marks. libsvtav1 marks its non-reference frames too, but only in the
// encoder's own packets: a stream copy of AV1 has no sdtp, an encode
// straight into MP4 has one.
static double SdtpSamples(const StreamPlan &p)
{
    return p.video == VIDEO_HEVC && p.bframes > 0 ? p.N : 0;
}

// The chapters' text track, its samples, the other tracks' references to
// it, and the chpl box. Each chapter has its own length: an stts entry
// each; its sample size is one when all titles are of one length.
static double Chapters(const StreamPlan &p, double chunkEntry)
{
    int count = p.chapters;
    if (count <= 0)
        return 0;
    double titles = 0, listed = 0;
    for (int i = 0; i < count; ++i) {
        titles += ChapterTitleBytes(i);
        if (i < CHPL_MOST_CHAPTERS)
            listed += CHPL_ENTRY_BYTES + ChapterTitleBytes(i);
    }
    bool oneSize = ChapterTitleBytes(0) == ChapterTitleBytes(count - 1);
    double track = CHAPTER_TRACK_BYTES + Stts(count) + Stsc(1) + Stsz(oneSize ? 0 : count) +
                   Stco(1, chunkEntry);
    double samples = count * CHAPTER_SAMPLE_BYTES + titles;
    return (1 + AudioTracks(p)) * CHAPTER_REFERENCE_BYTES + track + samples + CHPL_BYTES + listed;
}

static OverheadParts Mp4Parts(const Inputs &in, double videoKbps, double fileKb)
{
    StreamPlan p = PlanStreams(in, videoKbps, fileKb);
    double videoStart = p.fps > 0 ? -p.delayFrames / p.fps : 0;
    Mp4Stream streams[MP4_STREAMS] = {
        {p.N, p.fps > 0 ? 1 / p.fps : 0, p.videoBytes, videoStart, 1}};
    for (int g = 0; g < p.streams; ++g) {
        const AudioPlan &a = p.stream[g];
        double priming = a.format >= 0 && a.format < CONTAINER_FORMAT_COUNT && a.sampleRate > 0
                             ? PRIMING_SAMPLES[a.format] / a.sampleRate : 0;
        streams[1 + g] = {a.frames, a.frameSeconds, a.bytes, -priming, a.tracks};
    }
    Mp4Chunks chunkCounts[MP4_STREAMS];
    Interleave(streams, 1 + p.streams, p.T, chunkCounts);
    bool audio = false;
    for (int g = 0; g < p.streams; ++g)
        audio = audio || (p.stream[g].kind == STREAM_AUDIO && p.stream[g].tracks > 0);
    double merged = audio ? GAPS_MERGED_WITH_AUDIO : 1;
    SplitBySubtitles(p, streams, merged, chunkCounts);
    double chunkEntry = p.fileBytes > CO64_LIMIT_BYTES ? CO64_ENTRY_BYTES : STCO_ENTRY_BYTES;

    bool knownVideo = p.video >= 0 && p.video < VIDEO_FORMAT_COUNT;
    double headers = FILE_BYTES + TRACK_BYTES + VIDEO_MEDIA_HEADER_BYTES +
                     (knownVideo ? VIDEO_STSD_BYTES[p.video] + VIDEO_BRAND_BYTES[p.video] : NAN);
    const Mp4Chunks &videoChunks = chunkCounts[0];
    double timing = Stts(1);
    double sizes = Stsz(p.N);
    double chunks = Stco(videoChunks.count, chunkEntry) + Stsc(videoChunks.stscEntries);
    double keyframes = p.keyframes < p.N ? Stss(p.keyframes) : 0;
    // ffmpeg writes a ctts entry per run of equal composition offsets (pts
    // less dts): the first pass gives them; without it, an estimate.
    double offsetEntries =
        p.firstPass ? p.firstPass->offsetRuns : knownVideo ? CTTS_ENTRIES_PER_FRAME[p.video] * p.N : 0;
    double offsets = p.bframes > 0 ? Ctts(offsetEntries) : 0;
    double sdtpSamples = SdtpSamples(p);
    double dependencies = sdtpSamples > 0 ? Sdtp(sdtpSamples) : 0;
    OverheadParts parts = NoParts();
    AddStreamShare(&parts, 0, timing + sizes + chunks + keyframes + offsets + dependencies);

    bool ac3 = false;
    double subtitleSpread = 0; // how far the subtitles' chunks may lie from their count
    for (int g = 0; g < p.streams; ++g) {
        const AudioPlan &a = p.stream[g];
        if (a.tracks <= 0 || a.kind == STREAM_ATTACHMENT)
            continue;
        if (a.kind == STREAM_SUBTITLE && !a.copiedCodec) {
            const SubtitleTrack &t = *a.subtitle;
            SubtitleChunks c = MovTextChunks(t, merged);
            headers += SUBTITLE_TRACK_BYTES + t.movFontBytes;
            timing += Stts(t.movSttsEntries);
            sizes += Stsz(t.movSamples);
            chunks += Stco(c.chunks, chunkEntry) + Stsc(c.stscEntries);
            // Each chunk more than the fewest also cuts one of another stream.
            if (audio) {
                SubtitleChunks fewest = MovTextChunks(t, GAPS_MERGED_MOST);
                SubtitleChunks most = MovTextChunks(t, GAPS_MERGED_FEWEST);
                subtitleSpread += (most.chunks - fewest.chunks) *
                                      (2 * chunkEntry + STSC_ENTRIES_PER_CUT * STSC_ENTRY_BYTES) +
                                  fabs(most.stscEntries - fewest.stscEntries) * STSC_ENTRY_BYTES;
            }
            continue;
        }
        bool known = a.format >= 0 && a.format < CONTAINER_FORMAT_COUNT;
        bool ac3Family = a.format == FORMAT_AC3 || a.format == FORMAT_EAC3;
        bool subtitle = a.kind == STREAM_SUBTITLE;
        ac3 = ac3 || ac3Family;
        double track = TRACK_BYTES + (subtitle ? SUBTITLE_MEDIA_HEADER_BYTES : SOUND_MEDIA_HEADER_BYTES) +
                       (known ? AUDIO_STSD_BYTES[a.format] + ROLL_GROUP_BYTES[a.format] : NAN);
        if (a.copiedCodec && !known)
            track = TRACK_BYTES + a.codecHeaderBytes +
                    (subtitle ? SUBTITLE_MEDIA_HEADER_BYTES + COPIED_SUBTITLE_STSD_BYTES
                              : SOUND_MEDIA_HEADER_BYTES + COPIED_AUDIO_STSD_BYTES);
        double stts = known && ROLL_GROUP_BYTES[a.format] > 0 ? 2 : 1;
        if (ac3Family && a.sampleRate == 44100 && !a.copiedCodec)
            stts = RAW_44K_STTS_PER_FRAME * a.frames;
        if (a.packets.durationRuns > 0)
            stts = a.packets.durationRuns; // as the source times them
        if (subtitle)
            stts = a.frames; // each subtitle lasts its own time
        bool constantSize = a.packets.count > 0
                                ? a.packets.oneSize
                                : ConstantSizeFrames(a.format) && LongerFrameShare(a) == 0;
        const Mp4Chunks &audioChunks = chunkCounts[1 + g];
        double trackTiming = Stts(stts), trackSizes = Stsz(constantSize ? 0 : a.frames);
        double trackChunks = Stco(audioChunks.count, chunkEntry) + Stsc(audioChunks.stscEntries);
        headers += a.tracks * track;
        timing += a.tracks * trackTiming;
        sizes += a.tracks * trackSizes;
        chunks += a.tracks * trackChunks;
        AddStreamShare(&parts, 1 + g, trackTiming + trackSizes + trackChunks);
    }
    if (ac3)
        headers += AC3_BRAND_BYTES;

    AddPart(&parts, "headers", headers);
    AddPart(&parts, "stts", timing);
    AddPart(&parts, "stsz", sizes);
    AddPart(&parts, "chunks", chunks);
    AddPart(&parts, "stss", keyframes);
    AddPart(&parts, "ctts", offsets);
    AddPart(&parts, "sdtp", dependencies);
    AddPart(&parts, "chapters", Chapters(p, chunkEntry));
    // How far the ctts table may lie from its estimate: none without B-frames.
    if (p.bframes > 0 && knownVideo && !p.firstPass)
        AddUncertainty(&parts, Ctts(CTTS_ENTRIES_PER_FRAME_MOST[p.video] * p.N) -
                                   Ctts(CTTS_ENTRIES_PER_FRAME_FEWEST[p.video] * p.N));
    if (p.video == VIDEO_AV1)
        AddUncertainty(&parts, Sdtp(p.N));
    AddUncertainty(&parts, subtitleSpread);
    return parts;
}

// ADTS headers are dropped (the esds holds the configuration), and so is
// the packet of bytes ffmpeg's parser passes before the first AC3, E-AC3 or
// FLAC frame.
static const FormatStorage STORAGE[] = {
    {0, false, true, false},                                 // mp3-cbr
    {0, false, true, false},                                 // mp3-vbr
    {0, false, true, false},                                 // ac3
    {0, false, true, false},                                 // aac
    {0, false, true, false},                                 // eac3
    {0, false, true, false},                                 // opus
    {"ffmpeg 5.1 writes no FLAC into mp4", false, true, false}, // flac
};
static_assert(RowCount(STORAGE) == CONTAINER_FORMAT_COUNT, "a row per format");

// ffmpeg converts text to mov_text (-c:s mov_text) and has no tag for PGS.
static const char *const SUBTITLE_REFUSALS[] = {
    0, 0, 0, "ffmpeg's mp4 takes no PGS, only text as mov_text; choose mkv"};
static_assert(RowCount(SUBTITLE_REFUSALS) == SUBTITLE_FORMATS, "a row per subtitle format");

static const char *const EXTENSIONS[] = {"mp4", 0};

const ContainerRecord MP4_FFMPEG = {CONTAINER_MP4, MUXER_FFMPEG, {SumOfParts<Mp4Parts>, Mp4Parts},
                                    STORAGE, EVERY_VIDEO_FORMAT, false, true, SUBTITLE_REFUSALS,
                                    "mp4", EXTENSIONS, "mov_text", false, COPY_MP4, "MP4"};
