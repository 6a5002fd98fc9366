// The command line's options: GNU-style long options through getopt_long,
// each value checked against the grammar of the field it fills.
#include "cli/request.h"

#include <getopt.h>
#include <string.h>

#include "cli/cli.h"
#include "console/files.h"
#include "console/messages.h"
#include "core/field_table.h"
#include "core/typed_values.h"
#include "res/version.h"
#include "source/probe.h"

enum ValueKind {
    VALUE_NONE,   // a switch
    VALUE_NUMBER, // see core/typed_values.h for each grammar
    VALUE_DIGITS,
    VALUE_KBPS,
    VALUE_FPS,
    VALUE_TARGET_SIZE,
    VALUE_DURATION,
    VALUE_FORMAT,
    VALUE_PATH,
    VALUE_SOURCE,
    VALUE_RESOLUTION,
    VALUE_MODE,
    VALUE_CONTAINER,
    VALUE_MUXER,
    VALUE_VIDEO,
    VALUE_ADDED_AUDIO,
    VALUE_KEEP,
    VALUE_LOG,
    VALUE_ATTACHED_FILE,
    VALUE_ADDED_FILE
};

struct OptionRow {
    // An option that fills a field has the field's name (core/field_table.h);
    // the others name themselves.
    int field; // the field's identifier, or 0
    const char *name; // 0 for a field's option
    char shortName; // 0 for none
    ValueKind kind;
    const char *value; // the value's name in --help
    // What it sets, and in brackets the value it has when left out; a line
    // break continues it on the next line of --help. The names in braces
    // are the lists of the container registry (see ExpandHelp).
    const char *help;
};

