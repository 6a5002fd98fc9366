// Matroska as ffmpeg 5.1 and mkvmerge 74 write it: a SimpleBlock per frame
// (ffmpeg) or per lace of about eight audio frames (mkvmerge), a cluster at
// each keyframe and after at most 5 s, one cue point per keyframe.
#include <math.h>

#include "core/audio_formats.h"
#include "core/containers/chapter_list.h"
#include "core/containers/container_registry.h"
#include "core/containers/ebml_widths.h"
#include "core/containers/frame_parity.h"
#include "core/containers/matroska_model.h"
#include "core/containers/portable_math.h"
#include "core/containers/stream_plan.h"
#include "core/containers/subtitle_track.h"
#include "core/containers/video_frame_sizes.h"
#include "core/readers/first_pass_log.h"

static const double BLOCK_ID_BYTES = 1;     // SimpleBlock
static const double BLOCK_HEADER_BYTES = 4; // track number, timecode, flags
static const double BLOCK_FIXED_BYTES = BLOCK_ID_BYTES + BLOCK_HEADER_BYTES;
static const double TWO_BYTE_SIZE_MAX = 16382; // the largest EBML size in 2 bytes
static const double SMALL_RELATIVE_BYTES = 1;  // a keyframe first in its cluster
static const double CLUSTER_ID_BYTES = 4;
static const double CLUSTER_TIMESTAMP_BYTES = 2; // its ID and size, before the value
static const double CUES_ID_BYTES = 4;
// A cue point: CuePoint ID and size (2), CueTime ID and size (2),
// CueTrackPositions ID and size (2), CueTrack (3), CueClusterPosition ID
// and size (2), CueRelativePosition ID and size (2), before the values.
static const double CUE_POINT_BYTES = 2 + 2 + 2 + 3 + 2 + 2;
static const double CLUSTER_SECONDS = 5; // both muxers' longest cluster in time
// mkvmerge laces eight audio frames, and a new cluster cuts the lace it falls
// in short: 7/16 of a block more per cluster, for a cut anywhere in the eight.
static const double LACE_FRAMES = 8;
static const double SHORT_LACES_PER_CLUSTER = 7.0 / 16;
static const double XIPH_LACE_STEP = 255; // a Xiph lace size takes a byte per 255
// Copied streams' fixed bytes, by kind and muxer (see the tables below).
static const double COPIED_AUDIO_FFMPEG = 60 + 54, COPIED_SUBTITLE_FFMPEG = 50 + 54,
                    COPIED_ATTACHMENT_FFMPEG = 30;
static const double COPIED_AUDIO_MKVMERGE = 44 + 60 + 315, COPIED_SUBTITLE_MKVMERGE = 44 + 50 + 315,
                    COPIED_ATTACHMENT_MKVMERGE = 30, SUBTITLE_CUE_MKVMERGE = 20;
static const double ATTACHMENTS_ID_BYTES = 4;
static const double ATTACHED_FILE_ID_BYTES = 2;
// FileName, FileMimeType and FileData: each an ID of 2 bytes and its size.
static const double FILE_ELEMENT_ID_BYTES = 2;
static const double FILE_UID_BYTES = 2 + 1 + 8; // ID, size, 8 bytes of the UID
static const double CHAPTERS_ID_BYTES = 4;
static const double EDITION_ENTRY_ID_BYTES = 2;
static const double CHAPTER_ATOM_ID_BYTES = 1;
static const double NS_PER_SECOND = 1e9; // chapter times are in nanoseconds

// ffmpeg: EditionFlagDefault, and the EditionEntry's size written in 8 bytes
// before it is known; a ChapterAtom's ChapterUID (3), ChapterTimeStart (2),
// ChapterTimeEnd (2), ChapterDisplay (2) with ChapString (2) and
// ChapLanguage "und" (6): IDs and sizes.
const MatroskaChapters FFMPEG_CHAPTERS = {
    .editionBytes = 4,
    .editionSizeBytes = 8,
    .atomBytes = 3 + 2 + 2 + 2 + 2 + 6,
    .uidIsNumber = true,
    .ends = true,
    .voidBytes = 0};

