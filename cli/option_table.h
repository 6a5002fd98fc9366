// ondrel-cli's options: what each takes and sets, in the order --help lists
// them, and --help and --version themselves.
#pragma once

#include <stdio.h>

// The options, in the order --help lists them.
enum OptionId {
    OPT_SIZE, OPT_MULTIPLIER, OPT_DIVISOR, OPT_SIZE_KB, OPT_BITRATE,
    OPT_FRAMES, OPT_HOURS, OPT_MINUTES, OPT_SECONDS, OPT_DURATION, OPT_FPS,
    OPT_RESOLUTION, OPT_SOURCE, OPT_STREAMS, OPT_KEEP,
    OPT_A_TRACKS, OPT_A_FORMAT, OPT_A_INTERLEAVE, OPT_A_KBPS, OPT_A_KB, OPT_A_FILE,
    OPT_A_SAMPLE_RATE,
    OPT_B_TRACKS, OPT_B_FORMAT, OPT_B_INTERLEAVE, OPT_B_KBPS, OPT_B_KB, OPT_B_FILE,
    OPT_B_SAMPLE_RATE,
    OPT_FRAME_OVERHEAD, OPT_NO_FRAME_OVERHEAD, OPT_MODE,
    OPT_CONTAINER, OPT_MUXER, OPT_VCODEC, OPT_KEYINT, OPT_BFRAMES, OPT_FIRST_PASS, OPT_ADD_AUDIO,
    OPT_ADD_FILE, OPT_ATTACH, OPT_CHAPTERS,
    OPT_JSON, OPT_HELP, OPT_VERSION,
    OPT_COUNT
};

// The options of audio group B follow group A's in the same order.
const int AUDIO_OPTIONS = OPT_B_TRACKS - OPT_A_TRACKS;

// Group g's (0 for A, 1 for B) option for one of group A's.
inline int OptionForGroup(int g, int aOption) { return aOption + g * AUDIO_OPTIONS; }

enum ValueKind {
    VALUE_NONE,   // a switch
    VALUE_FIELD,  // the field's text, by its grammar (core/field_table.h)
    VALUE_DIGITS, // see core/typed_values.h for each grammar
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

// The option's row of the table.
const OptionRow &OptionOf(int option);
// The option's name, without "--".
const char *OptionName(int option);
// The identifier of the field the option fills, or 0.
int OptionField(int option);
// "ondrel-cli: --NAME: REASON", then ": 'VALUE'" when there is a value.
void OptionError(FILE *err, int option, const char *reason, const char *value);

// The option given earlier that sets the same thing as this one, or -1.
int ConflictOf(int option, const bool given[OPT_COUNT]);

void PrintHelp(FILE *out);
void PrintVersion(FILE *out);