static const OptionRow OPTIONS[] = {
    {IDC_SIZE_PRESET, 0, 0, VALUE_TARGET_SIZE, "SIZE",
     "target size: a preset by its text or label (1 CD,\n"
     "2 CD, D5, D5/2 ... D5/6), a NUMBER of KB, or a\n"
     "NUMBER and a unit: KiB, MiB, GiB (1024-based, any\n"
     "case), kB, MB, GB (1000-based, as spelled here) or\n"
     "KB  [D5/3]"},
    {IDC_SIZE_MUL, 0, 0, VALUE_NUMBER, "NUMBER", "multiplies the preset  [1]"},
    {IDC_SIZE_DIV, 0, 0, VALUE_NUMBER, "NUMBER", "divides the preset  [1]"},
    {IDC_SIZE_KB, 0, 0, VALUE_NUMBER, "NUMBER", "target size in KB, typed instead of the preset"},
    {IDC_BITRATE, 0, 0, VALUE_KBPS, "KBPS", "video kbps: print the target size that gives it"},
    {IDC_FRAMES, 0, 0, VALUE_DIGITS, "DIGITS", "length as a frame count  [135000]"},
    {IDC_HOURS, 0, 0, VALUE_DIGITS, "DIGITS", "length as a duration: hours  [0]"},
    {IDC_MINUTES, 0, 0, VALUE_DIGITS, "DIGITS", "minutes  [0]"},
    {IDC_SECONDS, 0, 0, VALUE_NUMBER, "NUMBER", "seconds  [0]"},
    {0, "duration", 0, VALUE_DURATION, "[[H:]M:]S", "hours, minutes and seconds at once"},
    {IDC_FPS, 0, 0, VALUE_FPS, "RATE", "frames per second: a NUMBER, or A/B as in\n"
                                       "24000/1001  [25.000]"},
    {0, "resolution", 0, VALUE_RESOLUTION, "WxH", "video width and height in pixels, for the\n"
                                                  "JSON's bits per pixel (see below)"},
    {0, "source", 0, VALUE_SOURCE, "FILE", "the length, frame rate and resolution of this\n"
                                           "file's first video stream, for each of those\n"
                                           "options left out"},
    {0, "streams", 0, VALUE_NONE, 0, "with --source: list the file's streams, and exit"},
    {0, "keep", 0, VALUE_KEEP, "WHICH[,WHICH]",
     "with --source and --container, repeatable: the\n"
     "source's streams the file copies as they are:\n"
     "a, s, t (attachments), all (all but the video),\n"
     "a:N or s:N (the Nth of its kind, from 0),\n"
     "a:LANG or s:LANG (ISO 639-2: a:eng)"},
    {IDC_A_TRACKS, 0, 0, VALUE_DIGITS, "N", "audio A: number of tracks  [1]"},
    {IDC_A_FORMAT, 0, 0, VALUE_FORMAT, "FORMAT", "{dialog formats}; with --container also\n"
                                                 "{container formats}  [ac3]"},
    {IDC_A_IL_FRAMES, 0, 0, VALUE_DIGITS, "N", "video frames per audio chunk  [1]"},
    {IDC_A_RATE, 0, 0, VALUE_KBPS, "KBPS", "kbps per track  [192]"},
    {IDC_A_SIZE, 0, 0, VALUE_NUMBER, "NUMBER", "size per track in KB instead  [by kbps]"},
    {0, "a-file", 0, VALUE_PATH, "PATH", "size per track from this file instead; with\n"
                                         "--container its frames (see below)"},
    {0, "a-sample-rate", 0, VALUE_DIGITS, "HZ", "with --container: sample rate  [48000]"},
    {IDC_B_TRACKS, 0, 0, VALUE_DIGITS, "N", "audio B: number of tracks  [0]"},
    {IDC_B_FORMAT, 0, 0, VALUE_FORMAT, "FORMAT", "as --a-format  [ac3]"},
    {IDC_B_IL_FRAMES, 0, 0, VALUE_DIGITS, "N", "video frames per audio chunk  [1]"},
    {IDC_B_RATE, 0, 0, VALUE_KBPS, "KBPS", "kbps per track  [192]"},
    {IDC_B_SIZE, 0, 0, VALUE_NUMBER, "NUMBER", "size per track in KB instead  [by kbps]"},
    {0, "b-file", 0, VALUE_PATH, "PATH", "size per track from this file instead"},
    {0, "b-sample-rate", 0, VALUE_DIGITS, "HZ", "with --container: sample rate  [48000]"},
    {IDC_FRAME_OVERHEAD, 0, 0, VALUE_NONE, 0, "count 24 bytes per video frame  [off]"},
    {0, "no-frame-overhead", 0, VALUE_NONE, 0, "count none"},
    {0, "mode", 0, VALUE_MODE, "MODE", "xvid (frame overhead off) or divx (on)  [xvid]"},
    {0, "container", 0, VALUE_CONTAINER, "NAME", "{containers}: the overhead that its muxer\n"
                                                 "writes instead of the dialog's (see below)"},
    {0, "muxer", 0, VALUE_MUXER, "NAME", "{muxers}  [ffmpeg]"},
    {0, "vcodec", 0, VALUE_VIDEO, "NAME", "with --container: the video's format, as its\n"
                                          "usual encoder writes it: {video formats}  [h264]"},
    {0, "keyint", 0, VALUE_DIGITS, "N", "with --container: mean frames between\n"
                                        "keyframes, scene cuts included  [250]"},
    {0, "bframes", 0, VALUE_DIGITS, "N", "with --container: the encoder's B-frames,\n"
                                         "0 to 16; h264 and hevc only  [3]"},
    {0, "first-pass", 0, VALUE_LOG, "LOG", "with --container: the first pass's statistics\n"
                                           "of libx264 (ffmpeg's -passlogfile) or libx265\n"
                                           "(-x265-params pass=1:stats=LOG): the frame\n"
                                           "count, keyframes and frame order, for --frames,\n"
                                           "--keyint and --bframes (see below)"},
    {0, "add-audio", 0, VALUE_ADDED_AUDIO, "FORMAT:KBPS[@HZ]",
     "with --container, repeatable: one more audio\n"
     "track beside the groups, FORMAT as --a-format,\n"
     "HZ as --a-sample-rate (aac:96k, ac3:640k@48000);\n"
     "group A then starts at 0 tracks unless an\n"
     "--a-* option is given"},
    {0, "add-file", 0, VALUE_ADDED_FILE, "PATH",
     "with --container, repeatable: one more stream\n"
     "from this file: an audio stream as --a-file\n"
     "reads it, or subtitles: SRT, ASS/SSA or PGS\n"
     "(.sup); as --add-audio for group A"},
    {0, "attach", 0, VALUE_ATTACHED_FILE, "PATH",
     "with --container {attachment containers}, repeatable: a file\n"
     "attached (a font for styled subtitles), under its\n"
     "name, with a MIME type by its name (see below)"},
    {0, "chapters", 0, VALUE_DIGITS, "N",
     "with --container {chapter containers}: N chapters, titled\n"
     "Chapter 01 on (see below)  [0]"},
    {0, "json", 0, VALUE_NONE, 0, "print every field as one JSON object"},
    {0, "help", 'h', VALUE_NONE, 0, "print this help"},
    {0, "version", 'V', VALUE_NONE, 0, "print the version"},
};
static_assert(RowCount(OPTIONS) == OPT_COUNT, "a row each");

