// The command lines are built into one buffer: each argument is a copy, so a
// line outlives the values it was built from.
#include "core/encode_recipe.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "core/containers/attached_file.h"
#include "core/containers/copied_codecs.h"

// The bare streams that the audio frame reader counts, by format index:
// MP3-VBR is encoded as mp3-cbr is, at a rate.
static const BareAudioFormat MP3 = {FORMAT_MP3_CBR, "libmp3lame", "mp3", "mp3"};
static const BareAudioFormat AC3 = {FORMAT_AC3, "ac3", "ac3", "ac3"};
static const BareAudioFormat AAC = {FORMAT_AAC, "aac", "adts", "aac"};
static const BareAudioFormat EAC3 = {FORMAT_EAC3, "eac3", "eac3", "eac3"};
static const BareAudioFormat OPUS = {FORMAT_OPUS, "libopus", "ogg", "opus"};
static const BareAudioFormat FLAC = {FORMAT_FLAC, "flac", "flac", "flac"};
static const BareAudioFormat *const BARE_AUDIO[] = {&MP3, 0, &AC3, &AAC, &EAC3, &OPUS, &FLAC};
static_assert(RowCount(BARE_AUDIO) == CONTAINER_FORMAT_COUNT, "a row per format");

const BareAudioFormat *BareAudioOf(int format) { return BARE_AUDIO[format]; }

// libx264 takes ffmpeg's own options for its structure and its pass.
static void X264Pass(const EncodeRecipe &recipe, int pass, CommandLine *line);
// libx265 ignores ffmpeg's -pass: its own parameters name the pass.
static void X265Pass(const EncodeRecipe &recipe, int pass, CommandLine *line);

// ffmpeg names libx264's log after the prefix it is given; libx265 takes
// the file's own name.
static const VideoEncoder X264 = {"libx264", "x264", "x264-0.log", X264Pass};
static const VideoEncoder X265 = {"libx265", "x265.log", "x265.log", X265Pass};
static const VideoEncoder *const ENCODERS[] = {&X264, &X265, 0, 0};
static_assert(RowCount(ENCODERS) == VIDEO_FORMAT_COUNT, "a row per video format");

const VideoEncoder *EncoderOf(int video) { return ENCODERS[video]; }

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

// libx264's second pass keeps closer to its rate than at its own 1.0, where a
// short clip's size barely follows the rate asked for: fitted on the fit
// bench's seventeen runs and the fit tests' clips, where 0.2 missed by 0.49 %
// and 0.25 % on average (1.0: 0.83 % and 0.94 %), and a two-pass of the page's
// lines stays within 1 % of its target (0.1: 1.05 % over).
const double X264_RATE_TOLERANCE = 0.2;

static void X264Pass(const EncodeRecipe &recipe, int pass, CommandLine *line)
{
    Add(line, "-bf"), Add(line, "%d", recipe.bframes);
    Add(line, "-g"), Add(line, "%d", recipe.keyint);
    // At x264's own tolerance (1.0) the second pass strays from its rate on
    // short clips: 3.5 % under on 5 s with a scene cut, where its size moved
    // 280 B per kbps, with steps back, against the 625 B a kbps makes over
    // 5 s. Fitted on the bench's 12 libx264 runs (5 s to 5 min, at the dry
    // run's rate): at 0.1 the second pass misses by 0.20 % on average (0.83 %
    // at 1.0, 0.49 % at 0.2, 0.30 % at 0.15, 0.39 % at 0.05), and that
    // clip's size follows its rate; on 12 runs of the fit tests' clips by
    // 0.28 % (0.94 % at 1.0, 0.25 % at 0.2, 0.28 % at 0.15), at most 1.05 %.
    if (pass == 2)
        Add(line, "-x264-params"), Add(line, "ratetol=%g", X264_RATE_TOLERANCE);
    Add(line, "-pass"), Add(line, "%d", pass);
    Add(line, "-passlogfile"), Add(line, "%s", recipe.stats);
}

// libx265's parameters are a list split at ':' whose values may be quoted
// with '\'' or escaped with '\\': a path is escaped so that it is read whole.
static void X265Pass(const EncodeRecipe &recipe, int pass, CommandLine *line)
{
    Add(line, "-x265-params");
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
    const VideoEncoder &encoder = *EncoderOf(recipe.video);
    if (recipe.filters)
        Add(line, "-vf"), Add(line, "%s", recipe.filters);
    Add(line, "-c:v"), Add(line, "%s", encoder.ffmpegName);
    Add(line, "-preset"), Add(line, "%s", recipe.preset);
    Add(line, "-b:v"), Add(line, "%dk", recipe.kbps);
    encoder.passArguments(recipe, pass, line);
}

