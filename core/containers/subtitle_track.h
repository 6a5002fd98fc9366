// A subtitle track as the muxers lay out its events: Matroska's blocks, as
// ffmpeg and as mkvmerge write them, and ffmpeg's mov_text samples in MP4.
// Summed event by event as the subtitle reader gives them, then finished;
// the models read the sums. Plain data.
#pragma once

#include "core/readers/subtitle_stream.h"

enum MatroskaSubtitleForm { FORM_FFMPEG, FORM_MKVMERGE, MATROSKA_FORMS };

struct SubtitleTrack {
    int format; // SubtitleFormat
    double events;
    double packets; // ffmpeg's: a PGS segment each, a text event each
    double headerBytes[MATROSKA_FORMS]; // ASS and SSA: the CodecPrivate
    double movFontBytes; // the font name in mov_text's sample entry
    double payloadBytes[MATROSKA_FORMS]; // the events as each muxer stores them
    // Each event's block around its payload, IDs and sizes: text in a
    // BlockGroup with its Block and BlockDuration, PGS in a SimpleBlock.
    double blockBytes[MATROSKA_FORMS];
    // Text: each CueDuration's value, the event's duration in ms.
    double durationBytes;
    // mov_text: the samples (the events, and an empty sample wherever no
    // event shows), their bytes, and the stts entries; the empty samples
    // between two events, and the chunks and stsc entries when each of
    // those shares the chunk of the event after it.
    double movSamples, movBytes, movSttsEntries, movGaps, movChunks, movStscEntries;
    // Where the layout stands between two events.
    double endMs;        // the track's length so far
    double lastDtsMs;    // the last sample's start
    double lastDelta;    // the last stts entry's duration; -1 before the first
    double chunkSamples; // in the chunk being filled
    double lastChunkSamples; // in the chunk before; -1 before the first
};

// A track of this SubtitleFormat, without events.
SubtitleTrack NewSubtitleTrack(int format);
void AddSubtitleEvent(SubtitleTrack *track, const SubtitleEvent &event);
// After the last event: the reader's header, and mov_text's closing empty
// sample.
void FinishSubtitleTrack(SubtitleTrack *track, const SubtitleStreamInfo &info);

// The payload as the muxer stores it: mov_text's samples, or Matroska's
// blocks in this form.
double SubtitleStoredBytes(const SubtitleTrack &track, bool movText, MatroskaSubtitleForm form);

// A SubtitleSink that adds each event to the SubtitleTrack at context.
void AddSubtitleEventTo(void *track, const SubtitleEvent &event);
