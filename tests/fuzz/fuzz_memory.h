// What the readers' fuzz targets share: the input as a file that the reader
// reads through its callback, and a property that must hold.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

struct FuzzMemory {
    const uint8_t *data;
    size_t size;
};

// A ReadBytes over a FuzzMemory.
inline long ReadFuzzMemory(void *context, unsigned long long offset, unsigned char *buffer,
                           long count)
{
    const FuzzMemory &m = *static_cast<const FuzzMemory *>(context);
    if (offset > m.size)
        std::abort(); // the reader asks only within the size it was given
    size_t n = m.size - offset < size_t(count) ? m.size - offset : size_t(count);
    std::memcpy(buffer, m.data + offset, n);
    return long(n);
}

inline void Require(bool holds, const char *what)
{
    if (!holds) {
        std::fprintf(stderr, "%s\n", what);
        std::abort();
    }
}
