// ondrel-fit's options: its own, and those of ondrel-cli that give the target,
// which the plan reads as ondrel-cli does.
#include <getopt.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <unistd.h>

#include "console/messages.h"
#include "core/frame_timing.h"
#include "core/name_lists.h"
#include "core/typed_values.h"
#include "core/containers/container_registry.h"
#include "fit/fit.h"
#include "res/version.h"

// Turns ondrel-fit's command line into a FitRequest and prints its help. The ids below index both
// the option rows and the parser's record of what was given, and those rows feed the help text as
// well as getopt_long's tables. The parser sets the defaults, then passes option values one by one
// to TakeValue, whose readers return 0 or the reason for a refusal; the first refusal ends the
// parse. Once the options are through, it works out the job count if none was given, requires a
// size, and takes the two paths.
enum FitOption {
    FO_SIZE, FO_MULTIPLIER, FO_DIVISOR, FO_SIZE_KB,
    FO_VCODEC, FO_PRESET, FO_VF, FO_FPS, FO_SCALE, FO_MIN_BPP, FO_BFRAMES, FO_KEYINT,
    FO_KEEP, FO_ADD_AUDIO, FO_AUDIO_FROM,
    FO_JOBS, FO_OVERWRITE, FO_KEEP_LOGS, FO_DRY_RUN, FO_QUIET, FO_HELP, FO_VERSION,
    FO_COUNT
};

// The first options are handed to the plan as they are.
const int FO_TARGET_END = FO_VCODEC;

// A row needs a long name or a short letter, and may have both; 0 marks the one it lacks. The
// parser builds its messages from whichever is there.
struct FitOptionRow {
    const char *name;
    char shortName;
    const char *value; // the value's name in --help, 0 for a switch
    const char *help;  // a line break continues it on the next line
};

// Rows stand in FitOption's order, since an id is used directly as the index. The defaults in
// square brackets are only text: the values themselves are set in ParseFitOptions, so the two have
// to change together.
static const FitOptionRow FIT_OPTIONS[] = {
    {"size", 0, "SIZE", "the target size, as ondrel-cli takes it (700MB,\n"
                        "4.7GiB, '1 CD', a NUMBER of KB); required"},
    {"multiplier", 0, "NUMBER", "multiplies the size  [1]"},
    {"divisor", 0, "NUMBER", "divides the size  [1]"},
    {"size-kb", 0, "NUMBER", "the target size in KB, instead of --size"},
    {"vcodec", 0, "NAME", "h264 (libx264) or hevc (libx265)  [h264]"},
    {"preset", 0, "NAME", "the encoder's preset  [medium]"},
    {"vf", 0, "FILTERS", "ffmpeg's video filters, as they are (scale=...)"},
    {"fps", 0, "RATE", "a constant frame rate for the file, as ondrel-cli\n"
                       "takes it (25, 24000/1001)  [the source's timing]"},
    {"scale", 0, "auto|W:H", "the picture's size, first in the filters: auto is\n"
                             "the largest of the source's height, 1080, 720,\n"
                             "540, 480, 360 and 240 lines that keeps --min-bpp"},
    {"min-bpp", 0, "NUMBER", "the least bits per pixel and frame the video may\n"
                             "keep (about 0.1 is a fair picture, under 0.05\n"
                             "shows blocks); a target below it even at 240\n"
                             "lines is refused; 0 turns the check off\n"
                             "[0.05 for h264, 0.035 for hevc]"},
    {"bframes", 0, "N", "B-frames, for the encoder and the plan  [3]"},
    {"keyint", 0, "N", "most frames between keyframes, likewise  [250]"},
    {"keep", 0, "WHICH[,WHICH]", "the source's streams copied as they are, as\n"
                               "ondrel-cli --keep takes them (a, s, t, all,\n"
                               "a:N, a:LANG, ...; none keeps none)\n"
                               "[the audio stream]"},
    {"add-audio", 0, "FORMAT:KBPS[@HZ]", "encode the source's audio into a new track:\n"
                                         "aac, ac3, eac3, mp3-cbr, opus or flac\n"
                                         "(aac:128k); no stream is kept but by --keep"},
    {"audio-from", 0, "a:N", "the source's Nth audio stream, from 0, is kept\n"
                             "or encoded  [a:0]"},
    {"jobs", 0, "N", "from pass 2 on, up to N passes at once at rates\n"
                     "around the one planned, 1 to 8 (1: one at a time)\n"
                     "[one per 4 idle CPUs, 1 to 3]"},
    {0, 'y', 0, "replace OUTPUT when it exists"},
    {"keep-logs", 0, "DIR", "keep the first pass's statistics in DIR"},
    {"dry-run", 0, 0, "print the rate and ffmpeg's command lines, and\n"
                      "run none of the passes"},
    {"quiet", 'q', 0, "no progress bars and no table of the passes"},
    {"help", 'h', 0, "print this help"},
    {"version", 'V', 0, "print the version"},
};
// Catches a missing or extra row, but not two rows swapped, which would send a value to another
// option's case.
static_assert(RowCount(FIT_OPTIONS) == FO_COUNT, "a row each");