// ffmpeg: SeekHead (70), Void (91), Info (80). The video's TrackEntry and
// tags (the MP4 source's brands and the track's handler, encoder and
// duration), with the CRC-32 elements of Tracks and Tags, by video format:
// x264's 145 and 293 (its avcC in the CodecPrivate); libx265's hvcC with
// x265's settings text (2,368 more, within 10 bytes for any preset or rate
// measured with libx265 3.5); VP9 without a CodecPrivate, AV1 with its
// av1C (less than x264's).
const double FFMPEG_VIDEO_TRACK_BYTES[] = {145 + 293, 145 + 293 + 2368, 145 + 293 - 64,
                                           145 + 293 - 41};
static_assert(RowCount(FFMPEG_VIDEO_TRACK_BYTES) == VIDEO_FORMAT_COUNT, "a row per video format");
// Audio: TrackEntry and tags (a DURATION tag, more from .m4a, .mp3 and .ogg
// sources); Opus adds two BlockGroups (18) for its trimming.
const double FFMPEG_AUDIO_TRACK_BYTES[] = {69 + 79, 69 + 79,       65 + 54, 70 + 117,
                                           66 + 54, 101 + 91 + 18, 111 + 54};
static_assert(RowCount(FFMPEG_AUDIO_TRACK_BYTES) == CONTAINER_FORMAT_COUNT, "a row per format");
// Every format as its frames, without ADTS headers or a leading packet.
static const FormatStorage FFMPEG_STORAGE[] = {
    {0, false, false, false}, {0, false, false, false}, {0, false, false, false},
    {0, false, false, false}, {0, false, false, false}, {0, false, false, false},
    {0, false, false, false},
};
static_assert(RowCount(FFMPEG_STORAGE) == CONTAINER_FORMAT_COUNT, "a row per format");
// The TrackEntry (S_TEXT/UTF8 52, S_TEXT/ASS and S_HDMV/PGS 51) and the
// DURATION tag (54), as files of each format alone show them.
static const double FFMPEG_SUBTITLE_TRACK_BYTES[] = {52 + 54, 51 + 54, 51 + 54, 51 + 54};
static_assert(RowCount(FFMPEG_SUBTITLE_TRACK_BYTES) == SUBTITLE_FORMATS, "a row per format");
// Fitted on ffmpeg's stream copies of the test source's streams (ac3, aac,
// opus, subrip, a 3000-byte font): a TrackEntry with its Audio element or
// none, the DURATION tag; an AttachedFile with its UID and the Attachments
// element with its SeekHead entry.
const double FFMPEG_COPIED_BYTES[] = {COPIED_AUDIO_FFMPEG, COPIED_SUBTITLE_FFMPEG,
                                      COPIED_ATTACHMENT_FFMPEG};
static_assert(RowCount(FFMPEG_COPIED_BYTES) == STREAM_ATTACHMENT + 1, "a row per kind");
static const MatroskaMuxer FFMPEG = {
    .fixedBytes = 40 + 12 + 70 + 91 + 80,
    .videoTrackBytes = FFMPEG_VIDEO_TRACK_BYTES,
    .audioTrackBytes = FFMPEG_AUDIO_TRACK_BYTES,
    .storage = FFMPEG_STORAGE,
    .clusterLimitBytes = 5242880,
    .keyframeCutBytes = 4096,
    .startsWithHeldPacket = true,
    .crcBytes = CRC32_BYTES,
    .cueRelativeBytes = 2,
    .laces = false,
    .statistics = false,
    .repeatsParameterSets = false,
    .copiedBytes = FFMPEG_COPIED_BYTES,
    .subtitleCueBytes = FFMPEG_SUBTITLE_CUE_BYTES,
    .copiesTags = true,
    .aacConfigBytes = FFMPEG_ADTS_AAC_BYTES,
    .chapters = &FFMPEG_CHAPTERS,
    .subtitleTrackBytes = FFMPEG_SUBTITLE_TRACK_BYTES,
    .subtitleForm = FORM_FFMPEG};

