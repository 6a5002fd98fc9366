// The command line's options: GNU-style long options through getopt_long,
// each value checked against the grammar of the field it fills.
#include "cli/request.h"

#include <getopt.h>
#include <string.h>
#include <strings.h>

#include "core/preset_lists.h"
#include "cli/cli.h"
#include "res/version.h"

enum ValueKind {
    VALUE_NONE,    // a switch
    VALUE_NUMBER,  // [+-]?(D+(.D*)?|.D+)([eE][+-]?D+)?
    VALUE_DIGITS,  // 1 to 63 decimal digits
    VALUE_PRESET,  // a number, or a target size preset by its text or label
    VALUE_DURATION,
    VALUE_FORMAT,
    VALUE_PATH,
    VALUE_MODE,
    VALUE_CONTAINER,
    VALUE_MUXER
};

struct OptionSpec {
    const char *name;
    ValueKind kind;
    const char *value; // the value's name in --help
    const char *help;  // what it sets, and its start-up value in brackets
};

static const OptionSpec OPTIONS[OPT_COUNT] = {
    {"size", VALUE_PRESET, "TEXT", "target KB: a number or a preset (1 CD...)  [D5/3]"},
    {"multiplier", VALUE_NUMBER, "NUMBER", "multiplies the preset  [1]"},
    {"divisor", VALUE_NUMBER, "NUMBER", "divides the preset  [1]"},
    {"size-kb", VALUE_NUMBER, "NUMBER", "target size in KB, typed instead of the preset"},
    {"bitrate", VALUE_NUMBER, "NUMBER", "video kbps: print the target size that gives it"},
    {"frames", VALUE_DIGITS, "DIGITS", "length as a frame count  [135000]"},
    {"hours", VALUE_DIGITS, "DIGITS", "length as a duration: hours  [1]"},
    {"minutes", VALUE_DIGITS, "DIGITS", "minutes  [30]"},
    {"seconds", VALUE_NUMBER, "NUMBER", "seconds  [0.000]"},
    {"duration", VALUE_DURATION, "[[H:]M:]S", "hours, minutes and seconds at once"},
    {"fps", VALUE_NUMBER, "NUMBER", "frames per second  [25.000]"},
    {"a-tracks", VALUE_DIGITS, "N", "audio A: number of tracks  [1]"},
    {"a-format", VALUE_FORMAT, "FORMAT", "mp3-cbr, mp3-vbr or ac3 (more below)  [ac3]"},
    {"a-interleave", VALUE_DIGITS, "N", "video frames per audio chunk  [1]"},
    {"a-kbps", VALUE_NUMBER, "NUMBER", "kbps per track  [192]"},
    {"a-kb", VALUE_NUMBER, "NUMBER", "size per track in KB instead  [by kbps]"},
    {"a-file", VALUE_PATH, "PATH", "size per track from this file instead"},
    {"a-sample-rate", VALUE_DIGITS, "HZ", "sample rate, with --container  [48000]"},
    {"b-tracks", VALUE_DIGITS, "N", "audio B: number of tracks  [0]"},
    {"b-format", VALUE_FORMAT, "FORMAT", "as --a-format  [ac3]"},
    {"b-interleave", VALUE_DIGITS, "N", "video frames per audio chunk  [1]"},
    {"b-kbps", VALUE_NUMBER, "NUMBER", "kbps per track  [192]"},
    {"b-kb", VALUE_NUMBER, "NUMBER", "size per track in KB instead  [by kbps]"},
    {"b-file", VALUE_PATH, "PATH", "size per track from this file instead"},
    {"b-sample-rate", VALUE_DIGITS, "HZ", "sample rate, with --container  [48000]"},
    {"frame-overhead", VALUE_NONE, 0, "count 24 bytes per video frame  [off]"},
    {"no-frame-overhead", VALUE_NONE, 0, "count none"},
    {"mode", VALUE_MODE, "MODE", "xvid (frame overhead off) or divx (on)  [xvid]"},
    {"container", VALUE_CONTAINER, "NAME", "avi, mkv or mp4: that muxer's overhead instead"},
    {"muxer", VALUE_MUXER, "NAME", "ffmpeg, or mkvmerge for mkv  [ffmpeg]"},
    {"keyint", VALUE_DIGITS, "N", "mean frames between keyframes  [250]"},
    {"bframes", VALUE_DIGITS, "N", "B-frames of the encoder, 0 to 16  [3]"},
    {"json", VALUE_NONE, 0, "print every field as one JSON object"},
    {"help", VALUE_NONE, 0, "print this help"},
    {"version", VALUE_NONE, 0, "print the version"},
};