// Written with fputs, not as a format, so a percent sign stands single here and in the closing
// text.
static const char INTRODUCTION[] =
    "Usage: ondrel-fit SOURCE OUTPUT [OPTION]...\n"
    "Encodes SOURCE's video two-pass with the ffmpeg on PATH (5.1 or later) at\n"
    "the rate that fills the target size, measures the file, and corrects the\n"
    "rate in up to three more passes from the first pass's statistics (fourteen\n"
    "for a clip of at most 2 s; each at several rates at once by --jobs),\n"
    "until OUTPUT lies at or under the target\n"
    "by at most max(0.2 %, what one kbps makes over the length), or one kbps\n"
    "under a rate that lands over it. The container is OUTPUT's extension:\n"
    ".avi, .mkv, .mp4, .ts or .mts (MPEG-TS) or .m2ts (M2TS, the mode passed to\n"
    "ffmpeg). The streams and the timing come from the source; its first audio\n"
    "stream is copied when the container takes its codec. Every check (the\n"
    "files, the folders, their free space, ffmpeg) is made before pass 1.\n"
    "\n";

static const char CLOSING[] =
    "\n"
    "The exit status is 0 when OUTPUT fits, 1 when no pass made it fit or the\n"
    "encoder refused a corrective rate (the nearest file is kept as\n"
    "NAME.over.EXT or NAME.under.EXT, or NAME.under-2.EXT ... where that name\n"
    "is taken, and standard error says by how much it misses), 2 for a usage\n"
    "error or a target too small, 3 for a file that cannot be read or written\n"
    "or a disk without room, and 4 when ffmpeg fails (its last lines follow,\n"
    "with the pass and its rate). OUTPUT is written under a temporary name\n"
    "beside it and renamed at the end; each pass's file is read back before it\n"
    "counts. Ctrl-C, SIGTERM and SIGHUP stop every ffmpeg at once (SIGKILL 5 s\n"
    "later) and remove what the run has made.\n"
    "\n"
    "Example: one CD from a film, its audio copied:\n"
    "  ondrel-fit film.mkv film-cd.mkv --size '1 CD'\n";

static const char VERSION[] = ONDREL_VERSION_NOTICE("ondrel-fit");

const int HELP_COLUMN = 24;
// Above what a char can hold, so a long option's code cannot collide with a short letter or with
// getopt's ':' and '?'. For example --vcodec, id 4, is returned as 260, while -q is returned as
// 113.
const int LONG_OPTION_VALUE = 0x100;

static void PrintHelp(FILE *out)
{
    fputs(INTRODUCTION, out);
    for (int id = 0; id < FO_COUNT; ++id) {
        const FitOptionRow &option = FIT_OPTIONS[id];
        // Builds the left column from the parts a row has: "  --size SIZE", "  -q, --quiet" or,
        // with no long name, "  -y". The comma is added only when a long name follows the letter.
        char left[48], shortName[8] = "";
        if (option.shortName)
            snprintf(shortName, sizeof shortName, "-%c%s", option.shortName,
                     option.name ? ", " : "");
        snprintf(left, sizeof left, "  %s%s%s%s%s", shortName, option.name ? "--" : "",
                 option.name ? option.name : "", option.value ? " " : "",
                 option.value ? option.value : "");
        PrintHelpEntry(left, option.help, HELP_COLUMN, out);
    }
    fputs(CLOSING, out);
}

