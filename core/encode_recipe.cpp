// The command lines are built into one buffer: each argument is a copy, so a
// line outlives the values it was built from.
#include "core/encode_recipe.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

const char *const FFMPEG_MUXER_NAMES[CONTAINER_KINDS] = {"avi", "matroska", "mp4", "webm"};

const char *const VIDEO_ENCODER_NAMES[] = {"libx264", "libx265", 0, 0};
static_assert(sizeof VIDEO_ENCODER_NAMES / sizeof VIDEO_ENCODER_NAMES[0] == VIDEO_FORMAT_COUNT,
              "a row per video format");

// The bare streams that the audio frame reader counts.
static const BareAudioFormat BARE_AUDIO[] = {
    {"aac", "aac", "adts", "aac"},
    {"ac3", "ac3", "ac3", "ac3"},
    {"eac3", "eac3", "eac3", "eac3"},
    {"mp3-cbr", "libmp3lame", "mp3", "mp3"},
    {"opus", "libopus", "ogg", "opus"},
    {"flac", "flac", "flac", "flac"},
};

const BareAudioFormat *BareAudioByFormat(const char *format)
{
    for (const BareAudioFormat &bare : BARE_AUDIO)
        if (strcmp(bare.format, format) == 0)
            return &bare;
    return 0;
}

// Appends one argument, formatted; a line that runs out of room stays full,
// and Complete says so.
static void Add(CommandLine *line, const char *format, ...)
{
    if (line->count >= COMMAND_ARGUMENTS_MAX || line->used >= COMMAND_TEXT_SIZE) {
        line->used = COMMAND_TEXT_SIZE;
        return;
    }
    va_list values;
    va_start(values, format);
    int room = COMMAND_TEXT_SIZE - line->used;
    int length = vsnprintf(line->text + line->used, room, format, values);
    va_end(values);
    if (length < 0 || length >= room) {
        line->used = COMMAND_TEXT_SIZE;
        return;
    }
    line->argument[line->count++] = line->text + line->used;
    line->used += length + 1;
}

static bool Complete(const CommandLine &line) { return line.used < COMMAND_TEXT_SIZE; }

static void Start(CommandLine *line)
{
    line->count = 0;
    line->used = 0;
}

// Whether ffmpeg reads the name as other than a file's: "-" (its standard
// input or output), an output named like an option, or a URL: letters,
// digits and "+-." up to a ":" ("S01:Pilot.mkv", "pipe:0", "file:x.mkv"; a
// drive, "C:", only where ffmpeg is built for Windows), or "subfile,".
static bool ReadAsUrl(const char *path)
{
    size_t scheme = strspn(path, "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+-.");
    return path[0] == '-' || path[scheme] == ':' ||
           strncmp(path, "subfile,", 8) == 0;
}

// An input or output path as ffmpeg must be given it: by its file protocol
// where it would read the name otherwise.
static void AddPath(CommandLine *line, const char *path)
{
    Add(line, "%s%s", ReadAsUrl(path) ? "file:" : "", path);
}

// libx265's parameters are a list split at ':' whose values may be quoted
// with '\'' or escaped with '\\': a path is escaped so that it is read whole.
static void AddX265Parameters(const EncodeRecipe &recipe, int pass, CommandLine *line)
{
    char stats[COMMAND_TEXT_SIZE];
    int length = 0;
    for (const char *p = recipe.stats; *p && length < COMMAND_TEXT_SIZE - 2; ++p) {
        if (*p == '\\' || *p == '\'' || *p == ':')
            stats[length++] = '\\';
        stats[length++] = *p;
    }
    stats[length] = '\0';
    if (length >= COMMAND_TEXT_SIZE - 2) {
        line->used = COMMAND_TEXT_SIZE;
        return;
    }
    Add(line, "pass=%d:stats=%s:bframes=%d:keyint=%d", pass, stats, recipe.bframes,
        recipe.keyint);
}

// The video encoder with its rate, structure and pass.
static void AddVideo(const EncodeRecipe &recipe, int pass, CommandLine *line)
{
    if (recipe.filters)
        Add(line, "-vf"), Add(line, "%s", recipe.filters);
    Add(line, "-c:v"), Add(line, "%s", VIDEO_ENCODER_NAMES[recipe.video]);
    Add(line, "-preset"), Add(line, "%s", recipe.preset);
    Add(line, "-b:v"), Add(line, "%dk", recipe.kbps);
    if (recipe.video == VIDEO_H264) {
        Add(line, "-bf"), Add(line, "%d", recipe.bframes);
        Add(line, "-g"), Add(line, "%d", recipe.keyint);
        Add(line, "-pass"), Add(line, "%d", pass);
        Add(line, "-passlogfile"), Add(line, "%s", recipe.stats);
    } else {
        // libx265 ignores ffmpeg's -pass: its own parameters name the pass.
        Add(line, "-x265-params");
        AddX265Parameters(recipe, pass, line);
    }
}

