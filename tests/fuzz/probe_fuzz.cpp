// Fuzz target: the source reader, with FFmpeg's own libraries in the process,
// over arbitrary file content in a memory file (memfd) that it opens by its
// name. Whatever the bytes, the reader ends, and what it says adds up: a
// refusal says why, a read file names its format, and every length is a
// number of no less than 0.
#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "source/probe.h"
#include "tests/fuzz/require.h"

static SourceInfo g_info;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int fd = memfd_create("probe_fuzz", 0);
    Require(fd >= 0, "a memory file");
    Require(ftruncate(fd, 0) == 0 && pwrite(fd, data, size, 0) == ssize_t(size), "the input written");
    char path[64];
    snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
    if (!ProbeSource(path, &g_info, 0, 0)) {
        Require(g_info.error[0] != '\0', "a refusal says why");
        return 0;
    }
    Require(g_info.error[0] == '\0' && g_info.demuxer[0] != '\0', "a format");
    Require(g_info.streamCount >= 0 && std::isfinite(g_info.seconds) && g_info.seconds >= 0,
            "a length");
    for (int i = 0; i < g_info.streamCount && i < SOURCE_STREAMS_MAX; ++i) {
        const SourceStream &s = g_info.streams[i];
        Require(std::isfinite(s.seconds) && s.seconds >= 0, "a stream's length");
        Require(s.adtsBytes <= s.bytes, "ADTS headers among the bytes");
    }
    return 0;
}