// Options that set one thing from two sources; any two options of different
// sets in one row conflict. -1 ends a set, -2 a row.
static const int CONFLICTS[] = {
    OPT_FRAMES, -1, OPT_HOURS, OPT_MINUTES, OPT_SECONDS, OPT_DURATION, -2,
    OPT_DURATION, -1, OPT_HOURS, OPT_MINUTES, OPT_SECONDS, -2,
    OPT_SIZE, OPT_MULTIPLIER, OPT_DIVISOR, -1, OPT_SIZE_KB, -1, OPT_BITRATE, -2,
    OPT_A_KBPS, -1, OPT_A_KB, -1, OPT_A_FILE, -2,
    OPT_B_KBPS, -1, OPT_B_KB, -1, OPT_B_FILE, -2,
    OPT_FRAME_OVERHEAD, -1, OPT_NO_FRAME_OVERHEAD, -2,
    OPT_FIRST_PASS, -1, OPT_KEYINT, OPT_BFRAMES, -2,
};

static const char INTRODUCTION[] =
    "Usage: ondrel-cli [OPTION]...\n"
    "Prints the video bit rate (kbps) at which the video, its audio and the AVI\n"
    "container's overhead fill the target size, as the Ondrel dialog shows it.\n"
    "Every option takes the text you would type into its field; an option left\n"
    "out keeps the dialog's start-up value, shown in brackets. A KB is 1024\n"
    "bytes, a kbps 1000 bits a second. The names of formats, modes and presets\n"
    "are read without regard to case.\n"
    "\n";

static const char CLOSING[] =
    "\n"
    "KBPS is a NUMBER, or a NUMBER and k (128k). A NUMBER is written as in\n"
    "1529947.9, -5 or 1e5; DIGITS and N are decimal digits.\n"
    "\n"
    "The exit status is 0 when the bit rate is between 0 and 64000 kbps, 1 when\n"
    "it is not (it is still printed, and standard error says why), 2 for a usage\n"
    "error and 3 when the output cannot be written.\n"
    "\n"
    "Without --container the overhead is the dialog's own, for AVI: 24 bytes per\n"
    "video frame with --frame-overhead, and per audio track 24 bytes (36 for\n"
    "MP3-VBR) per chunk. With --container it is what that muxer writes around\n"
    "the streams, as checked against ffmpeg 5.1 and mkvmerge 74; --a-file then\n"
    "reads the stream's frames (ADTS AAC, AC3, E-AC3, MP3, FLAC or Ogg Opus) as\n"
    "ffmpeg's stream copy counts them, with a warning for each damaged place, and\n"
    "the tracks of both groups and of --add-audio are at most 64. With FFmpeg's\n"
    "libraries it takes the first audio stream of any other file they read.\n"
    "With mp4 and B-frames the ctts table holds 0.27 to 0.99 entries per frame,\n"
    "as the encoder placed its B-frames: --json gives that range in KB as\n"
    "values.uncertainty_kb (0 where the model has no such term, null without\n"
    "--container). ffmpeg copying E-AC3 or FLAC into avi writes an empty chunk\n"
    "per byte or sample: counted, with a warning. --add-file takes subtitles into\n"
    "mkv as each muxer stores them, and text into mp4 as ffmpeg's -c:s mov_text\n"
    "writes it; avi and webm take none of them.\n"
    "ffmpeg's webm takes vp9 or av1 video and opus audio only. With hevc, x265's\n"
    "codec header carries its settings text: about 2.4 KB.\n"
    "--first-pass takes the log of the first pass of a two-pass encode, made\n"
    "before the rate is known: every frame's type, order and relative size. The\n"
    "models then count mp4's ctts and stss, Matroska's clusters, cues and block\n"
    "sizes as the muxer writes them (uncertainty_kb 0). Its frame count is the\n"
    "length unless one is given; --frames must match it, and a duration that\n"
    "differs by more than max(1 s, 1 %) gives a warning.\n"
    "--attach stores the file under its name with a MIME type by its name, as\n"
    "mkvmerge finds it: font/ttf, font/otf, font/collection, font/woff,\n"
    "font/woff2, image/png, image/jpeg, text/plain, else application/octet-stream;\n"
    "give ffmpeg the same (-attach F -metadata:s:t:0 mimetype=font/ttf).\n"
    "--chapters counts chapters spread over the video, each of its own length,\n"
    "titled Chapter 01, Chapter 02 and on, as a chapter file gives them.\n"
    "--mu is ambiguous: write --mul (--multiplier) or --mux (--muxer); --v is\n"
    "--version.\n"
    "\n"
    "Example: a two-pass encode that fills one CD as an AVI, with one AC3 track at\n"
    "192 kbps (libx264 takes whole kbps; ffmpeg's AVI wants the frame rate):\n"
    "  rate=$(ondrel-cli --size '1 CD' --fps 25 --duration 1:35:12 --container avi)\n"
    "  ffmpeg -i movie.mkv -c:v libx264 -b:v ${rate%.*}k -pass 1 -an -f null -\n"
    "  ffmpeg -i movie.mkv -c:v libx264 -b:v ${rate%.*}k -pass 2 -c:a ac3 \\\n"
    "         -b:a 192k -r:v 25 movie.avi\n"
    "\n"
    "--source reads any file that FFmpeg's libraries read, in the builds made\n"
    "with them; --streams then lists every stream with its packets and bytes.\n"
    "With --container, the length must be given (or come from --source), and\n"
    "the target size unless --bitrate asks for it.\n"
    "\n"
    "With a resolution, --json gives values.bpp: the video's bits per pixel and\n"
    "frame. The fewer, the more the encoder leaves out: for H.264 around 0.1 is\n"
    "a fair picture, under 0.05 shows blocks in detail and motion; HEVC gets\n"
    "by with about a third less.\n";

