// The calculation over real Win32 controls: the same cases as the native build.
#include <cfenv>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "calc/field_conversions.h"
#include "calc/preset_lists.h"
#include "template_dialog.h"

// Each RecalcCase becomes a test of its own, so one failing case does not hide the others.
class RecalcCaseTest : public ::testing::TestWithParam<RecalcCase> {};

TEST_P(RecalcCaseTest, ShowsTheSameAsTheStandin)
{
    // A new dialog for each case, so no text or choice left by one case can reach the next.
    TemplateDialog fields;
    CheckCase(fields, GetParam());
}

// The case's name ends the test's name, so gtest needs every name to be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, RecalcCaseTest, ::testing::ValuesIn(RECALC_CASES),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(RealControls, ReadNumberUsesTheSameGrammar)
{
    TemplateDialog d;
    HWND edit = d.handle(IDC_SIZE_KB);
    // The longest numeric start of the text counts and the rest is ignored: "12abc" is 12 and
    // "1,5" stops at the comma. The words for infinity and not-a-number read as 0, and "0x10"
    // stops after its first 0. A decimal number too large for a double does become infinite.
    const struct {
        const char *text;
        double value;
    } reads[] = {{"", 0.0}, {"1.5e3", 1500.0}, {"12abc", 12.0}, {"abc", 0.0}, {"1,5", 1.0},
                 {"inf", 0.0}, {"nan", 0.0}, {"infinity", 0.0}, {"0x10", 0.0},
                 {"1e999", HUGE_VAL}, {"1e-320", 1e-320}, {"  716800       1 CD", 716800.0}};
    for (const auto &r : reads) {
        SetWindowTextA(edit, r.text);
        EXPECT_EQ(ReadNumber(edit), r.value) << '"' << r.text << '"';
    }
    // The text is 67 characters long, but only the 63 ones count. Reading all of it would give a
    // value about 10000 times larger.
    SetWindowTextA(edit, (std::string(63, '1') + "9999").c_str());
    EXPECT_EQ(ReadNumber(edit), 111111111111111111111111111111111111111111111111111111111111111.0);
    // A count beyond the range of int stops at the largest int instead of wrapping round.
    SetWindowTextA(edit, "99999999999");
    EXPECT_EQ(ReadCount(edit), 2147483647);
}

TEST(RealControls, WritesNonFiniteWideAndTiedValues)
{
    TemplateDialog d;
    HWND edit = d.handle(IDC_SIZE_KB);
    HWND label = d.handle(IDC_A_IL_DELAY);
    // A fixed-point text may have 63 characters; a longer one changes to exponent form with the
    // same number of decimals. 1e62 has 63 digits, so three decimals or a minus sign already push
    // it over. A tiny negative value keeps its sign when it rounds to zero.
    const struct {
        double value;
        int decimals;
        const char *text;
    } writes[] = {{HUGE_VAL, 0, "inf"}, {HUGE_VAL, 3, "inf"}, {-HUGE_VAL, 4, "-inf"},
                  {NAN, 3, "nan"}, {-NAN, 0, "nan"}, {1.23456e72, 3, "1.235e+72"},
                  {1e72, 0, "1e+72"}, {1e63, 0, "1e+63"}, {-1e300, 4, "-1.0000e+300"},
                  {1e62, 3, "1.000e+62"}, {-1e62, 0, "-1e+62"}, {-1.5e-300, 4, "-0.0000"},
                  {1e-320, 0, "0"}, {123.4564, 3, "123.456"},
                  // Exact decimal ties: the Windows runtime rounds them away from zero.
                  {0.0625, 3, "0.063"}, {0.5, 0, "1"}, {2.5, 0, "3"}, {-2.5, 0, "-3"},
                  {1.03125, 4, "1.0313"}};
    for (const auto &w : writes) {
        WriteNumber(w.value, w.decimals, edit);
        EXPECT_EQ(WindowText(edit), w.text) << w.value;
    }
    // A fixed-point text of exactly 63 characters still fits the buffer. Past
    // the 17th digit the Windows runtime may print zeros where others print
    // the exact expansion.
    WriteNumber(1e62, 0, edit);
    EXPECT_EQ(WindowText(edit).size(), 63u);
    EXPECT_EQ(WindowText(edit).substr(0, 17), "10000000000000000");
    WriteDelay(HUGE_VAL, label);
    EXPECT_EQ(WindowText(label), "inf ms");
    // The unit counts towards the width: 1e61 has 62 digits and would fit alone, but " ms" makes
    // it 65 characters.
    WriteDelay(1e61, label);
    EXPECT_EQ(WindowText(label), "1e+61 ms");
}

TEST(RealControls, TruncateTowardZeroRestoresTheCallersRounding)
{
    // Under this mode a plain rounding would turn -2.7 into -3, so the expected -2 shows that the
    // function does not depend on the caller's mode.
    fesetround(FE_DOWNWARD);
    EXPECT_EQ(TruncateTowardZero(-2.7), -2.0);
    EXPECT_EQ(TruncateTowardZero(1.999), 1.0);
    // Just above 2^32, so a conversion by way of a 32-bit integer would lose the value.
    EXPECT_EQ(TruncateTowardZero(4294967296.5), 4294967296.0);
    EXPECT_EQ(TruncateTowardZero(-HUGE_VAL), -HUGE_VAL);
    EXPECT_EQ(fegetround(), FE_DOWNWARD);
    // The rounding mode belongs to the thread and outlives the test; left as it was, later tests
    // would calculate rounded down.
    fesetround(FE_TONEAREST);
}