// Options that set one thing from two sources; any two options of different
// sets in one row conflict. -1 ends a set, -2 a row.
static const int CONFLICTS[] = {
    OPT_FRAMES, -1, OPT_HOURS, OPT_MINUTES, OPT_SECONDS, OPT_DURATION, -2,
    OPT_DURATION, -1, OPT_HOURS, OPT_MINUTES, OPT_SECONDS, -2,
    OPT_SIZE, OPT_MULTIPLIER, OPT_DIVISOR, -1, OPT_SIZE_KB, -1, OPT_BITRATE, -2,
    OPT_A_KBPS, -1, OPT_A_KB, -1, OPT_A_FILE, -2,
    OPT_B_KBPS, -1, OPT_B_KB, -1, OPT_B_FILE, -2,
    OPT_FRAME_OVERHEAD, -1, OPT_NO_FRAME_OVERHEAD, -2,
};

const char *const FORMAT_NAMES[CONTAINER_FORMAT_COUNT] = {"mp3-cbr", "mp3-vbr", "ac3", "aac",
                                                          "eac3",    "opus",    "flac"};
const char *const MODE_NAMES[2] = {"xvid", "divx"};
const char *const CONTAINER_NAMES[3] = {"avi", "mkv", "mp4"};
const char *const MUXER_NAMES[2] = {"ffmpeg", "mkvmerge"};

static const char EXAMPLE[] =
    "Example: a two-pass encode that fills one CD as an AVI, with one AC3 track at\n"
    "192 kbps (libx264 takes whole kbps; ffmpeg's AVI wants the frame rate):\n"
    "  rate=$(ondrel-cli --size '1 CD' --fps 25 --duration 1:35:12 --container avi)\n"
    "  ffmpeg -i movie.mkv -c:v libx264 -b:v ${rate%.*}k -pass 1 -an -f null -\n"
    "  ffmpeg -i movie.mkv -c:v libx264 -b:v ${rate%.*}k -pass 2 -c:a ac3 \\\n"
    "         -b:a 192k -r:v 25 movie.avi\n";

void UsageError(FILE *err, const char *name, const char *reason, const char *value)
{
    fprintf(err, "ondrel-cli: %s: %s", name, reason);
    if (value)
        fprintf(err, ": '%s'", value);
    fputc('\n', err);
}

static void OptionError(FILE *err, int id, const char *reason, const char *value)
{
    char name[32] = "--";
    strcat(name, OPTIONS[id].name);
    UsageError(err, name, reason, value);
}

static void PrintHelp(FILE *out)
{
    fputs("Usage: ondrel-cli [OPTION]...\n"
          "Prints the video bit rate (kbps) at which the video, its audio and the\n"
          "container overhead fill the target size, as the Ondrel dialog shows it.\n"
          "Every option takes the text you would type into its field; an option left\n"
          "out keeps the dialog's start-up value, shown in brackets.\n\n",
          out);
    for (int id = 0; id < OPT_COUNT; ++id) {
        char left[40] = "  --";
        strcat(left, OPTIONS[id].name);
        if (OPTIONS[id].value) {
            strcat(left, " ");
            strcat(left, OPTIONS[id].value);
        }
        fprintf(out, "%-27s %s\n", left, OPTIONS[id].help);
    }
    fputs("\nWithout --container the overhead is the dialog's own, for AVI: 24 bytes per\n"
          "video frame with --frame-overhead, and per audio track 24 bytes (36 for\n"
          "MP3-VBR) per chunk. With --container it is what that muxer writes around\n"
          "the streams, as checked against ffmpeg 5.1 and mkvmerge 74; the audio\n"
          "formats then also take aac, eac3, opus and flac, and --a-file reads the\n"
          "stream's frames (ADTS AAC, AC3, E-AC3, MP3, FLAC or Ogg Opus). --mu is\n"
          "ambiguous: write --mul (--multiplier) or --mux (--muxer).\n"
          "\nThe exit status is 0 when the bit rate is between 0 and 64000 kbps, 1 when it\n"
          "is not (it is still printed), and 2 for a usage error.\n\n",
          out);
    fputs(EXAMPLE, out);
}

static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

static const char *SkipDigits(const char *p)
{
    while (IsDigit(*p))
        ++p;
    return p;
}