static const char VERSION[] =
    "ondrel-cli " ONDREL_VERSION_TEXT "\n"
    ONDREL_COPYRIGHT "\n"
    "Released under the " ONDREL_LICENCE ".\n";

// Options added after people had learnt to abbreviate the others, in the
// order they were added. A prefix that meant one option before one of these
// came keeps that meaning (--c stays --container beside --chapters, --v
// --version beside --vcodec, --k and --ke --keyint beside --keep, --ad
// --add-audio beside --add-file): the table given to getopt_long holds it as
// a name of that option.
static const int LATER_OPTIONS[] = {OPT_VCODEC, OPT_FIRST_PASS, OPT_KEEP, OPT_ADD_FILE,
                                     OPT_ATTACH, OPT_CHAPTERS};
const int LATER_COUNT = (int)(sizeof LATER_OPTIONS / sizeof LATER_OPTIONS[0]);

// Room for those prefixes: one per character of each later option's name.
const int MAX_KEPT_PREFIXES = 64;
const int KEPT_PREFIX_SIZE = 32;

// The column at which --help starts what an option sets.
const int HELP_COLUMN = 24;

// getopt_long's value for a long option: past every character, so that a
// short option keeps its own.
const int LONG_OPTION_VALUE = 0x100;

const char *OptionName(int id)
{
    const OptionRow &option = OPTIONS[id];
    return option.name ? option.name : FieldById(option.field)->name;
}

int OptionField(int id) { return OPTIONS[id].field; }

void OptionError(FILE *err, int id, const char *reason, const char *value)
{
    char name[32];
    snprintf(name, sizeof name, "--%s", OptionName(id));
    UsageError(err, name, reason, value);
}

// "ffmpeg, or mkvmerge for mkv": the first muxer writes every container,
// each other one those it has a record for.
static void ListMuxers(char *text, int size)
{
    int length = snprintf(text, size, "%s", MUXER_NAMES[0]);
    for (int m = 1; m < MUXER_KINDS && length < size; ++m) {
        char containers[64];
        length += snprintf(text + length, size - length, ", or %s for %s", MUXER_NAMES[m],
                           WrittenContainers((MuxerKind)m, containers, sizeof containers));
    }
}

// The help text with each name in braces replaced by its list.
static void ExpandHelp(const char *help, char *text, int size)
{
    int length = 0;
    text[0] = '\0';
    while (*help && length < size) {
        const char *open = strchr(help, '{');
        int plain = open ? (int)(open - help) : (int)strlen(help);
        length += snprintf(text + length, size - length, "%.*s", plain, help);
        if (!open)
            break;
        const char *close = strchr(open, '}');
        int nameLength = (int)(close - open - 1);
        char list[128];
        if (strncmp(open + 1, "dialog formats", nameLength) == 0)
            ListNames(FORMAT_NAMES, 0, FORMAT_COUNT, list, sizeof list);
        else if (strncmp(open + 1, "container formats", nameLength) == 0)
            ListNames(FORMAT_NAMES, FORMAT_COUNT, CONTAINER_FORMAT_COUNT, list, sizeof list);
        else if (strncmp(open + 1, "video formats", nameLength) == 0)
            ListNames(VIDEO_FORMAT_NAMES, 0, VIDEO_FORMAT_COUNT, list, sizeof list);
        else if (strncmp(open + 1, "containers", nameLength) == 0)
            ListNames(CONTAINER_NAMES, 0, CONTAINER_KINDS, list, sizeof list);
        else if (strncmp(open + 1, "attachment containers", nameLength) == 0)
            ContainersTaking(&ContainerRecord::takesAttachments, list, sizeof list);
        else if (strncmp(open + 1, "chapter containers", nameLength) == 0)
            ContainersTaking(&ContainerRecord::takesChapters, list, sizeof list);
        else
            ListMuxers(list, sizeof list);
        length += snprintf(text + length, size - length, "%s", list);
        help = close + 1;
    }
}