static void FitError(FILE *err, const char *name, const char *reason, const char *value)
{
    ProgramLine(err, "ondrel-fit", "", name, reason, value);
}

static void TryFitHelp(FILE *err) { fputs("Try 'ondrel-fit --help' for more information.\n", err); }

// The containers ffmpeg writes that take the formats of libx264 and libx265.
static const ContainerRecord *Written(int kind)
{
    // Gives 0 when the kind has no record for ffmpeg's muxers, when the record names no muxer, or
    // when it refuses H.264. Callers test for that before they read the extensions.
    const ContainerRecord *record = FindContainer((ContainerKind)kind, MUXER_FFMPEG);
    return record && record->ffmpegMuxer && !record->videoRefusals[VIDEO_H264] ? record : 0;
}

// The container of OUTPUT's extension, of those; or -1.
static int ContainerOfName(const char *path)
{
    // A slash after the last dot means that the dot belongs to a folder: "out.d/film" has no
    // extension and gives -1.
    const char *dot = strrchr(path, '.');
    if (!dot || strchr(dot, '/'))
        return -1;
    // Extensions are compared without regard to case, so "FILM.MKV" matches "mkv". Each list ends
    // with a null pointer, and the first kind that matches wins.
    for (int kind = 0; kind < CONTAINER_KINDS; ++kind)
        for (const char *const *e = Written(kind) ? Written(kind)->extensions : 0; e && *e; ++e)
            if (strcasecmp(dot + 1, *e) == 0)
                return kind;
    return -1;
}

// "its extension is not .avi, .mkv or .mp4", from their records.
static const char *NotAnExtension(char *text, int size)
{
    // Room for four extensions a kind on average, of up to 14 characters after the dot. The loop
    // below relies on this, so a registry that outgrows it needs larger arrays here.
    char names[CONTAINER_KINDS * 4][16];
    const char *listed[CONTAINER_KINDS * 4];
    int count = 0;
    for (int kind = 0; kind < CONTAINER_KINDS; ++kind)
        for (const char *const *e = Written(kind) ? Written(kind)->extensions : 0; e && *e; ++e) {
            snprintf(names[count], sizeof names[count], ".%s", *e);
            listed[count] = names[count];
            ++count;
        }
    char list[96];
    // The names are joined in local arrays, so the finished sentence is copied into the caller's
    // buffer before they go out of scope.
    snprintf(text, size, "its extension is not %s", ListNames(listed, 0, count, list, sizeof list));
    return text;
}

// "FORMAT:KBPS[@HZ]" into the request; the reason when it is none.
static const char *ReadAddedAudio(const char *value, FitRequest *request)
{
    // "aac:128k@48000" is split at the first colon and at the '@' after it, into "aac", "128k" and
    // "48000". The format is checked first, then the rate in kbps, then the sample rate, so the
    // first bad part gives the reason.
    const char *colon = strchr(value, ':');
    if (!colon)
        return "not FORMAT:KBPS[@HZ]";
    char format[32];
    snprintf(format, sizeof format, "%.*s", (int)(colon - value), value);
    // Stays 0 unless a name matches below, which is how an unknown format is recognised.
    request->addedFormat = 0;
    const char *encoded[CONTAINER_FORMAT_COUNT];
    int count = 0;
    // Runs on after a match: the same pass gathers the names for the refusal and looks for the one
    // given.
    for (int f = 0; f < CONTAINER_FORMAT_COUNT; ++f)
        if (BareAudioOf(f)) {
            encoded[count++] = FORMAT_NAMES[f];
            if (strcasecmp(format, FORMAT_NAMES[f]) == 0)
                request->addedFormat = BareAudioOf(f);
        }
    if (!request->addedFormat) {
        // Static because the pointer is returned. A later refusal overwrites the text, so it has
        // to be printed before another value is read; the parser does so and stops.
        static char reason[128];
        char list[96];
        snprintf(reason, sizeof reason, "FORMAT is not %s", ListNames(encoded, 0, count, list, sizeof list));
        return reason;
    }
    const char *at = strchr(colon + 1, '@');
    char kbps[FIELD_TEXT_SIZE], text[FIELD_TEXT_SIZE];
    // With an '@' the length is what lies between it and the colon: in "aac:128k@48000" they are
    // at 8 and 3, so 8 - 3 - 1 = 4 characters. Without one, the rest of the value is taken.
    snprintf(kbps, sizeof kbps, "%.*s", at ? (int)(at - colon - 1) : (int)strlen(colon + 1),
             colon + 1);
    // The parts' reasons as ondrel-cli's --add-audio gives them.
    static char reason[128];
    const char *why = ReadKbpsValue(kbps, text);
    if (why) {
        snprintf(reason, sizeof reason, "KBPS %s", why);
        return reason;
    }
    // Copied before the sample rate is read, because that reuses the same text buffer.
    snprintf(request->addedKbps, sizeof request->addedKbps, "%s", text);
    // An empty rate stands for "no @HZ given".
    request->addedRate[0] = '\0';
    if (at && (why = ReadDigitsValue(at + 1, text)) != 0) {
        snprintf(reason, sizeof reason, "HZ %s", why);
        return reason;
    }
    if (at)
        snprintf(request->addedRate, sizeof request->addedRate, "%s", text);
    return 0;
}

