// The command lines are built into one buffer: each argument is a copy, so a
// line outlives the values it was built from.
#include "core/encode_recipe.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "core/containers/attached_file.h"
#include "core/containers/copied_codecs.h"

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

// ffmpeg reads an output named like an option as one: its file protocol
// names it as a file.
static void AddOutput(CommandLine *line, const char *path)
{
    Add(line, "%s%s", path[0] == '-' && path[1] ? "file:" : "", path);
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
        Add(line, "pass=%d:stats=%s:bframes=%d:keyint=%d", pass, recipe.stats, recipe.bframes,
            recipe.keyint);
    }
}

void RecipeStreams(const PlanRequest &request, const Plan &plan, EncodeRecipe *recipe)
{
    recipe->streamCount = 0;
    recipe->subtitleCodec = "copy";
    for (int i = 0; i < plan.streamCount; ++i) {
        const PlannedStream &planned = plan.stream[i];
        RecipeStream stream = {planned.kind, -1, 0, 0};
        if (planned.origin == FROM_KEPT) {
            const SourceStream &s = request.source->streams[request.kept[planned.index]];
            stream.index = s.index;
            if (CopiedForm((ContainerKind)request.container, request.muxer, planned.kind, s.codec) ==
                COPY_AS_MOV_TEXT)
                recipe->subtitleCodec = "mov_text";
        } else if (planned.origin == FROM_FILE) {
            stream.path = request.file[planned.index].path;
            if (planned.kind == STREAM_SUBTITLE && request.container == CONTAINER_MP4)
                recipe->subtitleCodec = "mov_text";
        } else if (planned.origin == FROM_ATTACHMENT) {
            stream.path = request.attached[planned.index].path;
            stream.mimeType = AttachmentMimeType(AttachedFileName(stream.path));
        } else {
            continue; // a track by its rate alone has no file to map
        }
        recipe->stream[recipe->streamCount++] = stream;
    }
}

// The inputs after the source and the maps of every stream.
static void AddMaps(const EncodeRecipe &recipe, CommandLine *line)
{
    for (int i = 0; i < recipe.streamCount; ++i)
        if (recipe.stream[i].index < 0 && recipe.stream[i].kind != STREAM_ATTACHMENT)
            Add(line, "-i"), Add(line, "%s", recipe.stream[i].path);
    Add(line, "-map"), Add(line, "0:v:0");
    int input = 0;
    for (int i = 0; i < recipe.streamCount; ++i) {
        const RecipeStream &stream = recipe.stream[i];
        if (stream.index >= 0)
            Add(line, "-map"), Add(line, "0:%d", stream.index);
        else if (stream.kind != STREAM_ATTACHMENT)
            Add(line, "-map"), Add(line, "%d:0", ++input);
    }
}

// The codecs the streams are copied with, and the files attached.
static void AddCopies(const EncodeRecipe &recipe, CommandLine *line)
{
    bool audio = false, subtitles = false;
    for (int i = 0; i < recipe.streamCount; ++i) {
        audio = audio || recipe.stream[i].kind == STREAM_AUDIO;
        subtitles = subtitles || recipe.stream[i].kind == STREAM_SUBTITLE;
    }
    if (audio)
        Add(line, "-c:a"), Add(line, "copy");
    if (subtitles)
        Add(line, "-c:s"), Add(line, "%s", recipe.subtitleCodec);
    // A file attached is given its type: ffmpeg finds none itself.
    int attachment = 0;
    for (int i = 0; i < recipe.streamCount; ++i)
        attachment += recipe.stream[i].kind == STREAM_ATTACHMENT && recipe.stream[i].index >= 0;
    for (int i = 0; i < recipe.streamCount; ++i)
        if (recipe.stream[i].kind == STREAM_ATTACHMENT && recipe.stream[i].index < 0) {
            Add(line, "-attach"), Add(line, "%s", recipe.stream[i].path);
            Add(line, "-metadata:s:t:%d", attachment++);
            Add(line, "mimetype=%s", recipe.stream[i].mimeType);
        }
}

bool PassCommand(const EncodeRecipe &recipe, int pass, CommandLine *line)
{
    Start(line);
    Add(line, "-i"), Add(line, "%s", recipe.source);
    if (pass == 1) {
        Add(line, "-map"), Add(line, "0:v:0");
        AddVideo(recipe, pass, line);
        Add(line, "-f"), Add(line, "null"), Add(line, "-");
        return Complete(*line);
    }
    AddMaps(recipe, line);
    AddVideo(recipe, pass, line);
    AddCopies(recipe, line);
    if (recipe.fpsDen > 0)
        Add(line, "-r:v"), Add(line, "%lld/%lld", recipe.fpsNum, recipe.fpsDen);
    Add(line, "-f"), Add(line, "%s", recipe.muxer);
    AddOutput(line, recipe.output);
    return Complete(*line);
}

bool AudioCommand(const char *source, int audioStream, const BareAudioFormat &format,
                  const char *kbps, const char *sampleRate, const char *output,
                  CommandLine *line)
{
    Start(line);
    Add(line, "-i"), Add(line, "%s", source);
    Add(line, "-map"), Add(line, "0:a:%d", audioStream);
    Add(line, "-c:a"), Add(line, "%s", format.encoder);
    Add(line, "-b:a"), Add(line, "%sk", kbps);
    if (sampleRate && *sampleRate)
        Add(line, "-ar"), Add(line, "%s", sampleRate);
    Add(line, "-f"), Add(line, "%s", format.muxer);
    AddOutput(line, output);
    return Complete(*line);
}

// Characters a POSIX shell takes as they are in a word.
static bool PlainInShell(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           strchr("_-./:=,+@%", c);
}

void QuoteCommand(const CommandLine &line, char *text, int size)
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
}