static void PrintHelp(FILE *out)
{
    fputs(INTRODUCTION, out);
    for (int id = 0; id < OPT_COUNT; ++id) {
        const OptionRow &option = OPTIONS[id];
        char shortName[8] = "";
        if (option.shortName)
            snprintf(shortName, sizeof shortName, "-%c, ", option.shortName);
        char left[40];
        snprintf(left, sizeof left, "  %s--%s%s%s", shortName, OptionName(id),
                 option.value ? " " : "", option.value ? option.value : "");
        char help[512];
        ExpandHelp(option.help, help, sizeof help);
        PrintHelpEntry(left, help, HELP_COLUMN, out);
    }
    fputs(CLOSING, out);
}

static int FindName(const char *const names[], int count, const char *value)
{
    for (int i = 0; i < count; ++i)
        if (SameTextAnyCase(value, names[i]))
            return i;
    return -1;
}

const int REASON_SIZE = 128;

// "not A, B or C", into reason.
static const char *NotOneOf(const char *const names[], int count, char reason[REASON_SIZE])
{
    char list[REASON_SIZE - 4];
    snprintf(reason, REASON_SIZE, "not %s", ListNames(names, 0, count, list, sizeof list));
    return reason;
}

// The readers of the values that put a text into the option's field, by kind.
typedef const char *(*TextReader)(const char *value, char text[FIELD_TEXT_SIZE]);
static const TextReader TEXT_READERS[] = {0, ReadNumberValue, ReadDigitsValue, ReadKbpsValue,
                                          ReadFrameRateValue, ReadSizeValue};
static_assert(sizeof TEXT_READERS / sizeof TEXT_READERS[0] == VALUE_TARGET_SIZE + 1,
              "a reader for each kind of text");

// "FORMAT:KBPS[@HZ]" into the request's next added track; the reason when
// it is none.
static const char *ReadAddedAudio(const char *value, Request *request, char reason[REASON_SIZE])
{
    if (request->addedCount >= MAX_STREAMS) {
        snprintf(reason, REASON_SIZE, "more than %d audio tracks with --container", MAX_STREAMS);
        return reason;
    }
    AddedAudio &added = request->added[request->addedCount];
    const char *colon = strchr(value, ':');
    if (!colon)
        return "not FORMAT:KBPS[@HZ]";
    char format[FIELD_TEXT_SIZE], kbps[FIELD_TEXT_SIZE];
    snprintf(format, sizeof format, "%.*s", (int)(colon - value), value);
    const char *at = strchr(colon + 1, '@');
    snprintf(kbps, sizeof kbps, "%.*s", at ? (int)(at - colon - 1) : (int)strlen(colon + 1),
             colon + 1);
    added.typed = value;
    added.format = FindName(FORMAT_NAMES, CONTAINER_FORMAT_COUNT, format);
    // The parts are named, not echoed: the message shows the value escaped.
    char list[REASON_SIZE];
    const char *why = 0, *part = "FORMAT";
    if (added.format < 0) {
        why = NotOneOf(FORMAT_NAMES, CONTAINER_FORMAT_COUNT, list);
    } else if ((why = ReadKbpsValue(kbps, added.kbps)) != 0) {
        part = "KBPS";
    } else if (at && (why = ReadDigitsValue(at + 1, added.sampleRate)) != 0) {
        part = "HZ";
    }
    if (why) {
        snprintf(reason, REASON_SIZE, "%s %.100s", part, why);
        return reason;
    }
    if (!at)
        added.sampleRate[0] = '\0';
    request->addedCount += 1;
    return 0;
}