// ffmpeg's -map arguments of the kept streams, in the order of the
// choices; whether any of them may be a subtitle.
static bool AddKeptMaps(const char *keep, CommandLine *line)
{
    bool subtitles = false;
    for (const char *choice = keep; *choice;) {
        int length = (int)strcspn(choice, ",");
        const char *colon = (const char *)memchr(choice, ':', length);
        int kindLength = colon ? (int)(colon - choice) : length;
        if (kindLength == 3 && strncmp(choice, "all", 3) == 0) {
            // Each kind that is there: the file may hold none of one.
            Add(line, "-map"), Add(line, "0:a?");
            Add(line, "-map"), Add(line, "0:s?");
            Add(line, "-map"), Add(line, "0:t?");
            subtitles = true;
        } else if (!colon) {
            Add(line, "-map"), Add(line, "0:%.*s", length, choice);
        } else {
            const char *which = colon + 1;
            int whichLength = length - kindLength - 1;
            bool number = whichLength > 0 && strspn(which, "0123456789") >= (size_t)whichLength;
            Add(line, "-map");
            Add(line, number ? "0:%.*s:%.*s" : "0:%.*s:m:language:%.*s", kindLength, choice,
                whichLength, which);
        }
        subtitles = subtitles || choice[0] == 's';
        choice += length + (choice[length] == ',');
    }
    return subtitles;
}

bool PassCommand(const EncodeRecipe &recipe, int pass, CommandLine *line)
{
    Start(line);
    Add(line, "-i"), AddPath(line, recipe.source);
    bool audioFile = pass == 2 && recipe.audioFile;
    if (audioFile)
        Add(line, "-i"), AddPath(line, recipe.audioFile);
    Add(line, "-map"), Add(line, "0:v:0");
    bool subtitles = pass == 2 && recipe.keep && AddKeptMaps(recipe.keep, line);
    if (audioFile)
        Add(line, "-map"), Add(line, "1:a:0");
    AddVideo(recipe, pass, line);
    if (recipe.fpsMode)
        Add(line, "-fps_mode"), Add(line, "%s", recipe.fpsMode);
    if (recipe.fpsDen > 0)
        Add(line, "-r:v"), Add(line, "%lld/%lld", recipe.fpsNum, recipe.fpsDen);
    if (pass == 1) {
        Add(line, "-f"), Add(line, "null"), Add(line, "-");
        return Complete(*line);
    }
    if (recipe.keep || audioFile)
        Add(line, "-c:a"), Add(line, "copy");
    // MP4 holds text subtitles as mov_text alone.
    if (subtitles)
        Add(line, "-c:s"), Add(line, strcmp(recipe.muxer, "mp4") == 0 ? "mov_text" : "copy");
    Add(line, "-f"), Add(line, "%s", recipe.muxer);
    AddPath(line, recipe.output);
    return Complete(*line);
}

bool AudioCommand(const char *source, int audioStream, const BareAudioFormat &format,
                  const char *kbps, const char *sampleRate, const char *output,
                  CommandLine *line)
{
    Start(line);
    Add(line, "-i"), AddPath(line, source);
    Add(line, "-map"), Add(line, "0:a:%d", audioStream);
    Add(line, "-c:a"), Add(line, "%s", format.encoder);
    Add(line, "-b:a"), Add(line, "%sk", kbps);
    if (sampleRate && *sampleRate)
        Add(line, "-ar"), Add(line, "%s", sampleRate);
    Add(line, "-f"), Add(line, "%s", format.muxer);
    AddPath(line, output);
    return Complete(*line);
}

// Characters a POSIX shell takes as they are in a word.
static bool PlainInShell(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           strchr("_-./:=,+@%", c);
}

bool QuoteCommand(const CommandLine &line, char *text, int size)
{
    int length = snprintf(text, size, "ffmpeg");
    for (int i = 0; i < line.count && length < size; ++i) {
        const char *argument = line.argument[i];
        bool plain = *argument != '\0';
        for (const char *p = argument; *p; ++p)
            plain = plain && PlainInShell(*p);
        length += snprintf(text + length, size - length, plain ? " " : " '");
        for (const char *p = argument; *p && length < size; ++p)
            length += snprintf(text + length, size - length, *p == '\'' && !plain ? "'\\''" : "%c",
                               *p);
        if (!plain && length < size)
            length += snprintf(text + length, size - length, "'");
    }
    return length < size;
}