void RecipeStreams(const PlanRequest &request, const Plan &plan, EncodeRecipe *recipe)
{
    const ContainerRecord &record =
        *FindContainer((ContainerKind)request.container, request.muxer);
    recipe->muxer = record.ffmpegMuxer;
    recipe->muxerOptions = record.muxerOptions;
    recipe->streamCount = 0;
    recipe->complete = true;
    int newTracks = 0;
    for (int i = 0; i < plan.streamCount; ++i) {
        const PlannedStream &planned = plan.stream[i];
        RecipeStream stream = {planned.kind, -1, 0, 0, "copy", false, {}, ""};
        if (planned.origin == FROM_KEPT) {
            const SourceStream &s = request.source->streams[request.kept[planned.index]];
            stream.index = s.index;
            if (CopiedForm(record, planned.kind, s.codec) == COPY_AS_MOV_TEXT)
                stream.codec = record.subtitleCodec;
        } else if (planned.origin == FROM_FILE) {
            const PlanAddedFile &file = request.file[planned.index];
            stream.path = file.path;
            if (planned.kind == STREAM_SUBTITLE)
                stream.codec = record.subtitleCodec;
            if (file.toMake)
                stream.encoded = true, stream.track = *file.toMake;
        } else if (planned.origin == FROM_ATTACHMENT) {
            stream.path = request.attached[planned.index].path;
            stream.mimeType = AttachmentMimeType(AttachedFileName(stream.path));
        } else {
            // New tracks by their rate, a group's each alike: encoded before.
            stream.encoded = true;
            if (planned.origin == FROM_ADDED) {
                stream.track = request.added[planned.index];
            } else {
                int g = planned.index;
                stream.track = {plan.inputs.audio[g].format, plan.results.audio[g].rate, 0,
                                request.group[g].sampleRate};
            }
            // By its size: at the rate that fills it over the video's length.
            if (stream.track.payloadBytes > 0)
                stream.track.kbps = stream.track.payloadBytes * 8 / plan.results.T / 1000;
        }
        for (int t = 0; t < planned.tracks && recipe->streamCount < 2 + MAX_STREAMS; ++t) {
            if (stream.encoded) {
                const BareAudioFormat *bare = BareAudioOf(stream.track.format);
                recipe->complete = recipe->complete && bare;
                if (!stream.path && bare && newTracks)
                    snprintf(stream.name, sizeof stream.name, "./audio-%d.%s", newTracks + 1,
                             bare->extension);
                else if (!stream.path && bare)
                    snprintf(stream.name, sizeof stream.name, "./audio.%s", bare->extension);
                ++newTracks;
            }
            recipe->stream[recipe->streamCount++] = stream;
        }
    }
}

// A stream's file: its path, or the name of a new track the recipe makes.
static const char *FileOf(const RecipeStream &stream)
{
    return stream.path ? stream.path : stream.name;
}

// The inputs after the source and the maps of every stream.
static void AddMaps(const EncodeRecipe &recipe, CommandLine *line)
{
    for (int i = 0; i < recipe.streamCount; ++i)
        if (recipe.stream[i].index < 0 && recipe.stream[i].kind != STREAM_ATTACHMENT)
            Add(line, "-i"), AddPath(line, FileOf(recipe.stream[i]));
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
    bool audio = false, oneCodec = true;
    const char *subtitles = 0;
    for (int i = 0; i < recipe.streamCount; ++i) {
        const RecipeStream &stream = recipe.stream[i];
        audio = audio || stream.kind == STREAM_AUDIO;
        if (stream.kind != STREAM_SUBTITLE)
            continue;
        oneCodec = oneCodec && (!subtitles || strcmp(subtitles, stream.codec) == 0);
        subtitles = stream.codec;
    }
    if (audio)
        Add(line, "-c:a"), Add(line, "copy");
    // Subtitles converted beside others copied take a codec each.
    for (int i = 0, s = 0; subtitles && i < recipe.streamCount; ++i)
        if (recipe.stream[i].kind == STREAM_SUBTITLE && !(oneCodec && s > 0)) {
            if (oneCodec)
                Add(line, "-c:s");
            else
                Add(line, "-c:s:%d", s);
            Add(line, "%s", recipe.stream[i].codec);
            ++s;
        }
    // A file attached is given its type: ffmpeg finds none itself.
    int attachment = 0;
    for (int i = 0; i < recipe.streamCount; ++i)
        attachment += recipe.stream[i].kind == STREAM_ATTACHMENT && recipe.stream[i].index >= 0;
    for (int i = 0; i < recipe.streamCount; ++i)
        if (recipe.stream[i].kind == STREAM_ATTACHMENT && recipe.stream[i].index < 0) {
            Add(line, "-attach"), AddPath(line, recipe.stream[i].path);
            Add(line, "-metadata:s:t:%d", attachment++);
            Add(line, "mimetype=%s", recipe.stream[i].mimeType);
        }
}