// Checks one option's value into the request; false after a usage error.
static bool TakeValue(int id, const char *value, Request *request, FILE *err)
{
    int group = id >= OPT_B_TRACKS && id <= OPT_B_SAMPLE_RATE ? 1 : 0;
    const char *refusal = 0;
    char reason[REASON_SIZE];
    if ((id == OPT_SOURCE || id == OPT_STREAMS) && !SOURCE_READING) {
        OptionError(err, id, "this build reads no source file: it has no FFmpeg libraries", 0);
        return false;
    }
    ValueKind kind = OPTIONS[id].kind;
    switch (kind) {
    case VALUE_NONE:
        break;
    case VALUE_NUMBER:
    case VALUE_DIGITS:
    case VALUE_KBPS:
    case VALUE_FPS:
    case VALUE_TARGET_SIZE:
        refusal = TEXT_READERS[kind](value, request->text[id]);
        break;
    case VALUE_DURATION:
        refusal = ReadDurationValue(value, request->text + OPT_HOURS);
        break;
    case VALUE_FORMAT:
        request->format[group] = FindName(FORMAT_NAMES, CONTAINER_FORMAT_COUNT, value);
        if (request->format[group] < 0)
            refusal = NotOneOf(FORMAT_NAMES, CONTAINER_FORMAT_COUNT, reason);
        break;
    case VALUE_CONTAINER:
        request->container = FindName(CONTAINER_NAMES, CONTAINER_KINDS, value);
        if (request->container < 0)
            refusal = NotOneOf(CONTAINER_NAMES, CONTAINER_KINDS, reason);
        break;
    case VALUE_MUXER: {
        int muxer = FindName(MUXER_NAMES, MUXER_KINDS, value);
        if (muxer < 0)
            refusal = NotOneOf(MUXER_NAMES, MUXER_KINDS, reason);
        request->muxer = (MuxerKind)(muxer < 0 ? MUXER_FFMPEG : muxer);
        break;
    }
    case VALUE_VIDEO:
        request->video = FindName(VIDEO_FORMAT_NAMES, VIDEO_FORMAT_COUNT, value);
        if (request->video < 0)
            refusal = NotOneOf(VIDEO_FORMAT_NAMES, VIDEO_FORMAT_COUNT, reason);
        break;
    case VALUE_MODE: {
        int mode = FindName(MODE_NAMES, 2, value);
        if (mode < 0)
            refusal = "not xvid or divx";
        request->mode = (CodecMode)mode;
        break;
    }
    case VALUE_ADDED_AUDIO:
        refusal = ReadAddedAudio(value, request, reason);
        break;
    case VALUE_KEEP:
        if (request->keepCount >= MAX_STREAMS) {
            snprintf(reason, REASON_SIZE, "given more than %d times", MAX_STREAMS);
            refusal = reason;
        } else {
            request->keep[request->keepCount++] = value;
        }
        break;
    case VALUE_ATTACHED_FILE: {
        if (request->attachedCount >= MAX_STREAMS) {
            snprintf(reason, REASON_SIZE, "more than %d streams with --container", MAX_STREAMS);
            refusal = reason;
            break;
        }
        AttachedFile &file = request->attached[request->attachedCount];
        file.path = value;
        const char *why = RegularFileSize(value, &file.bytes);
        if (why) {
            char name[32];
            snprintf(name, sizeof name, "--%s", OptionName(id));
            FileError(err, name, value, why);
            return false;
        }
        request->attachedCount += 1;
        break;
    }
    case VALUE_ADDED_FILE:
        if (request->fileCount >= MAX_STREAMS) {
            snprintf(reason, REASON_SIZE, "more than %d streams with --container", MAX_STREAMS);
            refusal = reason;
            break;
        } else {
            AddedFile &file = request->file[request->fileCount];
            const char *why = RegularFileSize(value, &file.bytes);
            if (why) {
                FileError(err, "--add-file", value, why);
                return false;
            }
            file.path = value;
            request->fileCount += 1;
        }
        break;
    case VALUE_RESOLUTION:
        refusal = ReadResolutionValue(value, &request->width, &request->height);
        break;
    case VALUE_LOG: {
        const char *why = RegularFileSize(value, &request->firstPassBytes);
        request->firstPassPath = value;
        if (why) {
            FileError(err, "--first-pass", value, why);
            return false;
        }
        break;
    }
    case VALUE_PATH:
    case VALUE_SOURCE: {
        unsigned long long bytes = 0;
        const char *why = RegularFileSize(value, &bytes);
        if (OPTIONS[id].kind == VALUE_PATH) {
            request->fileBytes[group] = bytes;
            request->path[group] = value;
        } else {
            request->sourcePath = value;
        }
        if (why) {
            char name[32];
            snprintf(name, sizeof name, "--%s", OptionName(id));
            FileError(err, name, value, why);
            return false;
        }
        break;
    }
    }
    if (refusal)
        OptionError(err, id, refusal, value);
    return !refusal;
}

// The option given earlier that sets the same thing as this one, or -1.
static int ConflictOf(int id, const bool given[OPT_COUNT])
{
    int row = 0;
    while (row < (int)(sizeof CONFLICTS / sizeof CONFLICTS[0])) {
        int end = row, mySet = -1, set = 0;
        while (CONFLICTS[end] != -2) {
            if (CONFLICTS[end] == -1)
                ++set;
            else if (CONFLICTS[end] == id)
                mySet = set;
            ++end;
        }
        if (mySet >= 0) {
            set = 0;
            for (int i = row; i < end; ++i) {
                if (CONFLICTS[i] == -1)
                    ++set;
                else if (set != mySet && given[CONFLICTS[i]])
                    return CONFLICTS[i];
            }
        }
        row = end + 1;
    }
    return -1;
}

// The one option whose name is fewest edits from this one, at most two
// (--hlep: --help in one, not --keep in two), or -1.
static int NearestOption(const char *name)
{
    int nearest = -1, fewest = 3;
    bool tie = false;
    for (int id = 0; id < OPT_COUNT; ++id) {
        int edits = EditDistance(name, OptionName(id), 2);
        if (edits < fewest)
            nearest = id, fewest = edits, tie = false;
        else if (edits == fewest)
            tie = true;
    }
    return tie ? -1 : nearest;
}

