// What one command line asks for, once its options have been checked.
#pragma once

#include <stdio.h>

#include "cli/option_table.h"

#include "core/containers/container_registry.h"
#include "core/field_text.h"
#include "core/containers/subtitle_track.h"
#include "core/readers/audio_stream.h"
#include "core/plan/plan.h"
#include "core/routing.h"

struct SourceInfo;
struct FirstPass;

// An --add-audio track: its format, and its kbps and sample rate as their
// fields would hold them.
struct AddedAudio {
    const char *typed; // the option's value
    int format;
    char kbps[FIELD_TEXT_SIZE];
    char sampleRate[FIELD_TEXT_SIZE]; // empty when left out
};

// An --attach file: its path and size.
struct AttachedFile {
    const char *path;
    unsigned long long bytes;
};

// An --add-file stream: an audio stream or a subtitle track, by content.
struct AddedFile {
    const char *path;
    unsigned long long bytes;
    bool isSubtitle;
    AudioStreamInfo audio;
    SubtitleTrack subtitle;
};

struct Request {
    bool given[OPT_COUNT];
    // The text each given option puts into its field: the value as typed, a
    // size preset's full text, or a number the value stands for (a size with
    // a unit, A/B frames per second, kbps without their k).
    // A length by duration always gives all three of --hours, --minutes and
    // --seconds: the parts --duration or they leave out are "0".
    char text[OPT_COUNT][FIELD_TEXT_SIZE];
    int format[2];                    // format index of each audio group
    unsigned long long fileBytes[2];  // of each group's --a-file / --b-file
    const char *path[2];              // their paths
    CodecMode mode;
    int container;                    // a ContainerKind, or -1 without --container
    MuxerKind muxer;
    int video;                        // --vcodec: a VideoFormat
    AudioStreamInfo stream[2];        // with --container, what each --a-file holds
    int width, height;                // --resolution, else the source's; 0 for none
    const char *sourcePath;           // --source
    const SourceInfo *source;         // what it holds, or null
    int addedCount;                   // --add-audio, in the order given
    AddedAudio added[MAX_STREAMS];
    int keepCount;                    // --keep, as given
    const char *keep[MAX_STREAMS];
    int keptCount;                    // the source's streams they name, by row
    int kept[PLAN_KEPT_MAX];
    const char *firstPassPath;        // --first-pass
    unsigned long long firstPassBytes;
    const FirstPass *firstPass;       // what its log holds, or null
    int attachedCount;                // --attach, in the order given
    AttachedFile attached[MAX_STREAMS];
    int fileCount;                    // --add-file, in the order given, after them
    AddedFile file[MAX_STREAMS];
};

enum ParseResult { PARSE_RUN, PARSE_DONE, PARSE_USAGE_ERROR };

// Checks the options into request. PARSE_DONE: --help or --version has been
// printed to out. PARSE_USAGE_ERROR: the error's line went to err, followed by
// a line pointing to --help when the argument was no option at all.
ParseResult ParseOptions(int argc, char **argv, Request *request, FILE *out, FILE *err);

// Once every option is read: --source's streams, and its length, frame rate
// and resolution for each of those options left out. False after a usage
// error.
bool ReadSource(Request *request, FILE *err);

// With FFmpeg's libraries: the first audio stream of a file other than the
// raw streams of the frame reader, as a stream copy passes its packets; the
// reason when the libraries read the file but it has none of a group's
// formats; LIBRARY_AUDIO_UNREAD for the frame reader's files and those the
// libraries cannot read or only guess at.
enum LibraryAudio { LIBRARY_AUDIO_TAKEN, LIBRARY_AUDIO_UNREAD, LIBRARY_AUDIO_REFUSED };
LibraryAudio ReadAudioThroughLibraries(const char *path, AudioStreamInfo *info, char *reason,
                                       int size);

// --keep: the source's streams each names (after ReadSource), each once, in
// the order of the file. False after a usage error.
bool ResolveKeep(Request *request, FILE *err);

// --streams: the source's streams as a table, one row each, or with --json
// as one object.
void PrintStreams(const Request &request, FILE *out);

// With --container: --first-pass's log, whose frame count fills --frames
// when no length is given. False after a usage error.
bool ReadFirstPassOption(Request *request, FILE *err);

// Then: the options a container needs (the length, and the target size
// unless --bitrate asks for it) or makes meaningless, and the streams of the
// audio and subtitle files, which the plan then checks. False after a usage
// error.

bool CheckContainerOptions(Request *request, FILE *err);

// The texts of the dialog's fields after a run, by control identifier.
struct FieldTexts {
    const char *(*text)(const void *context, int id);
    const void *context;
};

// Prints the result of the run: the bit rate text (the size text for
// --bitrate), or with --json every field.
void PrintResult(const Request &request, const FieldTexts &fields, const Inputs &inputs,
                 const Results &results, FILE *out);
