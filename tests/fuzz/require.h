// What a fuzz target requires of the code under test: a broken requirement
// names itself and aborts, which the fuzzer reports as a crash.
#pragma once

#include <cstdio>
#include <cstdlib>

inline void Require(bool holds, const char *what)
{
    if (!holds) {
        std::fprintf(stderr, "%s\n", what);
        std::abort();
    }
}
