// Fuzz target: the first-pass reader over arbitrary text, from seeds that
// ffmpeg's first passes of libx264 and libx265 make. Whatever the text, the
// reader ends, writes no frame past its room, and what it takes adds up:
// every display number once, keyframes (if any) and ctts runs among the frames, the
// bits their sum; a refusal names a line of the text.
#include <cstdint>
#include <vector>

#include "core/readers/first_pass_log.h"
#include "tests/fuzz/require.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const char *text = reinterpret_cast<const char *>(data);
    long length = long(size);
    long room = FirstPassRoom(text, length);
    Require(room >= 1, "room for a frame");
    // Exactly the room asked for: ASan catches a frame written past it.
    std::vector<FirstPassFrame> frames(static_cast<size_t>(room));
    FirstPass log = ReadFirstPass(text, length, frames.data(), room);
    if (log.refusal != FIRST_PASS_TAKEN) {
        Require(log.line >= 1 && log.line <= room, "a refusal names a line of the text");
        return 0;
    }
    Require(log.frames >= 1 && log.frames < double(room), "frames within the lines");
    // None where a log cut out of a longer one holds no keyframe.
    Require(log.keyframes >= 0 && log.keyframes <= log.frames, "keyframes among the frames");
    Require(log.offsetRuns >= 1 && log.offsetRuns <= log.frames, "ctts runs among the frames");
    Require(log.delayFrames >= 0 && log.delayFrames <= 2, "a delay of 0 to 2 frames");
    double bits = 0;
    for (long i = 0; i < long(log.frames); ++i) {
        Require(log.frame[i].shown, "every display number once");
        bits += log.frame[i].bits;
    }
    Require(bits == log.bits, "the bits their sum");
    return 0;
}