static bool IsNumber(const char *text)
{
    if (strlen(text) >= VALUE_SIZE)
        return false;
    const char *p = text;
    if (*p == '+' || *p == '-')
        ++p;
    const char *integral = p;
    p = SkipDigits(p);
    bool digits = p != integral;
    if (*p == '.') {
        const char *fraction = ++p;
        p = SkipDigits(p);
        digits = digits || p != fraction;
    }
    if (!digits)
        return false;
    if (*p == 'e' || *p == 'E') {
        ++p;
        if (*p == '+' || *p == '-')
            ++p;
        const char *exponent = p;
        p = SkipDigits(p);
        if (p == exponent)
            return false;
    }
    return *p == '\0';
}

static bool IsDigits(const char *text, size_t length)
{
    if (length == 0 || length >= VALUE_SIZE)
        return false;
    for (size_t i = 0; i < length; ++i)
        if (!IsDigit(text[i]))
            return false;
    return true;
}

// A preset entry is a number, spaces and a label; it is found by its full text
// (leading spaces optional) or by its label.
static const char *FindPreset(const char *value)
{
    const PresetList &sizes = PRESETS_SIZE;
    for (int i = 0; i < sizes.count; ++i) {
        const char *entry = PresetEntry(sizes, i);
        const char *text = entry;
        while (*text == ' ')
            ++text;
        const char *label = strchr(text, ' ');
        while (*label == ' ')
            ++label;
        if (strcmp(value, entry) == 0 || strcmp(value, text) == 0 || strcmp(value, label) == 0)
            return entry;
    }
    return 0;
}

// Names match without regard to case.
static int FindName(const char *const names[], int count, const char *value)
{
    for (int i = 0; i < count; ++i)
        if (strcasecmp(value, names[i]) == 0)
            return i;
    return -1;
}

// [[H:]M:]S, each part as written; a part left out is "0". Read from the
// right: seconds, minutes, hours.
static bool SplitDuration(const char *value, char parts[3][VALUE_SIZE])
{
    strcpy(parts[0], "0");
    strcpy(parts[1], "0");
    const char *end = value + strlen(value);
    for (int part = 2;; --part) {
        const char *start = end;
        while (start > value && start[-1] != ':')
            --start;
        size_t length = (size_t)(end - start);
        if (length >= VALUE_SIZE)
            return false;
        memcpy(parts[part], start, length);
        parts[part][length] = '\0';
        if (part == 2 ? !IsNumber(parts[part]) : !IsDigits(parts[part], length))
            return false;
        if (start == value)
            return true;
        if (part == 0)
            return false;
        end = start - 1;
    }
}