// mkvmerge: SeekHead (67), Info (134), the reserved Void (5130, 44 more per
// audio track); the video's tags (321 and the digits of its statistics).
// The video's TrackEntry (140 with x264's avcC) by video format, with the
// Void after Tracks as its size changes it: libx265's own stream 2,297 more
// (the hvcC mkvmerge builds of its parameter sets and its colour elements,
// fitted on three streams of libx265 3.5 at 320x180), VP9 with a
// CodecPrivate of mkvmerge's 11 more, AV1's av1C and no FlagLacing 39 less. Audio: TrackEntry and statistics tags
// (315 and the digits); Opus adds its encoder tag and a BlockGroup for the end
// trimming; FLAC's CodecPrivate holds all its header blocks, 8 KB of padding
// as ffmpeg's encoder writes them.
static const double MKVMERGE_AUDIO_TRACK_BYTES[] = {
    44 + 63 + 315, 44 + 63 + 315,           44 + 59 + 315,  44 + 67 + 315,
    44 + 60 + 315, 44 + 87 + 315 + 64 + 13, 44 + 8357 + 315};
static_assert(RowCount(MKVMERGE_AUDIO_TRACK_BYTES) == CONTAINER_FORMAT_COUNT, "a row per format");
static const double MKVMERGE_VIDEO_TRACK_BYTES[] = {140, 140 + 2297, 140 + 11, 140 - 39};
static_assert(RowCount(MKVMERGE_VIDEO_TRACK_BYTES) == VIDEO_FORMAT_COUNT,
              "a row per video format");
// An MP3 source's Xing or Info frame stays as an audio frame.
static const FormatStorage MKVMERGE_STORAGE[] = {
    {0, false, false, true},  {0, false, false, true},  {0, false, false, false},
    {0, false, false, false}, {0, false, false, false}, {0, false, false, false},
    {0, false, false, false},
};
static_assert(RowCount(MKVMERGE_STORAGE) == CONTAINER_FORMAT_COUNT, "a row per format");
// The TrackEntry (PGS with its zlib ContentEncoding), the Void reserved
// for it (37, PGS 53), and the statistics tags (315 and the digits).
static const double MKVMERGE_SUBTITLE_TRACK_BYTES[] = {49 + 37 + 315, 48 + 37 + 315,
                                                       48 + 37 + 315, 57 + 53 + 315};
static_assert(RowCount(MKVMERGE_SUBTITLE_TRACK_BYTES) == SUBTITLE_FORMATS, "a row per format");
// Fitted on mkvmerge's copies of the same streams: as ffmpeg's, with the
// statistics tags and the reserved space per track.
static const double MKVMERGE_COPIED_BYTES[] = {COPIED_AUDIO_MKVMERGE, COPIED_SUBTITLE_MKVMERGE,
                                               COPIED_ATTACHMENT_MKVMERGE};
static_assert(RowCount(MKVMERGE_COPIED_BYTES) == STREAM_ATTACHMENT + 1, "a row per kind");
// mkvmerge: EditionFlagHidden, EditionFlagDefault, EditionFlagOrdered (4
// each) and EditionUID (11); a ChapterAtom's ChapterUID (11),
// ChapterTimeStart (2), ChapterFlagHidden (3), ChapterFlagEnabled (4),
// ChapterDisplay (2) with ChapString (2), ChapLanguage "eng" (6) and
// ChapLanguageIETF "en" (5); a Void of 103 bytes after the Chapters.
static const MatroskaChapters MKVMERGE_CHAPTERS = {
    .editionBytes = 4 + 4 + 4 + 11,
    .editionSizeBytes = 0,
    .atomBytes = 11 + 2 + 3 + 4 + 2 + 2 + 6 + 5,
    .uidIsNumber = false,
    .ends = false,
    .voidBytes = 103};