static const char *ReadAudioFrom(const char *value, int *stream)
{
    char text[FIELD_TEXT_SIZE];
    // The order of the tests matters: text is measured only once ReadDigitsValue has accepted the
    // value. Four digits at most keep the number within 9999, so atoi cannot overflow.
    if (strncmp(value, "a:", 2) != 0 || ReadDigitsValue(value + 2, text) || strlen(text) > 4)
        return "not a:N";
    *stream = atoi(text);
    return 0;
}

// The formats of ondrel-cli's --vcodec that have an encoder in the recipe.
static const char *ReadVideoCodec(const char *value, VideoFormat *video)
{
    const char *encoded[VIDEO_FORMAT_COUNT];
    int count = 0;
    for (int format = 0; format < VIDEO_FORMAT_COUNT; ++format) {
        // A format without an encoder is neither accepted nor named in the refusal.
        if (!EncoderOf(format))
            continue;
        encoded[count++] = VIDEO_FORMAT_NAMES[format];
        if (strcasecmp(value, VIDEO_FORMAT_NAMES[format]) == 0) {
            *video = (VideoFormat)format;
            return 0;
        }
    }
    // Reached only when nothing matched, so the list of names is complete by now. Static because
    // the caller prints it after this returns.
    static char reason[64];
    char list[48];
    snprintf(reason, sizeof reason, "not %s", ListNames(encoded, 0, count, list, sizeof list));
    return reason;
}