namespace {
std::vector<std::string> ComboEntries(HWND combo)
{
    std::vector<std::string> entries;
    int count = int(SendMessageA(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        // CB_GETLBTEXT takes no buffer size, so the array must hold the longest entry and its
        // terminator.
        char text[64] = {};
        SendMessageA(combo, CB_GETLBTEXT, i, LPARAM(text));
        entries.push_back(text);
    }
    return entries;
}

using Entries = std::vector<std::string>;
} // namespace

TEST(PresetLists, FillRealCombosWithExactEntriesInOrder)
{
    const Entries sizes = {"  716800       1 CD", "1433600       2 CD", "4589843.7    D5",
                           "2294921.8    D5/2", "1529947.9    D5/3", "1147400.9    D5/4",
                           "  917968.7    D5/5", "  764973.9    D5/6"};
    const Entries digits = {"1", "2", "3", "4", "5", "6", "7", "8", "9"};
    const Entries fps = {"15.000", "20.000", "23.976", "23.978", "23.980", "24.000", "24.975",
                         "25.000", "29.970", "29.971", "30.000", "50.000", "59.940", "60.000"};
    const Entries tracks = {"0", "1", "2"};
    const Entries formats = {" MP3-CBR", " MP3-VBR", " AC3"};
    const Entries rates = {"32", "56", "64", "96", "112", "128", "160",
                           "192", "224", "256", "320", "384", "448", "512"};
    const Entries interleaves = {"1", "24", "25", "30"};
    // A second identifier of 0 marks a list that fills one combo box only. The stride is the
    // longest entry plus its terminator: " MP3-CBR" has 8 characters, so 9.
    const struct {
        const PresetList &list;
        int first, second;
        const Entries &entries;
        int count, stride;
    } lists[] = {
        {PRESETS_SIZE, IDC_SIZE_PRESET, 0, sizes, 8, 20},
        {PRESETS_MULTIPLIER, IDC_SIZE_MUL, 0, digits, 9, 2},
        {PRESETS_DIVISOR, IDC_SIZE_DIV, 0, digits, 9, 2},
        {PRESETS_FPS, IDC_FPS, 0, fps, 14, 7},
        {PRESETS_TRACKS, IDC_A_TRACKS, IDC_B_TRACKS, tracks, 3, 2},
        {PRESETS_FORMAT, IDC_A_FORMAT, IDC_B_FORMAT, formats, 3, 9},
        {PRESETS_RATE, IDC_A_RATE, IDC_B_RATE, rates, 14, 4},
        {PRESETS_INTERLEAVE, IDC_A_IL_FRAMES, IDC_B_IL_FRAMES, interleaves, 4, 3},
    };
    TemplateDialog d;
    // The template dialog already holds the formats; start both lists afresh.
    SendMessageA(d.handle(IDC_A_FORMAT), CB_RESETCONTENT, 0, 0);
    SendMessageA(d.handle(IDC_B_FORMAT), CB_RESETCONTENT, 0, 0);
    for (const auto &l : lists) {
        SCOPED_TRACE(l.first);
        EXPECT_EQ(l.list.count, l.count);
        EXPECT_EQ(l.list.stride, l.stride);
        // For the sizes this is 4 + 8 * 20 = 164.
        EXPECT_EQ(l.list.length, 4 + l.count * l.stride);
        FillLists(l.list, d.handle(l.first), l.second ? d.handle(l.second) : nullptr);
        EXPECT_EQ(ComboEntries(d.handle(l.first)), l.entries);
        if (l.second) {
            EXPECT_EQ(ComboEntries(d.handle(l.second)), l.entries);
        }
    }
    // The start indexes are checked by the text they lead to, so a reordered list fails here even
    // when the index is still in range.
    const struct {
        const PresetList &list;
        int index;
        const char *text;
    } starts[] = {{PRESETS_SIZE, START_SIZE, "1529947.9    D5/3"},
                  {PRESETS_MULTIPLIER, START_MULTIPLIER, "1"}, {PRESETS_DIVISOR, START_DIVISOR, "1"},
                  {PRESETS_FPS, START_FPS, "25.000"}, {PRESETS_TRACKS, START_TRACKS_A, "1"},
                  {PRESETS_TRACKS, START_TRACKS_B, "0"}, {PRESETS_FORMAT, START_FORMAT, " AC3"},
                  {PRESETS_RATE, START_RATE, "192"}, {PRESETS_INTERLEAVE, START_INTERLEAVE, "1"}};
    for (const auto &s : starts)
        EXPECT_STREQ(PresetEntry(s.list, s.index), s.text);

    for (int id : {IDC_A_FORMAT, IDC_B_FORMAT}) {
        // The search starts at the top with -1 and compares the beginning of each entry, so the
        // leading space is needed for a match.
        SendMessageA(d.handle(id), CB_SELECTSTRING, WPARAM(-1), LPARAM(" AC3"));
        EXPECT_EQ(SendMessageA(d.handle(id), CB_GETCURSEL, 0, 0), 2);
        EXPECT_EQ(d.text(id), " AC3");
    }
}