// Whether option id was there before the later option k came.
static bool OlderThan(int id, int k)
{
    for (int j = k; j < LATER_COUNT; ++j)
        if (LATER_OPTIONS[j] == id)
            return false;
    return true;
}

// The older option that these first characters of a later option's name
// named alone before it came, or -1.
static int KeptPrefixOption(const char *prefix, size_t length)
{
    for (int k = 0; k < LATER_COUNT; ++k) {
        const char *later = OptionName(LATER_OPTIONS[k]);
        if (strlen(later) <= length || strncmp(later, prefix, length) != 0)
            continue;
        int matches = 0, older = -1;
        bool exact = false;
        for (int id = 0; id < OPT_COUNT; ++id) {
            if (strncmp(OptionName(id), prefix, length) != 0)
                continue;
            exact = exact || OptionName(id)[length] == '\0';
            if (OlderThan(id, k))
                ++matches, older = id;
        }
        if (!exact && matches == 1)
            return older;
    }
    return -1;
}

// Those prefixes as entries of getopt_long's table after count; their
// number. getopt_long takes an exact name before any prefix.
static int KeepPrefixes(struct option *table, int count, char names[][KEPT_PREFIX_SIZE])
{
    int kept = 0;
    for (int k = 0; k < LATER_COUNT; ++k) {
        const char *later = OptionName(LATER_OPTIONS[k]);
        for (size_t length = 1; later[length] && length < KEPT_PREFIX_SIZE; ++length) {
            int older = KeptPrefixOption(later, length);
            bool listed = false;
            for (int i = 0; i < kept; ++i)
                listed = listed || (strncmp(names[i], later, length) == 0 && names[i][length] == '\0');
            if (older < 0 || listed || kept == MAX_KEPT_PREFIXES)
                continue;
            snprintf(names[kept], KEPT_PREFIX_SIZE, "%.*s", (int)length, later);
            table[count + kept] = table[older];
            table[count + kept].name = names[kept];
            ++kept;
        }
    }
    return kept;
}

// Why getopt_long refused the long option in this argument; true when it
// names no option at all.
static bool LongOptionError(const char *argument, FILE *err)
{
    char name[FIELD_TEXT_SIZE];
    snprintf(name, sizeof name, "%.*s", (int)strcspn(argument, "="), argument);
    size_t length = strlen(name + 2);
    int matches = 0, match = -1;
    int kept = KeptPrefixOption(name + 2, length);
    if (kept >= 0) {
        OptionError(err, kept, "takes no value", 0);
        return false;
    }
    for (int id = 0; id < OPT_COUNT; ++id) {
        if (strncmp(OptionName(id), name + 2, length) != 0)
            continue;
        if (OptionName(id)[length] == '\0') {
            matches = 1, match = id;
            break;
        }
        ++matches, match = id;
    }
    if (matches == 1) {
        OptionError(err, match, "takes no value", 0);
    } else if (matches > 1) {
        UsageError(err, name, "ambiguous option", 0);
    } else {
        char reason[64] = "unknown option";
        int nearest = NearestOption(name + 2);
        if (nearest >= 0)
            snprintf(reason, sizeof reason, "unknown option; did you mean '--%s'?",
                     OptionName(nearest));
        UsageError(err, name, reason, 0);
    }
    return matches == 0;
}

static int ShortOption(char c)
{
    int id = 0;
    while (OPTIONS[id].shortName != c)
        ++id;
    return id;
}

// The options after the scan: a length by duration gives all three parts.
static void CompleteDuration(Request *request)
{
    bool byDuration = false;
    for (int id = OPT_HOURS; id <= OPT_DURATION; ++id)
        byDuration = byDuration || request->given[id];
    if (!byDuration)
        return;
    for (int id = OPT_HOURS; id <= OPT_SECONDS; ++id) {
        if (!request->given[id] && !request->given[OPT_DURATION])
            snprintf(request->text[id], FIELD_TEXT_SIZE, "0");
        request->given[id] = true;
    }
}

// With a stream added, or the streams of a source, group A starts at none
// unless an option of its own is given.
static void StartGroupAEmpty(Request *request)
{
    if (!request->given[OPT_ADD_AUDIO] && !request->given[OPT_ADD_FILE] &&
        !request->given[OPT_SOURCE] && !request->given[OPT_KEEP])
        return;
    for (int id = OPT_A_TRACKS; id < OPT_B_TRACKS; ++id)
        if (request->given[id])
            return;
    request->given[OPT_A_TRACKS] = true;
    snprintf(request->text[OPT_A_TRACKS], FIELD_TEXT_SIZE, "0");
}

