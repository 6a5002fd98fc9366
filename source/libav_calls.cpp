#include "source/libav_calls.h"

#include <dlfcn.h>
#include <stdio.h>

// The versions of the libraries whose headers the reader was built with, each
// after those it needs: one opened from the build's library folder then finds
// them loaded already.
#define LIBAV_SONAME(library, major) "lib" #library ".so." AV_STRINGIFY(major)
static const char *const SONAMES[] = {
    LIBAV_SONAME(avutil, LIBAVUTIL_VERSION_MAJOR),
    LIBAV_SONAME(avcodec, LIBAVCODEC_VERSION_MAJOR),
    LIBAV_SONAME(avformat, LIBAVFORMAT_VERSION_MAJOR),
};
enum { LIB_avutil, LIB_avcodec, LIB_avformat, LIBRARIES };

// Where pkg-config found the libraries, when that is no folder the dynamic
// loader searches itself (FFmpeg installed under a prefix of its own), else by
// name alone.
static void *Open(const char *soname)
{
#ifdef LIBAV_LIBRARY_DIR
    char path[512];
    snprintf(path, sizeof path, "%s/%s", LIBAV_LIBRARY_DIR, soname);
    if (void *handle = dlopen(path, RTLD_NOW | RTLD_LOCAL))
        return handle;
#endif
    return dlopen(soname, RTLD_NOW | RTLD_LOCAL);
}

static LibavCalls g_calls;
static bool g_tried, g_loaded;
static char g_error[160];

static bool Load()
{
    void *handles[LIBRARIES];
    for (int i = 0; i < LIBRARIES; ++i)
        if (!(handles[i] = Open(SONAMES[i]))) {
            snprintf(g_error, sizeof g_error, "FFmpeg's libraries: %s", dlerror());
            return false;
        }
#define LIBAV_CALL_LOOKUP(library, name)                                               \
    g_calls.name = (decltype(g_calls.name))dlsym(handles[LIB_##library], #name);       \
    if (!g_calls.name) {                                                               \
        snprintf(g_error, sizeof g_error, "FFmpeg's libraries: no %s in %s", #name,    \
                 SONAMES[LIB_##library]);                                              \
        return false;                                                                  \
    }
    LIBAV_CALLS(LIBAV_CALL_LOOKUP)
#undef LIBAV_CALL_LOOKUP
    return true;
}

const LibavCalls *LibavCallsLoaded(const char **why)
{
    if (!g_tried) {
        g_tried = true;
        g_loaded = Load();
    }
    *why = g_error;
    return g_loaded ? &g_calls : 0;
}