static const MatroskaMuxer MKVMERGE = {
    .fixedBytes = 40 + 12 + 67 + 134 + 5130 + 321,
    .videoTrackBytes = MKVMERGE_VIDEO_TRACK_BYTES,
    .audioTrackBytes = MKVMERGE_AUDIO_TRACK_BYTES,
    .storage = MKVMERGE_STORAGE,
    .clusterLimitBytes = 1500000,
    .keyframeCutBytes = 0,
    .startsWithHeldPacket = false,
    .crcBytes = 0,
    .cueRelativeBytes = 1,
    .laces = true,
    .statistics = true,
    .repeatsParameterSets = true,
    .copiedBytes = MKVMERGE_COPIED_BYTES,
    .subtitleCueBytes = SUBTITLE_CUE_MKVMERGE,
    .copiesTags = false,
    .aacConfigBytes = 0, // within its reserved Void
    .chapters = &MKVMERGE_CHAPTERS,
    .subtitleTrackBytes = MKVMERGE_SUBTITLE_TRACK_BYTES,
    .subtitleForm = FORM_MKVMERGE};

static double AudioTrackHeaderBytes(const MatroskaMuxer &m, int format)
{
    return format >= 0 && format < CONTAINER_FORMAT_COUNT ? m.audioTrackBytes[format] : NAN;
}

static const double CODEC_PRIVATE_ID_BYTES = 2;
// A SimpleTag (ID and size) with its TagName and TagString (IDs and sizes).
static const double SIMPLE_TAG_BYTES = 3 + 3 + 3;
static const double FILE_DATA_ID_BYTES = 2;

// A copied stream's header: its codec header in a CodecPrivate, or an
// attachment's data in its FileData (its bytes are the stream's payload).
static double CopiedHeaderBytes(const MatroskaMuxer &m, const AudioPlan &a)
{
    double bytes = m.copiedBytes[a.kind] + a.codecHeaderBytes;
    if (m.copiesTags)
        bytes += a.tags * SIMPLE_TAG_BYTES + a.tagBytes;
    if (a.kind == STREAM_ATTACHMENT)
        return bytes + FILE_DATA_ID_BYTES + EbmlSizeBytes(a.bytes);
    if (a.format == FORMAT_AAC && a.codecHeaderBytes == 0)
        return bytes + m.aacConfigBytes;
    return bytes + (a.codecHeaderBytes > 0
                        ? CODEC_PRIVATE_ID_BYTES + EbmlSizeBytes(a.codecHeaderBytes) : 0);
}

// The clusters: one at each keyframe, and one more each time 5 s pass or
// the cluster reaches its largest size without one (ffmpeg 5 MiB, mkvmerge
// 1.5 MB). Keyframe intervals vary (x264 adds keyframes at scene cuts):
// taken as exponential with the mean interval L, an interval holds
// 1 / (e^(t/L) - 1) extra clusters on average for a limit of t seconds.
static double Clusters(const MatroskaMuxer &m, const StreamPlan &p, double bytes)
{
    double interval = p.keyframes > 0 ? p.T / p.keyframes : p.T;
    if (interval <= 0 || bytes <= 0)
        return 1;
    double limit = fmin(CLUSTER_SECONDS, m.clusterLimitBytes / (bytes / p.T));
    return p.keyframes * (1 + 1 / ExpMinusOne(limit / interval));
}

