// What tells one Matroska muxer from another, and the model they share: ffmpeg's
// Matroska and WebM and mkvmerge write the same structures with different
// sizes, limits and choices.
#pragma once

#include "core/containers/container_registry.h"
#include "core/containers/subtitle_track.h"

static const double CRC32_BYTES = 6; // ffmpeg's CRC-32 element: in each cluster, the cues, ...
// ffmpeg's cue point for each subtitle block, fitted on its copies of the
// test source's subrip stream.
static const double FFMPEG_SUBTITLE_CUE_BYTES = 20;
// ffmpeg's AAC decoder configuration taken from ADTS headers: its CodecPrivate (5),
// the output sampling frequency, and the Void of 310 bytes it reserves for
// the configuration; fitted on its copy of the test source's AAC from
// MPEG-TS.
static const double FFMPEG_ADTS_AAC_BYTES = 337;

// How a muxer writes the Chapters: the EditionEntry's elements before its
// ChapterAtoms, and the width of its size (0: the shortest); a ChapterAtom's
// elements but its title and the values of its times and UID; whether its
// UID is the chapter's number (else 8 bytes counted with the elements) and
// it has its end; the Void written after the Chapters.
struct MatroskaChapters {
    double editionBytes;
    double editionSizeBytes;
    double atomBytes;
    bool uidIsNumber;
    bool ends;
    double voidBytes;
};

struct MatroskaMuxer {
    // EBML header, Segment, SeekHead, Void and Info, and the video track's
    // tags where they do not follow its format.
    double fixedBytes;
    // The video track's entry with its CodecPrivate, and its tags, by video
    // format (VIDEO_*).
    const double *videoTrackBytes;
    // An audio track's entry with its CodecPrivate, and its tags, by format
    // index: MP3 (CBR, VBR), AC3, AAC, E-AC3, Opus, FLAC.
    const double *audioTrackBytes;
    const FormatStorage *storage; // by format index
    double clusterLimitBytes; // a cluster's largest size
    double keyframeCutBytes;  // a keyframe starts a cluster once it holds more
    // ffmpeg holds one audio packet back and writes it first in the next
    // cluster: with other streams a cluster starts about at the video's
    // decoding time, not at the picture that cut it.
    bool startsWithHeldPacket;
    double crcBytes;          // per cluster and in the cues
    double cueRelativeBytes;  // with audio, ffmpeg's keyframe follows its cluster's audio blocks
    bool laces;
    bool statistics;          // per-track tags with the counts of frames and bytes
    bool repeatsParameterSets; // HEVC's into the frames from a codec header that alone holds them
    // A copied stream's TrackEntry and tags around its CodecPrivate, by
    // kind; an attachment's AttachedFile around its name, type and data.
    const double *copiedBytes;
    double subtitleCueBytes;  // a cue point per subtitle block
    bool copiesTags;          // a copied stream's tags, each in a SimpleTag
    // A copied AAC stream whose configuration the source does not hold
    // (ADTS in MPEG-TS): the one the muxer writes, and what it reserves.
    double aacConfigBytes;
    const MatroskaChapters *chapters;
    // A subtitle track's entry and tags, by SubtitleFormat: SRT, ASS, SSA,
    // PGS; without ASS's CodecPrivate.
    const double *subtitleTrackBytes;
    MatroskaSubtitleForm subtitleForm;
};

// ffmpeg's rows of the video's and the audio tracks' entries and tags, with
// the CRC-32 elements of Tracks and Tags.
extern const double FFMPEG_VIDEO_TRACK_BYTES[];
extern const double FFMPEG_AUDIO_TRACK_BYTES[];
extern const MatroskaChapters FFMPEG_CHAPTERS;
extern const double FFMPEG_COPIED_BYTES[]; // by StreamKind

OverheadParts MatroskaParts(const MatroskaMuxer &muxer, const Inputs &inputs, double videoKbps,
                            double fileKb);

// The parts as this muxer writes them.
template <const MatroskaMuxer &Muxer>
OverheadParts PartsOf(const Inputs &in, double videoKbps, double fileKb)
{
    return MatroskaParts(Muxer, in, videoKbps, fileKb);
}
