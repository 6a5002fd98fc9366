// WebM as ffmpeg 5.1 writes it: its Matroska muxer restricted to WebM's
// formats, without CRC-32 elements, and with a shorter header. The same
// clusters, blocks and cues as its Matroska.
#include "core/containers/matroska_model.h"

#include <math.h>

// EBML header with the DocType "webm" (36), Segment (12), SeekHead (64),
// Void (97), Info (55); the video's and the audio tracks' entries and tags
// as in ffmpeg's Matroska, less that file's CRC-32 elements of Tracks and
// Tags.
static const double FIXED_BYTES = 36 + 12 + 64 + 97 + 55 - 2 * CRC32_BYTES;

// Of the formats the models know, WebM takes Opus alone, as its frames.
static const FormatStorage STORAGE[] = {
    {"ffmpeg writes no MP3 into webm", false, false, false},
    {"ffmpeg writes no MP3 into webm", false, false, false},
    {"ffmpeg writes no AC3 into webm", false, false, false},
    {"ffmpeg writes no AAC into webm", false, false, false},
    {"ffmpeg writes no E-AC3 into webm", false, false, false},
    {0, false, false, false},
    {"ffmpeg writes no FLAC into webm", false, false, false},
};
static_assert(RowCount(STORAGE) == CONTAINER_FORMAT_COUNT, "a row per format");

// VP9 and AV1 (and VP8, which the models do not know).
static const char *const VIDEO_REFUSALS[] = {"ffmpeg writes no H.264 into webm",
                                             "ffmpeg writes no HEVC into webm", 0, 0};
static_assert(RowCount(VIDEO_REFUSALS) == VIDEO_FORMAT_COUNT, "a row per video format");

// WebM takes WebVTT alone of the subtitles, none of those the reader knows.
static const double SUBTITLE_TRACK_BYTES[] = {NAN, NAN, NAN, NAN};
static_assert(RowCount(SUBTITLE_TRACK_BYTES) == SUBTITLE_FORMATS, "a row per format");

static const MatroskaMuxer WEBM = {
    .fixedBytes = FIXED_BYTES,
    .videoTrackBytes = FFMPEG_VIDEO_TRACK_BYTES,
    .audioTrackBytes = FFMPEG_AUDIO_TRACK_BYTES,
    .storage = STORAGE,
    .clusterLimitBytes = 5242880,
    .keyframeCutBytes = 4096,
    .startsWithHeldPacket = true,
    .crcBytes = 0,
    .cueRelativeBytes = 2,
    .laces = false,
    .statistics = false,
    .repeatsParameterSets = false,
    .copiedBytes = FFMPEG_COPIED_BYTES,
    .subtitleCueBytes = FFMPEG_SUBTITLE_CUE_BYTES,
    .copiesTags = true,
    .aacConfigBytes = FFMPEG_ADTS_AAC_BYTES,
    .chapters = &FFMPEG_CHAPTERS,
    .subtitleTrackBytes = SUBTITLE_TRACK_BYTES,
    .subtitleForm = FORM_FFMPEG};

// Attachments and chapters are not measured in ffmpeg's WebM: refused.
// WebM takes WebVTT alone, which the subtitle reader does not read.
static const char WEBVTT_ONLY[] = "ffmpeg's webm takes WebVTT only; choose mkv";
static const char *const SUBTITLE_REFUSALS[] = {WEBVTT_ONLY, WEBVTT_ONLY, WEBVTT_ONLY, WEBVTT_ONLY};
static_assert(RowCount(SUBTITLE_REFUSALS) == SUBTITLE_FORMATS, "a row per subtitle format");

static const char *const EXTENSIONS[] = {"webm", 0};

const ContainerRecord WEBM_FFMPEG = {CONTAINER_WEBM, MUXER_FFMPEG,
                                     {SumOfParts<PartsOf<WEBM>>, PartsOf<WEBM>}, STORAGE,
                                     VIDEO_REFUSALS, false, false, SUBTITLE_REFUSALS, "webm",
                                     EXTENSIONS, "copy", false, COPY_WEBM, "WebM"};