// Checks one option's value into the request; the reason when it is refused.
static const char *TakeValue(int id, const char *value, FitRequest *request)
{
    char text[FIELD_TEXT_SIZE];
    // Some cases store the value before they check it, so after a refusal the request may hold a
    // bad value and must not be used. Pointers stored here are to the caller's argument text, not
    // to copies.
    switch (id) {
    case FO_VCODEC:
        return ReadVideoCodec(value, &request->video);
    case FO_PRESET:
        request->preset = value;
        return *value ? 0 : "empty";
    case FO_VF:
        request->filters = value;
        return 0;
    case FO_SCALE: {
        request->scaleAuto = strcmp(value, "auto") == 0;
        char end;
        if (request->scaleAuto)
            return 0;
        // The extra %c detects trailing text: "1280:720" converts two items and passes,
        // "1280:720p" converts three and is refused. Zero, negative and odd sizes are refused too,
        // as with "1281:720".
        if (sscanf(value, "%d:%d%c", &request->scaleWidth, &request->scaleHeight, &end) != 2 ||
            request->scaleWidth < 2 || request->scaleHeight < 2 || request->scaleWidth % 2 ||
            request->scaleHeight % 2)
            return "not auto or W:H (even numbers of pixels)";
        return 0;
    }
    case FO_MIN_BPP:
        if (ReadNumberValue(value, text))
            return "not a NUMBER";
        request->minBpp = atof(text);
        // A negative number is refused because the request uses one to mean that --min-bpp was not
        // given. 0 is let through: it turns the check off.
        return request->minBpp < 0 ? "below 0" : 0;
    case FO_FPS: {
        // As ondrel-cli's --fps reads it.
        const char *why = ReadFrameRateValue(value, text);
        // The first reader decides whether the value is acceptable; the fraction is then read from
        // the value as typed, not from text, and only if the first reader had no objection.
        if (!why && !ReadRateFraction(value, &request->fpsNum, &request->fpsDen))
            why = "not a number or A/B";
        return why;
    }
    case FO_BFRAMES:
        request->bframes = value;
        // Only the check's verdict is used: the request keeps the digits as typed, and text is
        // dropped.
        return ReadDigitsValue(value, text);
    case FO_KEYINT:
        request->keyint = value;
        return ReadDigitsValue(value, text);
    case FO_ADD_AUDIO:
        request->addAudio = value;
        return ReadAddedAudio(value, request);
    case FO_KEEP:
        request->keep = value;
        return *value ? 0 : "empty";
    case FO_AUDIO_FROM:
        return ReadAudioFrom(value, &request->audioFrom);
    case FO_JOBS: {
        if (const char *refusal = ReadDigitsValue(value, text))
            return refusal;
        // Read whole: atoi would take 4294967297 as 1.
        long jobs = strtol(text, 0, 10);
        static_assert(FIT_JOBS_MAX == 8, "--help and this refusal say 1 to 8");
        // 0 serves as the mark for "out of range", which the next line turns into the refusal. A
        // number too large for long is held at its limit by strtol, so it is refused as well.
        request->jobs = jobs >= 1 && jobs <= FIT_JOBS_MAX ? (int)jobs : 0;
        return request->jobs ? 0 : "not 1 to 8";
    }
    case FO_KEEP_LOGS:
        request->keepLogs = value;
        return *value ? 0 : "empty";
    case FO_OVERWRITE:
        request->overwrite = true;
        return 0;
    case FO_DRY_RUN:
        request->dryRun = true;
        return 0;
    case FO_QUIET:
        request->quiet = true;
        return 0;
    default: // a target option: the plan checks it
        // Completes the pair whose name the parser stored just before this call. A new option that
        // is not a target needs its own case above, or its value would land here without a name
        // and shift the pairs.
        request->target[request->targetCount++] = value;
        return 0;
    }
}

static bool CheckPaths(int argc, char **argv, FitRequest *request, FILE *err)
{
    // getopt_long moves the operands behind the options as it goes, so what remains from optind on
    // is SOURCE and OUTPUT, even when options were typed after them.
    if (argc - optind != 2) {
        fprintf(err, "ondrel-fit: %s\n", argc - optind < 2 ? "SOURCE and OUTPUT are needed"
                                                           : "more than SOURCE and OUTPUT given");
        TryFitHelp(err);
        return false;
    }
    request->source = argv[optind];
    request->output = argv[optind + 1];
    // Judged from the name alone; neither file is opened or looked for here.
    request->container = ContainerOfName(request->output);
    if (request->container < 0) {
        char reason[128];
        FitError(err, "OUTPUT", NotAnExtension(reason, sizeof reason), request->output);
        return false;
    }
    return true;
}

