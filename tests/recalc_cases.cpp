/*
 * Holds the table of recalculation cases and the runner that plays one against any CaseFields, so
 * the same expectations can serve different kinds of fields. CheckCase calls RunCase, which has
 * PrepareCase fill the fields and then makes one or two passes. The last pass's Results come back
 * and PassBits turns them into hex. Shown text, colours, one field's enabled state and the exact
 * bits are then compared. The shared lists and the tie choice stand above the table because its
 * initialiser uses them, and globals in one file are built from top to bottom.
 */
#include "recalc_cases.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include <gtest/gtest.h>

#include "core/control_ids.h"
#include "core/field_table.h"

namespace {
// What every case shows unless it says otherwise: the start-up example.
const std::vector<FieldText> LENGTH_1H30 = {{IDC_HOURS, "1"}, {IDC_MINUTES, "30"}, {IDC_SECONDS, "0.000"}};

// Takes the first list by value, so the shared lists stay unchanged. Nothing is merged: an id
// given in both lists with different texts would make CheckCase fail, since it tests each entry.
std::vector<FieldText> Join(std::vector<FieldText> a, const std::vector<FieldText> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Each size is 192 kbps over 5400 seconds: 192 * 125 * 5400 is 129600000 bytes, or 126562.5 KB of
// 1024 bytes. The delay is one frame at 25 fps, 40 ms.
const std::vector<FieldText> AUDIO_192 = {
    {IDC_A_IL_DELAY, "40 ms"}, {IDC_A_SIZE, "126562.500"},
    {IDC_B_IL_DELAY, "40 ms"}, {IDC_B_SIZE, "126562.500"}};
} // namespace

#if defined(_WIN32) || defined(ONDREL_TIES_AWAY_FROM_ZERO)
// How printf rounds a value exactly halfway between two decimals depends on the C runtime, so the
// choice is made at build time; the macro selects it outside Windows.
const bool TIES_AWAY_FROM_ZERO = true;
#else
const bool TIES_AWAY_FROM_ZERO = false;
#endif

// Picks the expected text for an exact tie. At three decimals 0.0625 becomes 0.062 when ties go to
// even and 0.063 when they go away from zero. Values that are not exact ties need no such pair.
const char *Tie(const char *toEven, const char *awayFromZero)
{
    return TIES_AWAY_FROM_ZERO ? awayFromZero : toEven;
}

// The pass tests fetch the first and fifth rows by position, so new rows belong after those. A
// case's .expected covers just the fields it names, while .bits holds six results in PassBits
// order. NegativeRate can be worked by hand: (1000 - 129726.5625) * 8.192 / 5400 is about -195.28,
// where 8.192 turns KB per second into kbps, and like the other finite rates marked bad it shows
// no decimals. DurationCarriesUnroundedFrames shows 129470, yet its second word is 129470.4, from
// 5400 * 23.976.
const std::vector<RecalcCase> RECALC_CASES = {
    {.name = "StartupExample",
     .expected = Join(Join(LENGTH_1H30, AUDIO_192),
                      {{IDC_BITRATE, "2124.188"}, {IDC_SIZE_KB, "1529947.900"}}),
     .bits = "40b5180000000000 41007ac000000000 40ffabe900000000 0000000000000000 "
             "4137585be6666666 40a098601e233043"},
    {.name = "FrameOverhead",
     .frameOverhead = true,
     .expected = Join(LENGTH_1H30, {{IDC_BITRATE, "2119.388"}, {IDC_SIZE_KB, "1529947.900"}}),
     .bits = "40b5180000000000 41007ac000000000 40ffabe900000000 0000000000000000 "
             "4137585be6666666 40a08ec68481f043"},
    {.name = "DurationAtZeroFpsCountsNoOverhead",
     .inputs = {{IDC_FPS, "0"}},
     .byDuration = true,
     .expected = {{IDC_FRAMES, "0"}, {IDC_A_IL_DELAY, "inf ms"}, {IDC_A_SIZE, "126562.500"},
                  {IDC_B_IL_DELAY, "inf ms"}, {IDC_BITRATE, "2128.988"}},
     .bits = "40b5180000000000 0000000000000000 40fee62800000000 0000000000000000 "
             "4137585be6666666 40a0a1f9b7c47043"},
    {.name = "ZeroFramesIsInfiniteRate",
     .inputs = {{IDC_FRAMES, "0"}},
     .expected = {{IDC_HOURS, "0"}, {IDC_MINUTES, "0"}, {IDC_SECONDS, "0.000"},
                  {IDC_A_SIZE, "0.000"}, {IDC_BITRATE, "inf"}},
     .bitrateColour = COLOUR_BAD,
     .bits = "0000000000000000 0000000000000000 0000000000000000 0000000000000000 "
             "4137585be6666666 7ff0000000000000"},
    {.name = "FramesAtZeroFpsIsNan",
     .inputs = {{IDC_FPS, "0"}},
     .expected = {{IDC_HOURS, "inf"}, {IDC_MINUTES, "nan"}, {IDC_SECONDS, "nan"},
                  {IDC_A_IL_DELAY, "inf ms"}, {IDC_A_SIZE, "inf"}, {IDC_B_SIZE, "inf"},
                  {IDC_BITRATE, "nan"}, {IDC_SIZE_KB, "1529947.900"}},
     .bitrateColour = COLOUR_BAD,
     .bits = "7ff0000000000000 41007ac000000000 7ff0000000000000 7ff8000000000000 "
             "4137585be6666666 7ff8000000000000"},
    {.name = "TypedSizeGivingExactlyZero",
     .inputs = {{IDC_SIZE_KB, "129726.5625"}},
     .trigger = IDC_SIZE_KB,
     .expected = {{IDC_BITRATE, "0.000"}, {IDC_SIZE_KB, "129726.5625"}},
     .bits = "40b5180000000000 41007ac000000000 40ffabe900000000 0000000000000000 "
             "40ffabe900000000 0000000000000000"},
    // 8589935 frames at 1 fps make T the stored kbps factor times 2^20.
    {.name = "ExactlyTheHighestRate",
     .inputs = {{IDC_SIZE_PRESET, "67108864000"}, {IDC_FPS, "1"}, {IDC_FRAMES, "8589935"},
                {IDC_A_TRACKS, "0"}},
     .expected = {{IDC_HOURS, "2386"}, {IDC_MINUTES, "5"}, {IDC_SECONDS, "35.000"},
                  {IDC_A_IL_DELAY, "1000 ms"}, {IDC_A_SIZE, Tie("201326601.562", "201326601.563")},
                  {IDC_BITRATE, "64000.000"}, {IDC_SIZE_KB, "67108864000.000"}},
     .bits = "4160624de0000000 4160624de0000000 0000000000000000 0000000000000000 "
             "422f400000000000 40ef400000000000"},
    {.name = "JustAboveTheHighestRate",
     .inputs = {{IDC_SIZE_PRESET, "67108865000"}, {IDC_FPS, "1"}, {IDC_FRAMES, "8589935"},
                {IDC_A_TRACKS, "0"}},
     .expected = {{IDC_BITRATE, "64000"}, {IDC_SIZE_KB, "67108865000.000"}},
     .bitrateColour = COLOUR_BAD,
     .bits = "4160624de0000000 4160624de0000000 0000000000000000 0000000000000000 "
             "422f400007d00000 40ef400007d00000"},
    {.name = "NegativeRate",
     .inputs = {{IDC_SIZE_PRESET, "1000"}},
     .expected = {{IDC_BITRATE, "-195"}, {IDC_SIZE_KB, "1000.000"}},
     .bitrateColour = COLOUR_BAD,
     .bits = "40b5180000000000 41007ac000000000 40ffabe900000000 0000000000000000 "
             "408f400000000000 c068690e1bcbb426"},
    {.name = "ZeroTracksStillRewriteTheGroup",
     .inputs = {{IDC_A_TRACKS, "0"}},
     .expected = Join(AUDIO_192, {{IDC_BITRATE, "2320.988"}}),
     .bits = "40b5180000000000 41007ac000000000 0000000000000000 0000000000000000 "
             "4137585be6666666 40a221f9b8f67043"},
    {.name = "InterleaveZero",
     .inputs = {{IDC_A_IL_FRAMES, "0"}},
     .expected = {{IDC_A_IL_DELAY, "0 ms"}, {IDC_BITRATE, "-inf"}},
     .bitrateColour = COLOUR_BAD,
     .bits = "40b5180000000000 41007ac000000000 7ff0000000000000 0000000000000000 "
             "4137585be6666666 fff0000000000000"},
    {.name = "InterleaveEmpty",
     .inputs = {{IDC_A_IL_FRAMES, ""}},
     .expected = {{IDC_A_IL_DELAY, "0 ms"}, {IDC_BITRATE, "-inf"}},
     .bitrateColour = COLOUR_BAD,
     .bits = "40b5180000000000 41007ac000000000 7ff0000000000000 0000000000000000 "
             "4137585be6666666 fff0000000000000"},
    {.name = "Mp3VbrForcesInterleaveOne",
     .inputs = {{IDC_A_IL_FRAMES, "24"}},
     .aFormat = 1,
     .expected = {{IDC_A_IL_FRAMES, "1"}, {IDC_A_IL_DELAY, "40 ms"}, {IDC_BITRATE, "2121.788"}},
     .bits = "40b5180000000000 41007ac000000000 41000764c0000000 0000000000000000 "
             "4137585be6666666 40a0939351529043"},
    {.name = "AnotherFormatAfterMp3VbrKeepsOne",
     .inputs = {{IDC_A_IL_FRAMES, "24"}},
     .aFormat = 1,
     .aFormatThen = 0,
     .expected = {{IDC_A_IL_FRAMES, "1"}, {IDC_BITRATE, "2124.188"}},
     .bits = "40b5180000000000 41007ac000000000 40ffabe900000000 0000000000000000 "
             "4137585be6666666 40a098601e233043"},
    {.name = "TwoTracksInterleave24",
     .inputs = {{IDC_A_TRACKS, "2"}, {IDC_A_IL_FRAMES, "24"}},
     .expected = {{IDC_A_IL_DELAY, "960 ms"}, {IDC_BITRATE, "1936.588"}},
     .bits = "40b5180000000000 41007ac000000000 410eee6560000000 0000000000000000 "
             "4137585be6666666 409e4259d38a0085"},
    {.name = "TwoTracksInterleave25",
     .inputs = {{IDC_A_TRACKS, "2"}, {IDC_A_IL_FRAMES, "25"}},
     .expected = {{IDC_A_IL_DELAY, "1000 ms"}, {IDC_BITRATE, "1936.604"}},
     .bits = "40b5180000000000 41007ac000000000 410eee1100000000 0000000000000000 "
             "4137585be6666666 409e426a35d7e085"},
    {.name = "TwoTracksInterleave30",
     .inputs = {{IDC_A_TRACKS, "2"}, {IDC_A_IL_FRAMES, "30"}},
     .expected = {{IDC_A_IL_DELAY, "1200 ms"}, {IDC_BITRATE, "1936.668"}},
     .bits = "40b5180000000000 41007ac000000000 410eecbf80000000 0000000000000000 "
             "4137585be6666666 409e42abbf0f6085"},
    {.name = "DurationCarriesUnroundedFrames",
     .inputs = {{IDC_FPS, "23.976"}},
     .byDuration = true,
     .frameOverhead = true,
     .expected = {{IDC_FRAMES, "129470"}, {IDC_A_IL_DELAY, "42 ms"}, {IDC_BITRATE, "2119.781"}},
     .bits = "40b5180000000000 40ff9be666666666 40ffa3cf66666666 0000000000000000 "
             "4137585be6666666 40a08f8fd81e1939"},
    {.name = "SizeFromAudioSize",
     .inputs = {{IDC_A_SIZE, "1024"}},
     .aBySize = true,
     .expected = {{IDC_A_RATE, "1.553"}, {IDC_A_SIZE, "1024"}, {IDC_BITRATE, "2314.634"}},
     .bits = "40b5180000000000 41007ac000000000 40b05c1000000000 0000000000000000 "
             "4137585be6666666 40a21544c20f068b"},
    {.name = "TypedInfiniteSize",
     .inputs = {{IDC_SIZE_KB, "1e999"}},
     .trigger = IDC_SIZE_KB,
     .expected = {{IDC_BITRATE, "inf"}, {IDC_SIZE_KB, "1e999"}},
     .bitrateColour = COLOUR_BAD,
     .sizeColour = COLOUR_BAD,
     .bits = "40b5180000000000 41007ac000000000 40ffabe900000000 0000000000000000 "
             "7ff0000000000000 7ff0000000000000"},
    {.name = "ValuesTooWideForFixedPoint",
     .inputs = {{IDC_SIZE_PRESET, "1e70"}},
     .expected = {{IDC_BITRATE, "2e+67"}, {IDC_SIZE_KB, "1.000e+70"}},
     .bitrateColour = COLOUR_BAD,
     .bits = "40b5180000000000 41007ac000000000 40ffabe900000000 0000000000000000 "
             "4e772ebad6ddc73d 4de201a4236c40cc"},
    // T / 3600 rounds to nearest before it is truncated; rounded toward zero,
    // the hours would end in ...081711189206303427562307584.
    {.name = "HugeHoursFromADivisionRoundedToNearest",
     .inputs = {{IDC_FRAMES, "3525599999999999624319587561513698298208607797248"}, {IDC_FPS, "8814"}},
     .expected = {{IDC_HOURS, "111111111111111101054002320137494357606400"}, {IDC_MINUTES, "0"},
                  {IDC_SECONDS, "0.000"}, {IDC_BITRATE, "-1884"}},
     .bitrateColour = COLOUR_BAD,
     .bits = "4931efc659cf7d4b 4a034c6af9412e5e 49b01db3f3c9d1cf 0000000000000000 "
             "4137585be6666666 c09d712700eeffff"},
    // 0.0625 s and 62.5 ms are exact ties.
    {.name = "DecimalTiesAreTheRuntimes",
     .inputs = {{IDC_FRAMES, "1"}, {IDC_FPS, "16"}},
     .expected = {{IDC_SECONDS, Tie("0.062", "0.063")}, {IDC_A_IL_DELAY, Tie("62 ms", "63 ms")},
                  {IDC_A_SIZE, "1.465"},
                  {IDC_BITRATE, "200533146"}},
     .bitrateColour = COLOUR_BAD,
     .bits = "3fb0000000000000 3ff0000000000000 3ff7d00000000000 0000000000000000 "
             "4137585be6666666 41a7e7c93334069a"},
};

// Brings the fields to a full starting state, whatever the case before left in them. It must run
// before a pass, and resetState comes last, when all the fields are in place.
void PrepareCase(CaseFields &fields, const RecalcCase &c)
{
    for (const FieldInfo &field : FIELD_TABLE)
        if (field.kind == FIELD_EDIT || field.kind == FIELD_COMBO || field.kind == FIELD_OUTPUT)
            fields.setText(field.id, StartText(field.id));
    // Applied after the start texts, so a case needs to list just the fields in which it differs.
    for (const FieldText &t : c.inputs)
        fields.setText(t.id, t.text);
    fields.setCheck(IDC_BY_DURATION, c.byDuration);
    fields.setCheck(IDC_BY_FRAMES, !c.byDuration);
    // The side that is typed is enabled and the side the pass derives is disabled. The write-order
    // test relies on this, as it wants unguarded edit writes to land on disabled edits.
    for (int id : {IDC_HOURS, IDC_MINUTES, IDC_SECONDS})
        fields.enable(id, c.byDuration);
    fields.enable(IDC_FRAMES, !c.byDuration);
    // The same split between size and rate for group A. In SizeFromAudioSize the size of 1024 KB
    // is the input, and the rate is derived as 1024 * 8.192 / 5400, about 1.553 kbps.
    fields.setCheck(IDC_A_BY_SIZE, c.aBySize);
    fields.setCheck(IDC_A_BY_RATE, !c.aBySize);
    fields.enable(IDC_A_SIZE, c.aBySize);
    fields.enable(IDC_A_RATE, !c.aBySize);
    fields.setCheck(IDC_B_BY_SIZE, false);
    fields.setCheck(IDC_B_BY_RATE, true);
    fields.enable(IDC_B_SIZE, false);
    fields.enable(IDC_B_RATE, true);
    // A pass with format 1 leaves group A's interleave box disabled, so both boxes are enabled
    // again here.
    fields.enable(IDC_A_IL_FRAMES, true);
    fields.enable(IDC_B_IL_FRAMES, true);
    fields.setCheck(IDC_FRAME_OVERHEAD, c.frameOverhead);
    fields.selectFormat(IDC_A_FORMAT, c.aFormat);
    fields.selectFormat(IDC_B_FORMAT, 2);
    fields.resetState();
}

// Returns the results of the last pass made, so a case with a second format describes the state
// after both.
Results RunCase(CaseFields &fields, const RecalcCase &c)
{
    PrepareCase(fields, c);
    Results r = fields.pass(c.trigger);
    // The second pass has no trigger and keeps the field texts of the first. In
    // AnotherFormatAfterMp3VbrKeepsOne, format 1 turns the interleave of 24 into 1, and the change
    // to format 0 leaves it at 1.
    if (c.aFormatThen >= 0) {
        fields.selectFormat(IDC_A_FORMAT, c.aFormatThen);
        r = fields.pass(0);
    }
    return r;
}

// Writes the results as the hex of their bit patterns, so a difference too small for the shown
// decimals still fails a case. For example, 5400.0 gives 40b5180000000000.
std::string PassBits(const Results &r)
{
    std::string bits;
    // This order is the order of the words in each case's .bits; changing it means rewriting them
    // all.
    for (double x : {r.T, r.N, r.audio[0].total, r.audio[1].total, r.S, r.V}) {
        std::uint64_t u;
        std::memcpy(&u, &x, sizeof u);
        // True for a NaN alone. Processors differ in the sign they give a NaN from an invalid
        // operation, so the sign bit is cleared and the other bits are kept.
        if (x != x)
            u &= ~(std::uint64_t(1) << 63);
        // Holds at most a space, 16 digits and the terminator, 18 characters.
        char hex[20];
        std::snprintf(hex, sizeof hex, "%s%016" PRIx64, bits.empty() ? "" : " ", u);
        bits += hex;
    }
    return bits;
}

// The checks are EXPECTs, so one mismatch does not hide the others in the same case.
void CheckCase(CaseFields &fields, const RecalcCase &c)
{
    Results r = RunCase(fields, c);
    for (const FieldText &t : c.expected)
        EXPECT_EQ(fields.text(t.id), t.text) << "field " << t.id;
    EXPECT_EQ(fields.bitrateColour(), c.bitrateColour);
    EXPECT_EQ(fields.sizeColour(), c.sizeColour);
    EXPECT_EQ(PassBits(r), c.bits);
    // The format in force at the last pass decides: index 1 must leave the interleave box
    // disabled, and another index must leave it enabled, even right after index 1.
    bool vbr = (c.aFormatThen >= 0 ? c.aFormatThen : c.aFormat) == 1;
    EXPECT_EQ(fields.enabled(IDC_A_IL_FRAMES), !vbr);
}
