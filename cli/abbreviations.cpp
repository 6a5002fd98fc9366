#include "cli/abbreviations.h"

#include <string.h>

#include "cli/option_table.h"
#include "console/messages.h"
#include "core/field_text.h"

// Options added after people had learnt to abbreviate the others, in the
// order they were added. A prefix that meant one option before one of these
// came keeps that meaning (--c stays --container beside --chapters, --v
// --version beside --vcodec, --k and --ke --keyint beside --keep, --ad
// --add-audio beside --add-file): the table given to getopt_long holds it as
// a name of that option.
static const int LATER_OPTIONS[] = {OPT_VCODEC, OPT_FIRST_PASS, OPT_KEEP, OPT_ADD_FILE,
                                     OPT_ATTACH, OPT_CHAPTERS};
const int LATER_COUNT = (int)(sizeof LATER_OPTIONS / sizeof LATER_OPTIONS[0]);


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

int KeepPrefixes(struct option *table, int count, char names[][KEPT_PREFIX_SIZE])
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

bool LongOptionError(const char *argument, FILE *err)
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
