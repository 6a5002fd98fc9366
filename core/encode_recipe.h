// The ffmpeg command lines of a two-pass encode that lands on a planned rate:
// the new audio track, the first pass (statistics only) and the second pass
// (the file; each corrective pass is another second pass from the same
// statistics), its streams those of the plan. Plain values in, arguments
// out: no file is touched, so the web page shows the same lines as
// ondrel-fit runs.
#pragma once

#include "core/containers/container_registry.h"
#include "core/containers/container_settings.h"
#include "core/plan/plan.h"

// The audio formats that a new track is encoded into, a bare stream of its
// own: ffmpeg's encoder, the muxer of the bare stream and its file's
// extension.
struct BareAudioFormat {
    int format; // its index in the container registry's format names
    const char *encoder;
    const char *muxer;
    const char *extension;
};

// By format index; 0 for a format no new track is encoded into.
const BareAudioFormat *BareAudioOf(int format);

struct EncodeRecipe;
struct CommandLine;

// A video encoder whose two passes the recipe knows: its name in ffmpeg, the
// statistics' name it is told and the log its first pass writes under that
// name (which the plan reads), and its arguments for a pass.
struct VideoEncoder {
    const char *ffmpegName;
    const char *statsName;
    const char *logName;
    void (*passArguments)(const EncodeRecipe &recipe, int pass, CommandLine *line);
};

// By video format (VIDEO_*): libx264's and libx265's; 0 for the others.
const VideoEncoder *EncoderOf(int video);

struct RecipeStream {
    StreamKind kind;
    int index;            // the source's stream, or -1 for a file
    const char *path;     // a new track's file (its first stream) or an attachment
    const char *mimeType; // an attachment's
    const char *codec;    // a subtitle's: copy, or what it is converted to
    // A new track encoded from the source's audio before the passes, into
    // path, or into name when path is 0.
    bool encoded;
    PlanAddedAudio track;
    char name[24];
};

struct EncodeRecipe {
    const char *source;
    const char *output;   // the file pass 2 writes
    const char *muxer;    // ffmpeg's name of the output format: avi, matroska, mp4
    const char *const *muxerOptions; // the record's, after -f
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
    int kbps;             // the video's rate: libx264 and libx265 take whole kbps
    // Pass 1's packets, their times, listed into this file (ffmpeg's
    // framecrc), or 0 for no file at all (its null output).
    const char *frameList;
    // The streams of pass 2 besides the video, in the order of the file:
    // the source's that it copies, by ffmpeg's index (0:N), and the files of
    // new tracks and attachments, each once.
    int streamCount;
    RecipeStream stream[2 + MAX_STREAMS];
    int audioFrom;        // the source's audio stream new tracks are encoded from (0:a:N)
    // False when a stream has no recipe: a new track of a format no encoder
    // of the recipe writes.
    bool complete;
};

// The plan's streams into the recipe, every stream it counts, and the
// container's ffmpeg format.
void RecipeStreams(const PlanRequest &request, const Plan &plan, EncodeRecipe *recipe);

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

// Every line of the recipe, one a line: each new track's encode, pass 1 and
// pass 2. False when a line does not fit its buffer or text.
bool RecipeText(const EncodeRecipe &recipe, char *text, int size);

// The one ondrel-fit command line that runs the recipe at a target of
// targetKb: SOURCE OUTPUT, the target as a number of KB, the encoder and
// its B-frames and keyframe interval, the source's streams kept as --keep
// names them (keep, or 0 for none: "--keep none" unless a new track is
// added, as ondrel-fit keeps none then) and a new track as --add-audio; the
// picture's size as --scale takes it ("W:H", or 0 for the source's). False
// where ondrel-fit takes no such recipe: more than one new track, a stream
// from a file of its own.
bool FitCommand(const EncodeRecipe &recipe, double targetKb, const char *keep, const char *scale,
                CommandLine *line);

// The program and the arguments as a POSIX shell reads them, each quoted
// where it needs to be; false when the text does not fit (it is cut short).
bool QuoteCommand(const CommandLine &line, char *text, int size, const char *program = "ffmpeg");