// Checks one option's value into the request; false after a usage error.
static bool TakeValue(int id, const char *value, Request *request, FILE *err)
{
    char *text = request->text[id];
    int group = id >= OPT_B_TRACKS && id <= OPT_B_SAMPLE_RATE ? 1 : 0;
    switch (OPTIONS[id].kind) {
    case VALUE_NONE:
        return true;
    case VALUE_NUMBER:
        if (!IsNumber(value)) {
            OptionError(err, id, "not a number", value);
            return false;
        }
        strcpy(text, value);
        return true;
    case VALUE_DIGITS:
        if (!IsDigits(value, strlen(value))) {
            OptionError(err, id, "not 1 to 63 decimal digits", value);
            return false;
        }
        strcpy(text, value);
        return true;
    case VALUE_PRESET: {
        const char *entry = FindPreset(value);
        if (!entry && !IsNumber(value)) {
            OptionError(err, id, "not a number or a size preset", value);
            return false;
        }
        strcpy(text, entry ? entry : value);
        return true;
    }
    case VALUE_DURATION:
        if (!SplitDuration(value, request->durationText)) {
            OptionError(err, id, "not a duration [[H:]M:]S", value);
            return false;
        }
        return true;
    case VALUE_FORMAT:
        request->format[group] = FindName(FORMAT_NAMES, CONTAINER_FORMAT_COUNT, value);
        if (request->format[group] < 0) {
            OptionError(err, id, "not mp3-cbr, mp3-vbr, ac3, aac, eac3, opus or flac", value);
            return false;
        }
        return true;
    case VALUE_CONTAINER:
        request->container = FindName(CONTAINER_NAMES, 3, value);
        if (request->container < 0) {
            OptionError(err, id, "not avi, mkv or mp4", value);
            return false;
        }
        return true;
    case VALUE_MUXER: {
        int muxer = FindName(MUXER_NAMES, 2, value);
        if (muxer < 0) {
            OptionError(err, id, "not ffmpeg or mkvmerge", value);
            return false;
        }
        request->muxer = (MuxerKind)muxer;
        return true;
    }
    case VALUE_MODE: {
        int mode = FindName(MODE_NAMES, 2, value);
        if (mode < 0) {
            OptionError(err, id, "not xvid or divx", value);
            return false;
        }
        request->mode = (CodecMode)mode;
        return true;
    }
    case VALUE_PATH:
        if (strchr(value, '*') || strchr(value, '?')) {
            OptionError(err, id, "a path may not contain * or ?", value);
            return false;
        }
        if (!RegularFileSize(value, &request->fileBytes[group])) {
            OptionError(err, id, "no such regular file", value);
            return false;
        }
        request->path[group] = value;
        return true;
    }
    return false;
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

// Why getopt_long refused the long option in this argument.
static void LongOptionError(const char *argument, FILE *err)
{
    char name[VALUE_SIZE];
    size_t length = strcspn(argument + 2, "=");
    if (length > sizeof name - 3)
        length = sizeof name - 3;
    memcpy(name, argument, length + 2);
    name[length + 2] = '\0';
    int matches = 0, match = -1;
    for (int id = 0; id < OPT_COUNT; ++id) {
        if (strncmp(OPTIONS[id].name, name + 2, length) != 0)
            continue;
        if (OPTIONS[id].name[length] == '\0') {
            matches = 1, match = id;
            break;
        }
        ++matches, match = id;
    }
    if (matches == 0)
        UsageError(err, name, "unknown option", 0);
    else if (matches > 1)
        UsageError(err, name, "ambiguous option", 0);
    else
        OptionError(err, match, "takes no value", 0);
}

ParseResult ParseOptions(int argc, char **argv, Request *request, FILE *out, FILE *err)
{
    memset(request, 0, sizeof *request);
    request->format[0] = request->format[1] = -1;
    request->mode = MODE_XVID;
    request->container = -1;
    request->muxer = MUXER_FFMPEG;

    struct option table[OPT_COUNT + 1];
    for (int id = 0; id < OPT_COUNT; ++id) {
        table[id].name = OPTIONS[id].name;
        table[id].has_arg = OPTIONS[id].kind == VALUE_NONE ? no_argument : required_argument;
        table[id].flag = 0;
        table[id].val = 0x100 + id;
    }
    memset(&table[OPT_COUNT], 0, sizeof table[OPT_COUNT]);

    opterr = 0;
    optind = 0; // starts the scan afresh, also for a second run in one process
    for (;;) {
        int index = -1;
        int c = getopt_long(argc, argv, ":", table, &index);
        if (c == -1)
            break;
        if (c == ':') {
            // mingw-w64's runtime also answers so for a value given to a switch.
            // Some runtimes leave optopt outside the table; then the argument
            // itself names the option.
            int id = optopt - 0x100;
            if (id < 0 || id >= OPT_COUNT)
                UsageError(err, argv[optind - 1], "missing value", 0);
            else
                OptionError(err, id, OPTIONS[id].kind == VALUE_NONE ? "takes no value" : "missing value", 0);
            return PARSE_USAGE_ERROR;
        }
        if (c == '?') {
            const char *argument = argv[optind - 1];
            if (strncmp(argument, "--", 2) == 0) {
                LongOptionError(argument, err);
            } else {
                char name[3] = {'-', (char)optopt, '\0'};
                UsageError(err, name, "unknown option", 0);
            }
            return PARSE_USAGE_ERROR;
        }
        int id = c - 0x100;
        if (request->given[id]) {
            OptionError(err, id, "given twice", 0);
            return PARSE_USAGE_ERROR;
        }
        int earlier = ConflictOf(id, request->given);
        if (earlier >= 0) {
            char with[40] = "conflicts with --";
            strcat(with, OPTIONS[earlier].name);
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
            fputs("ondrel-cli " ONDREL_VERSION_TEXT "\n", out);
            return PARSE_DONE;
        }
    }
    if (optind < argc) {
        UsageError(err, "--", "operand not allowed", argv[optind]);
        return PARSE_USAGE_ERROR;
    }
    return CheckContainerOptions(request, err) ? PARSE_RUN : PARSE_USAGE_ERROR;
}