// The clusters as the muxer cuts them along the first pass's frames, in
// the order it writes them (by decoding time): at a keyframe (ffmpeg's once
// the cluster holds 4 KB), and on the first packet whose time is 5 s or the
// largest size past the cluster's start. The other streams come between
// the frames at their mean rate, at the video's decoding time; a picture
// decoded ahead of its time (before its B-frames) may be the first past 5 s.
static double FirstPassClusters(const MatroskaMuxer &m, const StreamPlan &p, double bytes)
{
    const FirstPass &log = *p.firstPass;
    double otherPerFrame = p.N > 0 ? (bytes - p.videoBytes) / p.N : 0;
    bool others = otherPerFrame > 0;
    bool held = m.startsWithHeldPacket && others;
    double clusters = 0, start = 0, filled = 0;
    for (long i = 0; i < (long)log.frames; ++i) {
        double at = p.fps > 0 ? log.frame[i].display / p.fps : 0;
        double decoded = p.fps > 0 ? (i - p.delayFrames) / p.fps : 0;
        bool cut = i == 0 || (log.frame[i].keyframe && filled > m.keyframeCutBytes) ||
                   filled > m.clusterLimitBytes;
        if (cut) {
            clusters += 1;
            start = held ? fmin(at, decoded) : at;
            filled = 0;
        }
        double reached = held ? fmax(at, decoded) : at;
        while (reached - start > CLUSTER_SECONDS) {
            clusters += 1;
            double next = held ? fmin(decoded, start + CLUSTER_SECONDS)
                               : others ? start + CLUSTER_SECONDS : at;
            // A picture shown 5 s past its decoding starts its own cluster.
            start = next > start ? next : at;
            filled = 0;
        }
        filled += FirstPassFrameBytes(p, i) + otherPerFrame;
    }
    return clusters;
}

// The bytes around one lace of `frames` frames of `frameBytes`: mkvmerge
// (libmatroska) writes the shortest lacing: fixed when all frames are one
// size, else Xiph or EBML, Xiph at a tie, as its files show block by block.
// EBML takes the first size and the differences (one byte each: they stay
// within 63 of each other), Xiph a byte per 255 of every size but the last.
static double LaceHeaderBytes(const AudioPlan &a, double frames)
{
    double fixed = 1; // frame count
    double ebml = 1 + EbmlSizeBytes(a.frameBytes) + (frames - 2);
    double xiph = 1 + (frames - 1) * (floor(a.frameBytes / XIPH_LACE_STEP) + 1);
    double laced = fmin(xiph, ebml);
    if (a.packets.count > 0 && a.packets.oneSize)
        return fixed;
    if (!ConstantSizeFrames(a.format))
        return laced;
    // The encoder spreads the frames of the rarer size evenly: a lace is of
    // one size when none of them falls in it.
    double longer = LongerFrameShare(a);
    double same = fmax(0.0, 1 - frames * fmin(longer, 1 - longer));
    return same * fixed + (1 - same) * laced;
}

// A SimpleBlock's size field per frame, as counted when the packets were.
static double CountedSizeBytes(const StreamPackets &packets)
{
    double bytes = 0;
    for (int w = 0; w < EBML_SIZE_WIDTHS; ++w)
        bytes += packets.sizeWidths[w] * (w + 1);
    return bytes;
}

// Both muxers write a subtitle as a BlockGroup (ID and size) around its
// Block (ID, size, the 4 header bytes) and BlockDuration (ID, size and
// value of up to 2 bytes).
static const double SUBTITLE_GROUP_BYTES = 1 + 1 + BLOCK_FIXED_BYTES + 1 + 1 + 2;

static double SubtitleBlockBytes(const MatroskaMuxer &m, const AudioPlan &a)
{
    return a.frames * (SUBTITLE_GROUP_BYTES + m.subtitleCueBytes) + CountedSizeBytes(a.packets);
}

static double AudioBlockBytes(const MatroskaMuxer &m, const AudioPlan &a, double clusters)
{
    if (a.kind == STREAM_SUBTITLE)
        return SubtitleBlockBytes(m, a);
    if (a.kind == STREAM_ATTACHMENT)
        return 0;
    if (!m.laces && a.packets.count > 0)
        return a.frames * BLOCK_FIXED_BYTES + CountedSizeBytes(a.packets);
    if (!m.laces)
        return a.frames * (BLOCK_FIXED_BYTES + EbmlSizeBytes(a.frameBytes + BLOCK_HEADER_BYTES));
    double blocks = a.frames / LACE_FRAMES + SHORT_LACES_PER_CLUSTER * clusters;
    if (blocks <= 0)
        return 0;
    double frames = a.frames / blocks;
    double header = LaceHeaderBytes(a, frames);
    return blocks * (BLOCK_FIXED_BYTES + header +
                     EbmlSizeBytes(frames * a.frameBytes + BLOCK_HEADER_BYTES + header));
}