ParseResult ParseOptions(int argc, char **argv, Request *request, FILE *out, FILE *err)
{
    memset(request, 0, sizeof *request);
    request->format[0] = request->format[1] = -1;
    request->mode = MODE_XVID;
    request->container = -1;
    request->muxer = MUXER_FFMPEG;

    struct option table[OPT_COUNT + MAX_KEPT_PREFIXES + 1];
    char keptPrefixes[MAX_KEPT_PREFIXES][KEPT_PREFIX_SIZE];
    char shortNames[2 * OPT_COUNT + 2] = ":";
    for (int id = 0; id < OPT_COUNT; ++id) {
        table[id].name = OptionName(id);
        table[id].has_arg = OPTIONS[id].kind == VALUE_NONE ? no_argument : required_argument;
        table[id].flag = 0;
        table[id].val = LONG_OPTION_VALUE + id;
        if (OPTIONS[id].shortName) {
            size_t end = strlen(shortNames);
            shortNames[end] = OPTIONS[id].shortName;
            if (OPTIONS[id].kind != VALUE_NONE)
                shortNames[++end] = ':';
            shortNames[end + 1] = '\0';
        }
    }
    int end = OPT_COUNT + KeepPrefixes(table, OPT_COUNT, keptPrefixes);
    memset(&table[end], 0, sizeof table[end]);

    opterr = 0;
    optind = 0; // starts the scan afresh, also for a second run in one process
    for (;;) {
        int index = -1;
        int c = getopt_long(argc, argv, shortNames, table, &index);
        if (c == -1)
            break;
        if (c == ':') {
            // mingw-w64's runtime also answers so for a value given to a switch.
            // Some runtimes leave optopt outside the table; then the argument
            // itself names the option.
            int id = optopt - LONG_OPTION_VALUE;
            if (id < 0 || id >= OPT_COUNT)
                UsageError(err, argv[optind - 1], "missing value", 0);
            else
                OptionError(err, id, OPTIONS[id].kind == VALUE_NONE ? "takes no value" : "missing value", 0);
            return PARSE_USAGE_ERROR;
        }
        if (c == '?') {
            // glibc leaves optopt 0 for a long option, or sets it to the
            // option's value when a switch was given one.
            bool noOption = true;
            if (optopt == 0 || optopt >= LONG_OPTION_VALUE) {
                noOption = LongOptionError(argv[optind - 1], err);
            } else {
                char name[3] = {'-', (char)optopt, '\0'};
                UsageError(err, name, "unknown option", 0);
            }
            if (noOption)
                TryHelp(err);
            return PARSE_USAGE_ERROR;
        }
        int id = c >= LONG_OPTION_VALUE ? c - LONG_OPTION_VALUE : ShortOption((char)c);
        ValueKind kind = OPTIONS[id].kind;
        bool repeatable = kind == VALUE_ADDED_AUDIO || kind == VALUE_KEEP ||
                          kind == VALUE_ATTACHED_FILE || kind == VALUE_ADDED_FILE;
        if (request->given[id] && !repeatable) {
            OptionError(err, id, "given twice", 0);
            return PARSE_USAGE_ERROR;
        }
        int earlier = ConflictOf(id, request->given);
        if (earlier >= 0) {
            char with[40];
            snprintf(with, sizeof with, "conflicts with --%s", OptionName(earlier));
            OptionError(err, id, with, 0);
            return PARSE_USAGE_ERROR;
        }
        if (!TakeValue(id, optarg, request, err))
            return PARSE_USAGE_ERROR;
        request->given[id] = true;
        if (id == OPT_HELP) {
            PrintHelp(out);
            return PARSE_DONE;
        }
        if (id == OPT_VERSION) {
            fputs(VERSION, out);
            return PARSE_DONE;
        }
    }
    if (optind < argc) {
#ifdef _WIN32
        // The help switch of Windows' own commands.
        if (strcmp(argv[optind], "/?") == 0) {
            PrintHelp(out);
            return PARSE_DONE;
        }
#endif
        fputs("ondrel-cli: unexpected argument '", err);
        PrintEscaped(argv[optind], err);
        fputs("'\n", err);
        TryHelp(err);
        return PARSE_USAGE_ERROR;
    }
    if (request->given[OPT_STREAMS] && !request->given[OPT_SOURCE]) {
        OptionError(err, OPT_STREAMS, "needs --source", 0);
        return PARSE_USAGE_ERROR;
    }
    if (request->given[OPT_SOURCE] && !ReadSource(request, err))
        return PARSE_USAGE_ERROR;
    if (!ResolveKeep(request, err))
        return PARSE_USAGE_ERROR;
    if (request->given[OPT_STREAMS]) {
        PrintStreams(*request, out);
        return PARSE_DONE;
    }
    if (request->given[OPT_FIRST_PASS] && !ReadFirstPassOption(request, err))
        return PARSE_USAGE_ERROR;
    CompleteDuration(request);
    StartGroupAEmpty(request);
    return CheckContainerOptions(request, err) ? PARSE_RUN : PARSE_USAGE_ERROR;
}
