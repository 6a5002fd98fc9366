/*
 * One table drives the parsing of options, the entries of --help and the errors that name an
 * option. A row is found by its OptionId, so the accessors index the table directly, and
 * ParseOptions builds getopt_long's table by walking the same ids. PrintHelp walks them again and
 * sends each help text through ExpandHelp, which puts lists of formats, containers and muxers in
 * place of the names in braces. ConflictOf reads a second, flat table of sets to tell whether an
 * option contradicts one given before. Both tables are constant, and no state is kept between
 * calls.
 */
#include "cli/option_table.h"

#include <string.h>

#include "console/messages.h"
#include "core/containers/container_registry.h"
#include "core/field_table.h"
#include "core/name_lists.h"
#include "res/version.h"

// Rows stand in the order of OptionId, since an id is used as the index. A row with a field
// identifier leaves its name 0 and takes the name from the field table; a row with field 0 must
// carry a name. Group B's rows repeat the order of group A's, because OptionForGroup reaches them
// by a fixed distance: OPT_A_FILE plus that distance is OPT_B_FILE. A new option needs its row and
// its id at the same place in both lists.
static const OptionRow OPTIONS[] = {
    {IDC_SIZE_PRESET, 0, 0, VALUE_FIELD, "SIZE",
     "target size: a preset by its text or label (1 CD,\n"
     "2 CD, D5, D5/2 ... D5/6), a NUMBER of KB, or a\n"
     "NUMBER and a unit: KiB, MiB, GiB (1024-based, any\n"
     "case), kB, MB, GB (1000-based, as spelled here) or\n"
     "KB  [D5/3]"},
    {IDC_SIZE_MUL, 0, 0, VALUE_FIELD, "NUMBER", "multiplies the preset  [1]"},
    {IDC_SIZE_DIV, 0, 0, VALUE_FIELD, "NUMBER", "divides the preset  [1]"},
    {IDC_SIZE_KB, 0, 0, VALUE_FIELD, "NUMBER", "target size in KB, typed instead of the preset"},
    {IDC_BITRATE, 0, 0, VALUE_FIELD, "KBPS", "video kbps: print the target size that gives it"},
    {IDC_FRAMES, 0, 0, VALUE_FIELD, "DIGITS", "length as a frame count  [135000]"},
    {IDC_HOURS, 0, 0, VALUE_FIELD, "DIGITS", "length as a duration: hours  [0]"},
    {IDC_MINUTES, 0, 0, VALUE_FIELD, "DIGITS", "minutes  [0]"},
    {IDC_SECONDS, 0, 0, VALUE_FIELD, "NUMBER", "seconds  [0]"},
    {0, "duration", 0, VALUE_DURATION, "[[H:]M:]S", "hours, minutes and seconds at once"},
    {IDC_FPS, 0, 0, VALUE_FIELD, "RATE", "frames per second: a NUMBER, or A/B as in\n"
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
     "a:LANG or s:LANG (ISO 639-2: a:eng), or none"},
    {IDC_A_TRACKS, 0, 0, VALUE_FIELD, "N", "audio A: number of tracks  [1]"},
    {IDC_A_FORMAT, 0, 0, VALUE_FORMAT, "FORMAT", "{dialog formats}; with --container also\n"
                                                 "{container formats}  [ac3]"},
    {IDC_A_IL_FRAMES, 0, 0, VALUE_FIELD, "N", "video frames per audio chunk  [1]"},
    {IDC_A_RATE, 0, 0, VALUE_FIELD, "KBPS", "kbps per track  [192]"},
    {IDC_A_SIZE, 0, 0, VALUE_FIELD, "NUMBER", "size per track in KB instead  [by kbps]"},
    {0, "a-file", 0, VALUE_PATH, "PATH", "size per track from this file instead; with\n"
                                         "--container its frames (see below)"},
    {0, "a-sample-rate", 0, VALUE_DIGITS, "HZ", "with --container: sample rate  [48000]"},
    {IDC_B_TRACKS, 0, 0, VALUE_FIELD, "N", "audio B: number of tracks  [0]"},
    {IDC_B_FORMAT, 0, 0, VALUE_FORMAT, "FORMAT", "as --a-format  [ac3]"},
    {IDC_B_IL_FRAMES, 0, 0, VALUE_FIELD, "N", "video frames per audio chunk  [1]"},
    {IDC_B_RATE, 0, 0, VALUE_FIELD, "KBPS", "kbps per track  [192]"},
    {IDC_B_SIZE, 0, 0, VALUE_FIELD, "NUMBER", "size per track in KB instead  [by kbps]"},
    {0, "b-file", 0, VALUE_PATH, "PATH", "size per track from this file instead"},
    {0, "b-sample-rate", 0, VALUE_DIGITS, "HZ", "with --container: sample rate  [48000]"},
    {IDC_FRAME_OVERHEAD, 0, 0, VALUE_NONE, 0, "count 24 bytes per video frame  [off]"},
    {0, "no-frame-overhead", 0, VALUE_NONE, 0, "count none"},
    {0, "mode", 0, VALUE_MODE, "MODE", "xvid (frame overhead off) or divx (on)  [xvid]"},
    {0, "container", 0, VALUE_CONTAINER, "NAME", "{containers}: the overhead\n"
                                                 "that its muxer writes instead of the\n"
                                                 "dialog's (see below)"},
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
// This compares the number of rows with the number of ids, not their order: two rows exchanged
// would still compile, and each option would take the other's name, value kind and help.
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

// Goes out through fputs as it stands, without ExpandHelp, so a list's name in braces would not be
// replaced here.
static const char INTRODUCTION[] =
    "Usage: ondrel-cli [OPTION]...\n"
    "Prints the video bit rate (kbps) at which the video, its audio and the AVI\n"
    "container's overhead fill the target size, as the Ondrel dialog shows it.\n"
    "Every option takes the text you would type into its field; an option left\n"
    "out keeps the dialog's start-up value, shown in brackets. A KB is 1024\n"
    "bytes, a kbps 1000 bits a second. The names of formats, modes and presets\n"
    "are read without regard to case.\n"
    "\n";

// The example holds ${rate%.*}, a shell expression that cuts the fraction off the printed rate, as
// 1234.567 to 1234. This text must therefore go out through fputs: ExpandHelp would take the
// braces for the name of a list, and a printf format would take the percent sign for a conversion.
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
    "ts and m2ts are ffmpeg's transport streams (-f mpegts, m2ts with\n"
    "-mpegts_m2ts_mode 1, as ffmpeg chooses for .m2ts alone): h264 or hevc, and\n"
    "mp3, ac3, eac3, aac (with ADTS headers) or opus; PGS subtitles in m2ts\n"
    "only. The tables and PCRs follow the time, the packets each frame's size:\n"
    "uncertainty_kb holds the bound of the stuffing of each frame's last packet\n"
    "and of m2ts's null packets, and without --first-pass of the tables at the\n"
    "keyframes. An m2ts plan over the 40000 kbps of video or the 48000 kbps of\n"
    "the whole file that Blu-ray's players take gets a warning for each.\n"
    "--first-pass takes the log of the first pass of a two-pass encode, made\n"
    "before the rate is known: every frame's type, order and relative size. The\n"
    "models then count mp4's ctts and stss, Matroska's clusters, cues and block\n"
    "sizes as the muxer writes them (uncertainty_kb 0 but for ts and m2ts).\n"
    "Its frames are the length, over a duration given; --frames must match\n"
    "them, and a duration that differs by more than max(1 s, 1 %) gives a\n"
    "warning.\n"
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

static const char VERSION[] = ONDREL_VERSION_NOTICE("ondrel-cli");

// The column at which --help starts what an option sets.
const int HELP_COLUMN = 24;

// The id is used as an index as it comes, so a result of ConflictOf must be tested for -1 before
// it is passed here. The reference is into the constant table and stays valid for the whole run.
const OptionRow &OptionOf(int id) { return OPTIONS[id]; }

const char *OptionName(int id)
{
    const OptionRow &option = OPTIONS[id];
    // A row without a name of its own fills a field, and takes the field's name, so the two cannot
    // drift apart. ParseOptions keeps the pointer in getopt_long's table during the scan, so the
    // text must outlive this call.
    return option.name ? option.name : FieldById(option.field)->name;
}

// The result is 0 for an option that fills no field, such as --json or --keep.
int OptionField(int id) { return OPTIONS[id].field; }

void OptionError(FILE *err, int id, const char *reason, const char *value)
{
    // Room for the two dashes, 29 characters of name and the end; snprintf would cut a longer
    // name.
    char name[32];
    snprintf(name, sizeof name, "--%s", OptionName(id));
    UsageError(err, name, reason, value);
}

// "ffmpeg, or mkvmerge for mkv": the first muxer writes every container,
// each other one those it has a record for.
static void ListMuxers(char *text, int size)
{
    // snprintf returns the length the whole text would have had, not what fitted. The sum can thus
    // reach or pass size once the buffer is full, and the test in the loop stops there, before
    // size - length could go negative and, as an unsigned size, become huge.
    int length = snprintf(text, size, "%s", MUXER_NAMES[0]);
    // Starts at 1, as muxer 0 is already written above without a list of containers.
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
    // An empty help text never enters the loop, and the caller still gets a string.
    text[0] = '\0';
    while (*help && length < size) {
        const char *open = strchr(help, '{');
        // The plain part runs up to the next brace, or to the end when none is left, and the
        // precision in %.*s copies just that many characters. In "{muxers}  [ffmpeg]" the first
        // plain part has length 0, the list follows, and the next round copies "  [ffmpeg]" and
        // stops.
        int plain = open ? (int)(open - help) : (int)strlen(help);
        length += snprintf(text + length, size - length, "%.*s", plain, help);
        if (!open)
            break;
        // The help texts must close each brace they open, as the length of the name is counted
        // back from the closing one.
        const char *close = strchr(open, '}');
        int nameLength = (int)(close - open - 1);
        char list[128];
        // The comparison covers nameLength characters, so a shortened name would match the first
        // candidate that begins with it. The names in use stay apart: "containers" differs from
        // "container formats" in its tenth character. {muxers} matches none of the candidates and
        // reaches the last branch, as a misspelt name would. The first two lists are parts of one
        // array: the dialog's formats, then from FORMAT_COUNT on those that need --container.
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
        // Goes on behind the closing brace, so a text may hold several names, as that of
        // --a-format does.
        help = close + 1;
    }
}

void PrintHelp(FILE *out)
{
    fputs(INTRODUCTION, out);
    // The entries follow the ids, so an entry moves in --help when its row and its id are moved
    // together.
    for (int id = 0; id < OPT_COUNT; ++id) {
        const OptionRow &option = OPTIONS[id];
        // Stays empty for an option without a short name, so one format serves both: "  -h,
        // --help" and "  --keyint N".
        char shortName[8] = "";
        if (option.shortName)
            snprintf(shortName, sizeof shortName, "-%c, ", option.shortName);
        // Holds 39 characters and the end: --add-audio with the name of its value takes 30 of
        // them. A longer pair would be cut, so a new option's value name has to stay short.
        char left[40];
        snprintf(left, sizeof left, "  %s--%s%s%s", shortName, OptionName(id),
                 option.value ? " " : "", option.value ? option.value : "");
        // Must hold one option's whole text with its lists put in, all lines together, so a longer
        // list of names counts against this size too.
        char help[512];
        ExpandHelp(option.help, help, sizeof help);
        PrintHelpEntry(left, help, HELP_COLUMN, out);
    }
    fputs(CLOSING, out);
}

void PrintVersion(FILE *out) { fputs(VERSION, out); }

int ConflictOf(int id, const bool given[OPT_COUNT])
{
    int row = 0;
    // An option can stand in more than one row, so the walk goes on after a row without a clash.
    // --hours and --duration share a set in the first row, against --frames, and clash with each
    // other in the second.
    while (row < (int)(sizeof CONFLICTS / sizeof CONFLICTS[0])) {
        // Sets are numbered from 0 within a row, and mySet stays -1 when the option is not in it.
        // With --size given, --size-kb is in set 1 of the third row and --size in set 0, so
        // OPT_SIZE is returned; --multiplier shares set 0 with --size and passes.
        int end = row, mySet = -1, set = 0;
        // Ids start at 0, so the marks -1 and -2 cannot be mistaken for one. The last row needs
        // its -2 too, since nothing else ends this loop.
        while (CONFLICTS[end] != -2) {
            if (CONFLICTS[end] == -1)
                ++set;
            else if (CONFLICTS[end] == id)
                mySet = set;
            ++end;
        }
        if (mySet >= 0) {
            // Counts the sets again from the start of the row, now to compare them with the one
            // found. The answer is the first clash in table order, not the first typed: after
            // --seconds and then --hours, --duration is said to conflict with --hours.
            set = 0;
            for (int i = row; i < end; ++i) {
                if (CONFLICTS[i] == -1)
                    ++set;
                else if (set != mySet && given[CONFLICTS[i]])
                    return CONFLICTS[i];
            }
        }
        // end stands on the -2, so the next row begins one further.
        row = end + 1;
    }
    // Callers must test for 0 or more, not for nonzero: 0 is OPT_SIZE, a real answer.
    return -1;
}