// A video frame's SimpleBlock: its size field takes 2 bytes up to 16,382
// (the frame and its 4 header bytes), 3 above, and 1 for a packet that shows
// a hidden picture; with the first pass, each frame's own width.
static double VideoSimpleBlocks(const StreamPlan &p)
{
    if (p.firstPass) {
        double bytes = 0;
        for (long i = 0; i < (long)p.firstPass->frames; ++i)
            bytes += BLOCK_FIXED_BYTES + EbmlSizeBytes(FirstPassFrameBytes(p, i) + BLOCK_HEADER_BYTES);
        return bytes;
    }
    return p.N * (BLOCK_FIXED_BYTES + 2) +
           VideoFramesAbove(p, TWO_BYTE_SIZE_MAX - BLOCK_HEADER_BYTES) - VideoShownFramePackets(p);
}

// mkvmerge reads HEVC as libx265 writes it on its own (.hevc): the codec
// header's NAL units (with x265's settings text) before the first frame,
// the VPS, SPS and PPS before every later keyframe, all of them the
// encoder's bytes, which its rate counts. From a file whose codec header
// alone holds them (ffmpeg's MP4 or Matroska) mkvmerge writes them into the
// frames as well: the bound of what the options cannot tell, as measured on
// libx265 3.5's veryfast encodes at 320x180 (2,377 and 2,384 bytes; 83 and
// 84).
static const double HEVC_FIRST_FRAME_NALS_BYTES = 2380;
static const double HEVC_PARAMETER_SETS_BYTES = 83.5;

static double ParameterSetsInFrames(const MatroskaMuxer &m, const StreamPlan &p)
{
    if (!m.repeatsParameterSets || p.video != VIDEO_HEVC || p.keyframes <= 0)
        return 0;
    return HEVC_FIRST_FRAME_NALS_BYTES + (p.keyframes - 1) * HEVC_PARAMETER_SETS_BYTES;
}

// A Cluster's own elements around its blocks of contentBytes.
static double Cluster(const MatroskaMuxer &m, const StreamPlan &p, double contentBytes)
{
    return CLUSTER_ID_BYTES + EbmlSizeBytes(contentBytes) + m.crcBytes + CLUSTER_TIMESTAMP_BYTES +
           MeanUintBytes(p.T * 1000);
}

// Both muxers cue every subtitle block: its CueTrackPositions (CueTrack,
// CueClusterPosition, CueRelativePosition, each with its ID and size, and
// for text a CueDuration) in a CuePoint (CueTime) of its own, as its time is
// rarely a keyframe's.
static const double SUBTITLE_CUE_BYTES = 2 + 3 + 2 + 2;
static const double CUE_DURATION_BYTES = 2;
static const double SUBTITLE_CUE_POINT_BYTES = 2 + 2;

static double SubtitleCues(const StreamPlan &p, const AudioPlan &a, double clusterBytes)
{
    const SubtitleTrack &t = *a.subtitle;
    double duration = t.format == SUBTITLES_PGS ? 0 : CUE_DURATION_BYTES;
    return t.events * (SUBTITLE_CUE_BYTES + duration + SUBTITLE_CUE_POINT_BYTES +
                       MeanUintBytes(p.T * 1000) + MeanUintBytes(p.fileBytes) +
                       MeanUintBytes(clusterBytes)) +
           t.durationBytes;
}

// The Cues: a CuePoint per keyframe, and the subtitles' cues.
static double Cues(const MatroskaMuxer &m, const StreamPlan &p, double subtitleCues)
{
    double cuePoints = p.keyframes * (CUE_POINT_BYTES + MeanUintBytes(p.T * 1000) +
                                      MeanUintBytes(p.fileBytes) +
                                      (AudioTracks(p) > 0 ? m.cueRelativeBytes : SMALL_RELATIVE_BYTES));
    cuePoints += subtitleCues;
    return CUES_ID_BYTES + EbmlSizeBytes(cuePoints) + m.crcBytes + cuePoints;
}