bool PassCommand(const EncodeRecipe &recipe, int pass, CommandLine *line)
{
    Start(line);
    Add(line, "-i"), AddPath(line, recipe.source);
    if (pass == 1)
        Add(line, "-map"), Add(line, "0:v:0");
    else
        AddMaps(recipe, line);
    AddVideo(recipe, pass, line);
    if (recipe.fpsMode)
        Add(line, "-fps_mode"), Add(line, "%s", recipe.fpsMode);
    if (recipe.fpsDen > 0)
        Add(line, "-r:v"), Add(line, "%lld/%lld", recipe.fpsNum, recipe.fpsDen);
    if (pass == 1 && recipe.frameList) {
        Add(line, "-f"), Add(line, "framecrc"), AddPath(line, recipe.frameList);
        return Complete(*line);
    }
    if (pass == 1) {
        Add(line, "-f"), Add(line, "null"), Add(line, "-");
        return Complete(*line);
    }
    AddCopies(recipe, line);
    Add(line, "-f"), Add(line, "%s", recipe.muxer);
    for (const char *const *o = recipe.muxerOptions; o && *o; ++o)
        Add(line, "%s", *o);
    AddPath(line, recipe.output);
    return Complete(*line);
}

bool RecipeText(const EncodeRecipe &recipe, char *text, int size)
{
    int used = 0;
    text[0] = '\0';
    if (!recipe.complete)
        return false;
    CommandLine line;
    for (int i = 0; i <= recipe.streamCount + 1 && used < size; ++i) {
        bool complete;
        if (i < recipe.streamCount) {
            const RecipeStream &stream = recipe.stream[i];
            if (!stream.encoded)
                continue;
            char kbps[32], rate[32];
            snprintf(kbps, sizeof kbps, "%.15g", stream.track.kbps);
            snprintf(rate, sizeof rate, "%.0f", stream.track.sampleRate);
            complete = AudioCommand(recipe.source, recipe.audioFrom,
                                    *BareAudioOf(stream.track.format), kbps, rate,
                                    FileOf(stream), &line);
        } else {
            complete = PassCommand(recipe, i - recipe.streamCount + 1, &line);
        }
        if (!complete || !QuoteCommand(line, text + used, size - used))
            return false;
        used += (int)strlen(text + used);
        used += snprintf(text + used, size - used, "\n");
    }
    return used < size;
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

bool FitCommand(const EncodeRecipe &recipe, double targetKb, const char *keep, const char *scale,
                CommandLine *line)
{
    Start(line);
    // A name like an option's is a file's once a folder is before it.
    Add(line, "%s%s", recipe.source[0] == '-' ? "./" : "", recipe.source);
    Add(line, "%s%s", recipe.output[0] == '-' ? "./" : "", recipe.output);
    Add(line, "--size"), Add(line, "%.15g", targetKb);
    Add(line, "--vcodec"), Add(line, "%s", VIDEO_FORMAT_NAMES[recipe.video]);
    Add(line, "--bframes"), Add(line, "%d", recipe.bframes);
    Add(line, "--keyint"), Add(line, "%d", recipe.keyint);
    if (scale)
        Add(line, "--scale"), Add(line, "%s", scale);
    // Without a new track ondrel-fit keeps the source's first audio unless
    // told: the streams kept are named, none too.
    bool adds = false;
    for (int i = 0; i < recipe.streamCount; ++i)
        adds = adds || recipe.stream[i].encoded;
    if (keep || !adds)
        Add(line, "--keep"), Add(line, "%s", keep ? keep : "none");
    int added = 0;
    for (int i = 0; i < recipe.streamCount; ++i) {
        const RecipeStream &stream = recipe.stream[i];
        const BareAudioFormat *bare = BareAudioOf(stream.track.format);
        if (stream.index >= 0 && !stream.encoded && keep)
            continue;
        if (added++ > 0 || !stream.encoded || stream.path || !bare)
            return false;
        Add(line, "--add-audio");
        if (stream.track.sampleRate > 0)
            Add(line, "%s:%.15gk@%.0f", FORMAT_NAMES[bare->format], stream.track.kbps,
                stream.track.sampleRate);
        else
            Add(line, "%s:%.15gk", FORMAT_NAMES[bare->format], stream.track.kbps);
    }
    return Complete(*line);
}

// Characters a POSIX shell takes as they are in a word.
static bool PlainInShell(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           strchr("_-./:=,+@%", c);
}

bool QuoteCommand(const CommandLine &line, char *text, int size, const char *program)
{
    int length = snprintf(text, size, "%s", program);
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
