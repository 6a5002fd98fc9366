// Fuzz target: the frame reader over arbitrary file content, run once per
// format from seeds of that format that ffmpeg makes. Whatever the bytes, the
// reader ends, reads nothing outside the file, and what it takes adds up:
// frames and bytes no more than the file holds, headers among the frame
// bytes, every damaged place inside the file.
#include "core/containers/container_settings.h"
#include "core/readers/audio_stream.h"
#include "tests/fuzz/fuzz_memory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzMemory m = {data, size};
    AudioStreamInfo info = ReadAudioStream(ReadFuzzMemory, &m, size);
    double bytes = double(size);
    if (info.format < 0) {
        Require(info.refusal != AUDIO_TAKEN && info.at <= size, "a refusal names its place");
        return 0;
    }
    Require(info.format < CONTAINER_FORMAT_COUNT && info.refusal == AUDIO_TAKEN, "a format");
    Require(info.frames >= 1 && info.frames <= bytes, "frames within the file");
    Require(info.frameBytes >= info.frames - 1 && info.frameBytes <= bytes, "bytes within the file");
    Require(info.adtsBytes >= 0 && info.adtsBytes <= info.frameBytes, "ADTS headers among them");
    Require(info.leadingBytes >= 0 && info.leadingBytes <= info.frameBytes, "a leading packet among them");
    Require(info.sampleRate > 0 && info.frameSamples >= 0, "a rate");
    Require(info.damageCount >= 0 && info.damageBytes <= size, "damage within the file");
    for (int i = 0; i < info.damageCount && i < AUDIO_DAMAGE_KEPT; ++i)
        Require(info.damage[i].at + info.damage[i].bytes <= size, "a damaged place within the file");
    return 0;
}