// An AttachedFile: FileName, FileMimeType, FileData and FileUID.
static double AttachedFile(const AudioPlan &a)
{
    double content = FILE_ELEMENT_ID_BYTES + EbmlSizeBytes(a.nameBytes) + a.nameBytes +
                     FILE_ELEMENT_ID_BYTES + EbmlSizeBytes(a.mimeBytes) + a.mimeBytes +
                     FILE_ELEMENT_ID_BYTES + EbmlSizeBytes(a.bytes) + a.bytes + FILE_UID_BYTES;
    return ATTACHED_FILE_ID_BYTES + EbmlSizeBytes(content) + content;
}

// The Attachments around its AttachedFiles of these bytes; none without.
static double Attachments(const MatroskaMuxer &m, double files)
{
    if (files <= 0)
        return 0;
    return ATTACHMENTS_ID_BYTES + EbmlSizeBytes(m.crcBytes + files) + m.crcBytes + files;
}

// The Chapters: one EditionEntry with a ChapterAtom per chapter.
static double Chapters(const MatroskaMuxer &m, const StreamPlan &p)
{
    if (p.chapters <= 0)
        return 0;
    double atoms = 0;
    for (int i = 0; i < p.chapters; ++i) {
        double start = ChapterStartSeconds(i, p.chapters, p.T) * NS_PER_SECOND;
        double end = ChapterStartSeconds(i + 1, p.chapters, p.T) * NS_PER_SECOND;
        double atom = m.chapters->atomBytes + ChapterTitleBytes(i) + UintBytes(start) +
                      (m.chapters->ends ? UintBytes(end) : 0) +
                      (m.chapters->uidIsNumber ? UintBytes(i + 1) : 0);
        atoms += CHAPTER_ATOM_ID_BYTES + EbmlSizeBytes(atom) + atom;
    }
    const MatroskaChapters &c = *m.chapters;
    double edition = c.editionBytes + atoms;
    double editionEntry = EDITION_ENTRY_ID_BYTES +
                          (c.editionSizeBytes > 0 ? c.editionSizeBytes : EbmlSizeBytes(edition)) +
                          edition;
    double content = m.crcBytes + editionEntry;
    return CHAPTERS_ID_BYTES + EbmlSizeBytes(content) + content + c.voidBytes;
}

// A subtitle track's entry with its CodecPrivate.
static double SubtitleTrackEntry(const MatroskaMuxer &m, const SubtitleTrack &t)
{
    double header = t.headerBytes[m.subtitleForm];
    double codecPrivate = header > 0 ? 2 + EbmlSizeBytes(header) + header : 0;
    return (t.format >= 0 && t.format < SUBTITLE_FORMATS ? m.subtitleTrackBytes[t.format] : NAN) +
           codecPrivate;
}

