// Fuzz target: the subtitle reader over arbitrary file content, from seeds of
// each format that tests/muxers/subtitle_files.py writes. Whatever the bytes,
// the reader ends, reads nothing outside the file, and what it gives adds
// up: events no more than the file's bytes allow, each of bytes within the
// file, and the layout's sums agreeing with the events.
#include "core/containers/subtitle_track.h"
#include "core/readers/subtitle_stream.h"
#include "tests/fuzz/fuzz_memory.h"

namespace {
struct Sink {
    size_t size;
    double eventBytes;
    SubtitleTrack track;
};

void CheckEvent(void *context, const SubtitleEvent &e)
{
    Sink &sink = *static_cast<Sink *>(context);
    double size = double(sink.size);
    // A start may be negative (hours with a sign), a duration not.
    Require(e.startMs == e.startMs && e.durationMs >= 0, "a start, and a duration not negative");
    // A text event's bytes are its own lines; mkvmerge's CR LF at most doubles them.
    Require(e.matroskaBytes >= 0 && e.mkvmergeBytes >= 0 && e.movTextBytes >= 0 &&
                e.styleRuns >= 0, "sizes are not negative");
    Require(e.mkvmergeBytes <= 2 * size + 32 && e.movTextBytes <= 2 * size, "bytes within the file");
    sink.eventBytes += e.matroskaBytes;
    AddSubtitleEvent(&sink.track, e);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzMemory m = {data, size};
    int format = SubtitleFormatOf(ReadFuzzMemory, &m, size);
    Sink sink = {size, 0, NewSubtitleTrack(format)};
    SubtitleStreamInfo info = ReadSubtitleStream(ReadFuzzMemory, &m, size, CheckEvent, &sink);
    FinishSubtitleTrack(&sink.track, info);
    if (info.format < 0) {
        Require(info.refusal != SUBTITLE_TAKEN && info.at <= size, "a refusal names its place");
        return 0;
    }
    Require(info.format == format && info.format < SUBTITLE_FORMATS, "the format of the first bytes");
    Require(info.events >= 1 && info.events <= double(size), "events within the file");
    Require(sink.eventBytes <= 2 * double(size) + 10 * info.events, "event bytes within the file");
    Require(info.headerBytes >= 0 && info.headerBytes <= double(size) + 1, "a header within the file");
    Require(sink.track.events == info.events, "every event laid out");
    if (info.format != SUBTITLES_PGS)
        Require(sink.track.movSamples >= info.events && sink.track.movSamples <= 2 * info.events + 2 &&
                    sink.track.movChunks <= sink.track.movSamples &&
                    sink.track.movSttsEntries <= sink.track.movSamples,
                "mov_text: a sample per event, an empty one between at most");
    Require(info.damageCount >= 0 && info.firstDamageAt <= size, "damage within the file");
    return 0;
}
