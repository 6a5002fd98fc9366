// What a subtitle file holds: SRT, ASS or SSA, or PGS (a .sup file), told
// apart by content, as its events, each with its time and its bytes as the
// muxers store it. Pure: the bytes come through the caller's reader, each
// event goes to the caller's sink, and what is wrong with a file comes back
// as values.
#pragma once

#include "core/readers/audio_stream.h"

enum SubtitleFormat { SUBTITLES_SRT, SUBTITLES_ASS, SUBTITLES_SSA, SUBTITLES_PGS, SUBTITLE_FORMATS };

// The names the command line shows, by SubtitleFormat.
extern const char *const SUBTITLE_FORMAT_NAMES[];

// Why a file is not taken.
enum SubtitleRefusal {
    SUBTITLE_TAKEN,
    SUBTITLE_NOT_SUBTITLES, // neither SRT, ASS/SSA nor PGS by its first bytes
    SUBTITLE_READ_FAILED,   // the reader failed at `at`
    SUBTITLE_NO_EVENT,      // subtitles of a format, but no event
    SUBTITLE_TOO_LONG,      // a text line or an ASS header past SUBTITLE_LINE_BYTES at `at`
};

// The longest line the text reader keeps whole.
const int SUBTITLE_LINE_BYTES = 65536;

// One event: a text (an SRT block, an ASS Dialogue line) or a PGS display
// set (its segments up to the end segment).
struct SubtitleEvent {
    double startMs;
    double durationMs; // PGS: 0, a display set has none
    // As ffmpeg's Matroska muxer stores it: SRT the text lines joined by a
    // line feed; ASS and SSA the event line as Matroska holds it,
    // "ReadOrder,Layer,Style,Name,MarginL,MarginR,MarginV,Effect,Text"; PGS
    // each segment without its 10 bytes of "PG" and time stamps.
    double matroskaBytes;
    // PGS: its segments, each a packet of ffmpeg's; 0 for a text.
    double segments;
    // As mkvmerge stores it: SRT lines joined by CR LF, SSA's Layer empty.
    double mkvmergeBytes;
    // Text: as mov_text holds it, without tags, \N as a line feed; and the
    // styled runs its style box describes (bold, italic, underline, font).
    double movTextBytes;
    double styleRuns;
};

typedef void (*SubtitleSink)(void *context, const SubtitleEvent &event);

struct SubtitleStreamInfo {
    int format;   // SubtitleFormat; -1 when refused
    int refusal;  // SubtitleRefusal
    unsigned long long at; // where the refusal's cause is
    double events;
    // ASS and SSA: every line but the events, the CodecPrivate in Matroska:
    // as ffmpeg stores it (line feeds), and as mkvmerge does (CR LF, and
    // an empty line more).
    double headerBytes;
    double mkvmergeHeaderBytes;
    // The font of the style named Default (ASS and SSA), which mov_text's
    // sample entry names; 0 without one.
    double defaultFontBytes;
    int damageCount;       // SRT blocks without a time, PGS bytes that are no segment
    unsigned long long firstDamageAt;
};

// The format by the first bytes (SubtitleFormat), without reading the file
// whole; -1 when they are no subtitles.
int SubtitleFormatOf(ReadBytes read, void *context, unsigned long long fileBytes);

SubtitleStreamInfo ReadSubtitleStream(ReadBytes read, void *context, unsigned long long fileBytes,
                                      SubtitleSink sink, void *sinkContext);
