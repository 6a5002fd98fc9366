#include "core/containers/subtitle_track.h"

#include "core/containers/ebml_widths.h"

static const double ELEMENT_ID_BYTES = 1; // BlockGroup, Block, SimpleBlock, BlockDuration
static const double BLOCK_HEADER_BYTES = 4; // track number, timecode, flags
// mkvmerge compresses PGS with zlib. A bitmap's compressed size is not known
// before muxing: counted as stored, zlib's header (2) and Adler-32 (4)
// around one stored deflate block (5), as incompressible data comes out.
static const double ZLIB_STORED_BYTES = 2 + 4 + 5;
// A mov_text sample: a 16-bit text length, the text, and with styles a
// styl box (size, type, entry count) of 12 bytes a run.
static const double MOV_TEXT_LENGTH_BYTES = 2;
static const double STYL_BOX_BYTES = 10;
static const double STYLE_RECORD_BYTES = 12;
// Without a Default style, ffmpeg's mov_text names the font "Serif".
static const double MOV_TEXT_FONT_BYTES = 5;

SubtitleTrack NewSubtitleTrack(int format)
{
    SubtitleTrack track = {};
    track.format = format;
    track.lastDelta = -1;
    track.lastChunkSamples = -1;
    return track;
}

// The bytes around a payload: a SimpleBlock, or a BlockGroup with the Block
// and its BlockDuration.
static double BlockBytes(double payload, bool grouped, double durationMs)
{
    double block = ELEMENT_ID_BYTES + EbmlSizeBytes(BLOCK_HEADER_BYTES + payload) +
                   BLOCK_HEADER_BYTES;
    if (!grouped)
        return block;
    double duration = ELEMENT_ID_BYTES + 1 + UintBytes(durationMs);
    double content = block + payload + duration;
    return ELEMENT_ID_BYTES + EbmlSizeBytes(content) + content - payload;
}

// A mov_text sample at dtsMs; newChunk where video samples lie before it.
static void AddSample(SubtitleTrack *t, double dtsMs, double bytes, bool newChunk)
{
    if (t->movSamples > 0) {
        double delta = dtsMs - t->lastDtsMs;
        if (delta != t->lastDelta)
            t->movSttsEntries += 1;
        t->lastDelta = delta;
    }
    if (newChunk) {
        if (t->movChunks > 0) {
            t->movStscEntries += t->chunkSamples != t->lastChunkSamples;
            t->lastChunkSamples = t->chunkSamples;
        }
        t->movChunks += 1;
        t->chunkSamples = 0;
    }
    t->chunkSamples += 1;
    t->movSamples += 1;
    t->movBytes += bytes;
    t->lastDtsMs = dtsMs;
}

// ffmpeg's MP4 muxer ends each event with an empty sample where the next
// starts later, written just before that event (so in its chunk), and
// starts the track with one when the first event starts late.
void AddSubtitleEvent(SubtitleTrack *t, const SubtitleEvent &e)
{
    t->events += 1;
    t->packets += e.segments > 0 ? e.segments : 1;
    bool text = t->format != SUBTITLES_PGS;
    for (int form = 0; form < MATROSKA_FORMS; ++form) {
        double stored = form == FORM_FFMPEG ? e.matroskaBytes : e.mkvmergeBytes;
        if (!text && form == FORM_MKVMERGE)
            stored += ZLIB_STORED_BYTES;
        t->payloadBytes[form] += stored;
        t->blockBytes[form] += BlockBytes(stored, text, e.durationMs);
    }
    if (!text)
        return;
    t->durationBytes += UintBytes(e.durationMs);
    bool gap = e.startMs > t->endMs;
    if (t->movSamples == 0 && gap) {
        AddSample(t, 0, MOV_TEXT_LENGTH_BYTES, true);
        gap = false;
    }
    if (gap) {
        AddSample(t, t->endMs, MOV_TEXT_LENGTH_BYTES, true);
        t->movGaps += 1;
    }
    double styles = e.styleRuns > 0 ? STYL_BOX_BYTES + e.styleRuns * STYLE_RECORD_BYTES : 0;
    AddSample(t, e.startMs, MOV_TEXT_LENGTH_BYTES + e.movTextBytes + styles, !gap);
    t->endMs = e.startMs + e.durationMs;
}

void FinishSubtitleTrack(SubtitleTrack *t, const SubtitleStreamInfo &info)
{
    t->headerBytes[FORM_FFMPEG] = info.headerBytes;
    t->headerBytes[FORM_MKVMERGE] = info.mkvmergeHeaderBytes;
    t->movFontBytes = info.defaultFontBytes > 0 ? info.defaultFontBytes : MOV_TEXT_FONT_BYTES;
    if (t->format == SUBTITLES_PGS || t->movSamples == 0)
        return;
    AddSample(t, t->endMs, MOV_TEXT_LENGTH_BYTES, true);
    // Its duration is 0: an stts entry of its own unless the one before is 0.
    t->movSttsEntries += t->lastDelta != 0;
    t->movStscEntries += t->chunkSamples != t->lastChunkSamples;
}

double SubtitleStoredBytes(const SubtitleTrack &t, bool movText, MatroskaSubtitleForm form)
{
    return movText ? t.movBytes : t.payloadBytes[form];
}

void AddSubtitleEventTo(void *track, const SubtitleEvent &event)
{
    AddSubtitleEvent((SubtitleTrack *)track, event);
}
