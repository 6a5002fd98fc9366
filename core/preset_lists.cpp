/*
 * Holds the preset texts as constant records, each a header with fixed-width entries behind it.
 * The public references and the LISTS table lead to the same headers, and PresetEntry steps from a
 * header to a text. It therefore needs the header inside its record: a copied PresetList has no
 * entries after it.
 */
#include "core/preset_lists.h"

template <int Count, int Stride> struct PresetRecord {
    PresetList header;
    char entries[Count][Stride];
};

// The arguments must repeat the record's template arguments: (8, 20) gives a length of 4 + 160 =
// 164.
#define PRESET_HEADER(count, stride) {count, stride, 4 + (count) * (stride)}

// The longest text, "  716800       1 CD", has 19 characters, which with its terminator sets the
// stride of 20.
static const PresetRecord<8, 20> SIZES = {PRESET_HEADER(8, 20), {
    "  716800       1 CD",
    "1433600       2 CD",
    "4589843.7    D5",
    "2294921.8    D5/2",
    "1529947.9    D5/3",
    "1147400.9    D5/4",
    "  917968.7    D5/5",
    "  764973.9    D5/6",
}};

static const PresetRecord<9, 2> MULTIPLIERS = {PRESET_HEADER(9, 2),
    {"1", "2", "3", "4", "5", "6", "7", "8", "9"}};

static const PresetRecord<9, 2> DIVISORS = {PRESET_HEADER(9, 2),
    {"1", "2", "3", "4", "5", "6", "7", "8", "9"}};

// START_FPS is a position here, so a rate inserted before "25.000" would shift the start-up entry
// from index 7.
static const PresetRecord<14, 7> FRAME_RATES = {PRESET_HEADER(14, 7), {
    "15.000", "20.000", "23.976", "23.978", "23.980", "24.000", "24.975",
    "25.000", "29.970", "29.971", "30.000", "50.000", "59.940", "60.000",
}};

static const PresetRecord<3, 2> TRACKS = {PRESET_HEADER(3, 2), {"0", "1", "2"}};

// Positions are the format indices of the calculation.
static const PresetRecord<3, 9> FORMATS = {PRESET_HEADER(3, 9),
    {" MP3-CBR", " MP3-VBR", " AC3"}};

static const PresetRecord<14, 4> RATES = {PRESET_HEADER(14, 4), {
    "32", "56", "64", "96", "112", "128", "160",
    "192", "224", "256", "320", "384", "448", "512",
}};

static const PresetRecord<4, 3> INTERLEAVES = {PRESET_HEADER(4, 3), {"1", "24", "25", "30"}};

const PresetList &PRESETS_SIZE = SIZES.header;
const PresetList &PRESETS_MULTIPLIER = MULTIPLIERS.header;
const PresetList &PRESETS_DIVISOR = DIVISORS.header;
const PresetList &PRESETS_FPS = FRAME_RATES.header;
const PresetList &PRESETS_TRACKS = TRACKS.header;
const PresetList &PRESETS_FORMAT = FORMATS.header;
const PresetList &PRESETS_RATE = RATES.header;
const PresetList &PRESETS_INTERLEAVE = INTERLEAVES.header;

// By PresetListName.
static const PresetList *const LISTS[] = {
    0, &SIZES.header, &MULTIPLIERS.header, &DIVISORS.header, &FRAME_RATES.header, &TRACKS.header,
    &FORMATS.header, &RATES.header, &INTERLEAVES.header,
};
// Compares counts only, 9 pointers for names 0 to 8; the order has to be kept by hand.
static_assert(sizeof LISTS / sizeof LISTS[0] == LIST_INTERLEAVE + 1, "a list for each name");

const PresetList *PresetListNamed(PresetListName name)
{
    return LISTS[name];
}

// The index must be from 0 to count - 1. In INTERLEAVES, index 2 lies 2 * 3 = 6 bytes past the
// header, at "25".
const char *PresetEntry(const PresetList &list, int index)
{
    return (const char *)(&list + 1) + index * list.stride;
}