// Arguments are handled from left to right, and --help or --version ends the parse as soon as it
// is met. It then needs neither a size nor paths, and mistakes further along the line go
// unreported.
FitParse ParseFitOptions(int argc, char **argv, FitRequest *request, FILE *out, FILE *err)
{
    // Zero means "not given" for most fields: no filters, no kept logs, 0/0 for the frame rate.
    // The fields set below need another default; audioFrom is -1 because 0 is a real stream, and
    // minBpp is -1 because 0 turns its check off.
    memset(request, 0, sizeof *request);
    request->video = VIDEO_H264;
    request->preset = "medium";
    request->bframes = "3";
    request->keyint = "250";
    request->audioFrom = -1;
    request->minBpp = -1;

    struct option table[FO_COUNT + 1];
    int longCount = 0;
    // The leading colon makes getopt_long return ':' for a missing value instead of '?', so the
    // two get different messages. Letters are added without a colon of their own, so a short
    // option takes no value.
    char shortNames[2 * FO_COUNT + 2] = ":";
    for (int id = 0; id < FO_COUNT; ++id) {
        const FitOptionRow &option = FIT_OPTIONS[id];
        if (option.shortName) {
            size_t end = strlen(shortNames);
            shortNames[end] = option.shortName;
            shortNames[end + 1] = '\0';
        }
        if (!option.name)
            continue;
        table[longCount].name = option.name;
        table[longCount].has_arg = option.value ? required_argument : no_argument;
        table[longCount].flag = 0;
        // Carries the id, since the position in this table can differ from it: -y has no long name
        // and is skipped, so --keep-logs, id 17, sits at index 16 and returns 256 + 17 = 273.
        table[longCount].val = LONG_OPTION_VALUE + id;
        ++longCount;
    }
    // getopt_long finds the end of the table by this zeroed row, for which the array has one
    // element more than there are options.
    memset(&table[longCount], 0, sizeof table[longCount]);

    bool given[FO_COUNT] = {};
    // Silences getopt's own messages; the errors are printed through FitError.
    opterr = 0;
    // 0 rather than 1 makes GNU getopt start afresh, whatever an earlier parse in the same process
    // left behind.
    optind = 0;
    for (;;) {
        int c = getopt_long(argc, argv, shortNames, table, 0);
        if (c == -1)
            break;
        if (c == ':' || c == '?') {
            const char *argument = argv[optind - 1];
            FitError(err, argument, c == ':' ? "missing value" : "unknown option", 0);
            TryFitHelp(err);
            return FIT_PARSE_USAGE_ERROR;
        }
        int id = c - LONG_OPTION_VALUE;
        // A short letter is looked up in the rows. The search needs no bound, since getopt returns
        // only letters taken from them. -q and --quiet both end as id 19, so giving the two counts
        // as a repeat.
        if (c < LONG_OPTION_VALUE)
            for (id = 0; FIT_OPTIONS[id].shortName != c; ++id) {
            }
        char name[40];
        if (FIT_OPTIONS[id].name)
            snprintf(name, sizeof name, "--%s", FIT_OPTIONS[id].name);
        else
            snprintf(name, sizeof name, "-%c", FIT_OPTIONS[id].shortName);
        // Refusing repeats also bounds the target array: the four target options can add at most
        // four pairs, and it has room for eight.
        if (given[id]) {
            FitError(err, name, "given twice", 0);
            return FIT_PARSE_USAGE_ERROR;
        }
        given[id] = true;
        if (id == FO_HELP) {
            PrintHelp(out);
            return FIT_PARSE_DONE;
        }
        if (id == FO_VERSION) {
            fputs(VERSION, out);
            return FIT_PARSE_DONE;
        }
        // The name goes in first and TakeValue appends the value right after it, which keeps the
        // array in name and value pairs.
        if (id < FO_TARGET_END)
            request->target[request->targetCount++] = FIT_OPTIONS[id].name;
        // optarg is null for a switch; the cases for switches do not read it.
        const char *refusal = TakeValue(id, optarg, request);
        if (refusal) {
            FitError(err, name, refusal, optarg);
            return FIT_PARSE_USAGE_ERROR;
        }
    }
    if (!given[FO_JOBS]) {
        // One pass per 4 idle CPUs (those online less the last minute's
        // load), 1 to 3: each encoder takes several itself, and passes that
        // share busy cores take as long together as one after the other.
        double load = 0;
        // If the load cannot be read, it counts as 0 and the estimate rests on the CPUs online
        // alone.
        if (getloadavg(&load, 1) != 1)
            load = 0;
        // The load is rounded up and the division drops the remainder. 16 CPUs at load 3.2 give
        // (16 - 4) / 4 = 3 jobs; 8 CPUs at load 0.3 give 7 / 4 = 1. A load above the CPU count, or
        // a failed sysconf, falls below 1 and is raised to it.
        long perFour = (long)(sysconf(_SC_NPROCESSORS_ONLN) - ceil(load)) / 4;
        request->jobs = perFour < 1 ? 1 : perFour > 3 ? 3 : (int)perFour;
    }
    // --multiplier or --divisor alone is not enough. Both sizes together pass this test, and both
    // pairs stay in the request.
    if (!given[FO_SIZE] && !given[FO_SIZE_KB]) {
        fputs("ondrel-fit: the target is needed: --size (or --size-kb)\n", err);
        TryFitHelp(err);
        return FIT_PARSE_USAGE_ERROR;
    }
    // The paths come last, so a bad option is reported before a missing or unsuitable file name.
    return CheckPaths(argc, argv, request, err) ? FIT_PARSE_RUN : FIT_PARSE_USAGE_ERROR;
}
