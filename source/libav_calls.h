// The functions of FFmpeg's libraries that the source reader calls, looked up
// when a run first reads a file: linked directly, they and the 130 libraries
// they need would be mapped by every run, most of which read no file at all.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avstring.h>
}

// Each function with the library that holds it, once: CALL(library, name).
#define LIBAV_CALLS(CALL)                            \
    CALL(avformat, avformat_open_input)              \
    CALL(avformat, avformat_find_stream_info)        \
    CALL(avformat, avformat_close_input)             \
    CALL(avformat, avformat_index_get_entries_count) \
    CALL(avformat, avformat_index_get_entry)         \
    CALL(avformat, av_read_frame)                    \
    CALL(avformat, avio_size)                        \
    CALL(avformat, avio_seek)                        \
    CALL(avcodec, avcodec_get_name)                  \
    CALL(avcodec, av_get_audio_frame_duration2)      \
    CALL(avcodec, av_packet_alloc)                   \
    CALL(avcodec, av_packet_unref)                   \
    CALL(avcodec, av_packet_free)                    \
    CALL(avutil, av_dict_get)                        \
    CALL(avutil, av_dict_set)                        \
    CALL(avutil, av_dict_free)                       \
    CALL(avutil, av_strcasecmp)                      \
    CALL(avutil, av_rescale_delta)                   \
    CALL(avutil, av_strerror)                        \
    CALL(avutil, av_log_set_level)

struct LibavCalls {
#define LIBAV_CALL_FIELD(library, name) decltype(&::name) name;
    LIBAV_CALLS(LIBAV_CALL_FIELD)
#undef LIBAV_CALL_FIELD
};

// The table, the libraries loaded on the first call; 0, with why, when a
// library or a function is missing (in this call and every later one).
const LibavCalls *LibavCallsLoaded(const char **why);
