// The input of a reader's fuzz target as a file that the reader reads
// through its callback, and what the target requires of it.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "tests/fuzz/require.h"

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