OverheadParts MatroskaParts(const MatroskaMuxer &m, const Inputs &in, double videoKbps,
                            double fileKb)
{
    StreamPlan p = PlanStreams(in, videoKbps, fileKb);
    double streamBytes = p.videoBytes;
    for (int i = 0; i < p.streams; ++i) {
        const AudioPlan &a = p.stream[i];
        streamBytes += a.tracks > 0 && a.kind != STREAM_ATTACHMENT ? a.tracks * a.bytes : 0;
    }
    double clusters = p.firstPass ? FirstPassClusters(m, p, streamBytes) : Clusters(m, p, streamBytes);
    double headers = m.fixedBytes, blocks = 0, payload = p.videoBytes;
    headers += p.video >= 0 && p.video < VIDEO_FORMAT_COUNT ? m.videoTrackBytes[p.video] : NAN;
    if (m.statistics)
        headers += Digits(videoKbps * 1000) + Digits(p.N) + Digits(p.videoBytes);
    OverheadParts parts = NoParts();
    blocks += VideoSimpleBlocks(p);
    AddStreamShare(&parts, 0, blocks);
    double attachedFiles = 0, attachedData = 0;
    double subtitles = 0;
    for (int i = 0; i < p.streams; ++i) {
        const AudioPlan &a = p.stream[i];
        if (a.tracks <= 0)
            continue;
        if (a.kind == STREAM_ATTACHMENT && !a.copiedCodec) {
            double file = AttachedFile(a);
            attachedFiles += file;
            attachedData += a.bytes;
            AddStreamShare(&parts, 1 + i, file - a.bytes);
            continue;
        }
        if (a.kind == STREAM_SUBTITLE && !a.copiedCodec) {
            headers += SubtitleTrackEntry(m, *a.subtitle);
            if (m.statistics)
                headers += Digits(p.T > 0 ? a.bytes * 8 / p.T : 0) + Digits(a.frames) + Digits(a.bytes);
            blocks += a.subtitle->blockBytes[m.subtitleForm];
            AddStreamShare(&parts, 1 + i, a.subtitle->blockBytes[m.subtitleForm]);
            payload += a.bytes;
            subtitles += 1;
            continue;
        }
        double header = a.copiedCodec ? CopiedHeaderBytes(m, a) : AudioTrackHeaderBytes(m, a.format);
        if (a.kind == STREAM_ATTACHMENT) {
            headers += header; // outside the clusters
            continue;
        }
        if (m.statistics)
            header += Digits(p.T > 0 ? a.bytes * 8 / p.T : 0) + Digits(a.frames) + Digits(a.bytes);
        headers += a.tracks * header;
        double trackBlocks = AudioBlockBytes(m, a, clusters);
        blocks += a.tracks * trackBlocks;
        AddStreamShare(&parts, 1 + i, trackBlocks);
        if (!a.copiedCodec && a.format >= 0 && a.format < CONTAINER_FORMAT_COUNT &&
            m.storage[a.format].keepsMp3Tag)
            headers += a.tracks * Mp3TagFrameBytes(a.format, a.sampleRate, a.frameBytes);
        payload += a.tracks * a.bytes;
    }
    double clusterBytes = Cluster(m, p, (payload + blocks) / clusters);
    double subtitleCues = 0;
    for (int i = 0; i < p.streams && subtitles > 0; ++i)
        if (p.stream[i].kind == STREAM_SUBTITLE && !p.stream[i].copiedCodec)
            subtitleCues += SubtitleCues(p, p.stream[i], (payload + blocks) / clusters);
    double cues = Cues(m, p, subtitleCues);

    AddPart(&parts, "headers", headers);
    AddPart(&parts, "blocks", blocks);
    AddPart(&parts, "clusters", clusters * clusterBytes);
    AddPart(&parts, "cues", cues);
    AddPart(&parts, "attachments", Attachments(m, attachedFiles) - attachedData);
    AddPart(&parts, "chapters", Chapters(m, p));
    AddUncertainty(&parts, ParameterSetsInFrames(m, p));
    return parts;
}

static const char *const EXTENSIONS[] = {"mkv", 0};

const ContainerRecord MKV_FFMPEG = {CONTAINER_MKV, MUXER_FFMPEG,
                                    {SumOfParts<PartsOf<FFMPEG>>, PartsOf<FFMPEG>}, FFMPEG_STORAGE,
                                    EVERY_VIDEO_FORMAT, true, true, EVERY_SUBTITLE_FORMAT,
                                    "matroska", EXTENSIONS, "copy", false, COPY_MATROSKA,
                                    "Matroska"};
const ContainerRecord MKV_MKVMERGE = {CONTAINER_MKV, MUXER_MKVMERGE,
                                      {SumOfParts<PartsOf<MKVMERGE>>, PartsOf<MKVMERGE>},
                                      MKVMERGE_STORAGE, EVERY_VIDEO_FORMAT, true, true,
                                      EVERY_SUBTITLE_FORMAT, 0, EXTENSIONS, "copy", false,
                                      COPY_MATROSKA, "Matroska"};
