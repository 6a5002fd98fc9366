// The ffmpeg command lines of a two-pass encode that lands on a planned rate:
// the new audio track, the first pass (statistics only) and the second pass
// (the file; each corrective pass is another second pass from the same
// statistics). Plain values in, arguments out: no file is touched, so the
// web page shows the same lines as ondrel-fit runs.
#pragma once

#include "core/containers/container_registry.h"
#include "core/containers/container_settings.h"

// ffmpeg's name of the output format of each container (ContainerKind).
extern const char *const FFMPEG_MUXER_NAMES[CONTAINER_KINDS];

// The encoder in ffmpeg of each video format (VIDEO_*) whose passes the
// recipe knows: libx264's and libx265's; 0 for the others.
extern const char *const VIDEO_ENCODER_NAMES[];

// The audio formats that a new track is encoded into, a bare stream of its
// own, by the container registry's format name ("aac"): ffmpeg's encoder,
// the muxer of the bare stream and its file's extension.
struct BareAudioFormat {
    const char *format;
    const char *encoder;
    const char *muxer;
    const char *extension;
};

// By format name; 0 for none.
const BareAudioFormat *BareAudioByFormat(const char *format);

struct EncodeRecipe {
    const char *source;
    const char *output;   // the file pass 2 writes
    const char *muxer;    // ffmpeg's name of the output format: avi, matroska, mp4
    VideoFormat video;    // VIDEO_H264 or VIDEO_HEVC
    const char *preset;
    const char *filters;  // -vf as typed, or 0
    int bframes, keyint;
    // The output's frame timing, the same in every pass (a FrameTiming):
    // ffmpeg's -fps_mode, or 0; -r, or 0/0.
    const char *fpsMode;
    long long fpsNum, fpsDen;
    // x264: the -passlogfile prefix; x265: its statistics file (escaped as
    // -x265-params reads it). Pass 1 writes it, every later pass reads it.
    const char *stats;
    // The source's streams that pass 2 copies as they are, as --keep names
    // them (a, s, t, all; a:N, s:N; a:LANG, s:LANG; a list split by commas),
    // or 0; and a new audio track encoded before, or 0.
    const char *keep;
    const char *audioFile;
    int kbps;             // the video's rate: libx264 and libx265 take whole kbps
};

// One command line: ffmpeg's arguments after its name, pointing into text.
const int COMMAND_ARGUMENTS_MAX = 64;
const int COMMAND_TEXT_SIZE = 8192;
struct CommandLine {
    int count;
    const char *argument[COMMAND_ARGUMENTS_MAX];
    char text[COMMAND_TEXT_SIZE];
    int used;
};

// Pass 1 (statistics, no file) or 2 (the file). False when the line does not
// fit a CommandLine.
bool PassCommand(const EncodeRecipe &recipe, int pass, CommandLine *line);

// The source's Nth audio stream encoded into a bare stream of format at
// output, at kbps (and sampleRate, when not empty).
bool AudioCommand(const char *source, int audioStream, const BareAudioFormat &format,
                  const char *kbps, const char *sampleRate, const char *output,
                  CommandLine *line);

// "ffmpeg" and the arguments as a POSIX shell reads them, each quoted where
// it needs to be; false when the text does not fit (it is cut short).
bool QuoteCommand(const CommandLine &line, char *text, int size);
