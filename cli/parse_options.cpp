// The scan of the command line: GNU-style long options through getopt_long,
// each value read as it comes, then what the options read from files.
#include "cli/request.h"

#include <getopt.h>
#include <stddef.h>
#include <string.h>

#include "cli/abbreviations.h"
#include "cli/option_table.h"
#include "cli/value_readers.h"
#include "console/messages.h"

// getopt_long's value for a long option: past every character, so that a
// short option keeps its own.
const int LONG_OPTION_VALUE = 0x100;

static int ShortOption(char c)
{
    int id = 0;
    while (OptionOf(id).shortName != c)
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
    // Covers every id from OPT_A_TRACKS up to group B's first, so an option placed between them
    // counts as one of group A's.
    for (int id = OPT_A_TRACKS; id < OPT_B_TRACKS; ++id)
        if (request->given[id])
            return;
    // Marked as given so that the 0 counts as typed in place of the start-up value of one track.
    request->given[OPT_A_TRACKS] = true;
    snprintf(request->text[OPT_A_TRACKS], FIELD_TEXT_SIZE, "0");
}

ParseResult ParseOptions(int argc, char **argv, Request *request, FILE *out, FILE *err)
{
    // The files' streams, the bulk of it, are written as each is read.
    memset(request, 0, offsetof(Request, file));
    request->format[0] = request->format[1] = -1;
    request->mode = MODE_XVID;
    request->container = -1;
    request->muxer = MUXER_FFMPEG;

    struct option table[OPT_COUNT + MAX_KEPT_PREFIXES + 1];
    char keptPrefixes[MAX_KEPT_PREFIXES][KEPT_PREFIX_SIZE];
    char shortNames[2 * OPT_COUNT + 2] = ":";
    for (int id = 0; id < OPT_COUNT; ++id) {
        table[id].name = OptionName(id);
        table[id].has_arg = OptionOf(id).kind == VALUE_NONE ? no_argument : required_argument;
        table[id].flag = 0;
        table[id].val = LONG_OPTION_VALUE + id;
        if (OptionOf(id).shortName) {
            size_t end = strlen(shortNames);
            shortNames[end] = OptionOf(id).shortName;
            if (OptionOf(id).kind != VALUE_NONE)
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
                OptionError(err, id, OptionOf(id).kind == VALUE_NONE ? "takes no value" : "missing value", 0);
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
        ValueKind kind = OptionOf(id).kind;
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
            PrintVersion(out);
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
