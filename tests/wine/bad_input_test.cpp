// Bad input pasted into the real dialog: each row ends in the honest result,
// with nothing written past a field buffer and nothing the user typed overwritten.
#include <windows.h>

#include <string>

#include <gtest/gtest.h>

#include "shell/recalculation.h"
#include "live_dialog.h"
#include "expected_pass.h"
#include "template_dialog.h"
#include "wine_differences.h"

namespace {
// Far past the 64-character field buffer. A 10,000-character paste is its own
// test below, because Wine needs minutes for it.
const size_t PASTE_LENGTH = 1000;

struct BadInput {
    const char *name;
    int field;
    std::string text;
    const char *kept;    // what the field holds afterwards; 0 for the pasted text
    const char *bitrate; // 0: whatever the arithmetic gives (checked against the core)
    COLORREF colour;
};

const BadInput ROWS[] = {
    {"EmptyPreset", IDC_SIZE_PRESET, "", nullptr, "-197", COLOUR_BAD},
    {"Letters", IDC_SIZE_PRESET, "abc", nullptr, "-197", COLOUR_BAD},
    {"DigitsThenLetters", IDC_SIZE_PRESET, "12abc", nullptr, "-197", COLOUR_BAD},
    {"CommaEndsTheNumber", IDC_SIZE_PRESET, "1,5", nullptr, "-197", COLOUR_BAD},
    {"Exponent", IDC_SIZE_PRESET, "1.5e3", nullptr, "-195", COLOUR_BAD},
    {"LeadingSpaces", IDC_SIZE_PRESET, "   1529947.9", nullptr, "2124.188", COLOUR_OK},
    {"InfIsNotANumber", IDC_SIZE_PRESET, "inf", nullptr, "-197", COLOUR_BAD},
    {"NanIsNotANumber", IDC_SIZE_PRESET, "nan", nullptr, "-197", COLOUR_BAD},
    {"HexIsNotANumber", IDC_SIZE_PRESET, "0x10", nullptr, "-197", COLOUR_BAD},
    {"NegativeZeroFps", IDC_FPS, "-0", nullptr, "nan", COLOUR_BAD},
    {"HugeOverflowsToInfinity", IDC_SIZE_PRESET, "1e308", nullptr, "inf", COLOUR_BAD},
    {"BeyondTheDoubleRange", IDC_SIZE_PRESET, "1e309", nullptr, "inf", COLOUR_BAD},
    {"Subnormal", IDC_SIZE_PRESET, "1e-320", nullptr, "-197", COLOUR_BAD},
    {"TypedHugeSize", IDC_SIZE_KB, "1e309", nullptr, "inf", COLOUR_BAD},
    {"ZeroFps", IDC_FPS, "0", nullptr, "nan", COLOUR_BAD},
    {"ZeroFrames", IDC_FRAMES, "0", nullptr, "inf", COLOUR_BAD},
    {"ZeroInterleave", IDC_A_IL_FRAMES, "0", nullptr, "-inf", COLOUR_BAD},
    {"NonDigitsPastedIntoFrames", IDC_FRAMES, "12ab34", nullptr, "26110915", COLOUR_BAD},
    {"LongPasteIntoAnEdit", IDC_SIZE_KB, std::string(PASTE_LENGTH, '9'), "", nullptr, COLOUR_BAD},
    {"LongPasteIntoACombo", IDC_SIZE_PRESET, std::string(PASTE_LENGTH, '7'), "", nullptr, COLOUR_BAD},
    {"LongPasteOfLetters", IDC_A_RATE, std::string(PASTE_LENGTH, 'x'), "", "2316.188", COLOUR_OK},
};

void Paste(LiveDialog &d, int id, const std::string &text)
{
    d.focus(id);
    HWND inner = FindWindowExA(d.item(id), nullptr, "Edit", nullptr);
    HWND edit = inner ? inner : d.item(id);
    ASSERT_TRUE(OpenClipboard(d.dialog));
    EmptyClipboard();
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    memcpy(GlobalLock(memory), text.c_str(), text.size() + 1);
    GlobalUnlock(memory);
    SetClipboardData(CF_TEXT, memory);
    CloseClipboard();
    SendMessageA(edit, EM_SETSEL, 0, -1);
    SendMessageA(edit, WM_CLEAR, 0, 0);
    if (!text.empty())
        SendMessageA(edit, WM_PASTE, 0, 0);
    d.pump();
}

const int FIELDS[] = {IDC_SIZE_PRESET, IDC_SIZE_MUL, IDC_SIZE_DIV, IDC_SIZE_KB, IDC_BITRATE,
                      IDC_FPS, IDC_HOURS, IDC_MINUTES, IDC_SECONDS, IDC_FRAMES, IDC_A_TRACKS,
                      IDC_A_RATE, IDC_A_SIZE, IDC_A_IL_FRAMES, IDC_A_IL_DELAY, IDC_B_TRACKS,
                      IDC_B_RATE, IDC_B_SIZE, IDC_B_IL_FRAMES, IDC_B_IL_DELAY};
} // namespace

class BadInputTest : public ::testing::TestWithParam<BadInput> {};

TEST_P(BadInputTest, EndsInTheHonestResult)
{
    const BadInput &row = GetParam();
    LiveDialog d;
    Paste(d, row.field, row.text);
    std::string held = d.text(row.field);
    if (row.kept == nullptr) {
        EXPECT_EQ(held, row.text);
    } else {
        // The field takes only what fits its width, and never more than it shows.
        EXPECT_FALSE(held.empty());
        EXPECT_LT(held.size(), 64u);
        EXPECT_EQ(row.text.compare(0, held.size(), held), 0);
    }

    // One more pass without a trigger must leave the typed text alone too.
    PostMessageA(d.dialog, WMU_RECALC, 0, 0);
    d.pump();
    EXPECT_EQ(d.text(row.field), held);

    for (int id : FIELDS)
        EXPECT_LE(d.text(id).size(), 63u) << id;
    if (row.bitrate) {
        EXPECT_EQ(d.text(IDC_BITRATE), row.bitrate);
    }
    EXPECT_EQ(g_bitrateColour, row.colour);

    // The core, given the same field texts, shows the same.
    PassInput input;
    for (int id : FIELDS)
        input.texts[id] = d.text(id);
    input.checks = {{IDC_BY_FRAMES, 1}, {IDC_BY_DURATION, 0}, {IDC_A_BY_SIZE, 0},
                    {IDC_B_BY_SIZE, 0}, {IDC_FRAME_OVERHEAD, 0}};
    input.aFormat = input.bFormat = 2;
    input.typedSize = g_sizeSource == SIZE_TYPED;
    input.trigger = 0;
    PassExpectation expected = ExpectPass(input);
    for (int id : FIELDS)
        EXPECT_EQ(d.text(id), expected.texts[id]) << id;
    EXPECT_EQ(g_bitrateColour, expected.bitrateColour);
}

INSTANTIATE_TEST_SUITE_P(Rows, BadInputTest, ::testing::ValuesIn(ROWS),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(BadInput, ZeroTracksOfInfiniteSizeIsNotANumber)
{
    LiveDialog d;
    Paste(d, IDC_FPS, "0"); // infinite length: each track of group B is infinite too
    EXPECT_EQ(d.text(IDC_B_SIZE), "inf");
    EXPECT_EQ(d.text(IDC_B_TRACKS), "0");
    EXPECT_EQ(d.text(IDC_BITRATE), "nan"); // infinity times zero tracks
    EXPECT_EQ(g_bitrateColour, COLOUR_BAD);
}

TEST(BadInput, PasteFarLongerThanTheField)
{
    // WINE_SLOW_LONG_PASTE: the time grows with the square of the length, and
    // a thousand characters, far more than a field holds, take Wine a second.
    const size_t length = RunningOnWine() ? 1000 : 10000;
    for (int id : {IDC_SIZE_KB, IDC_SIZE_PRESET}) {
        LiveDialog d;
        Paste(d, id, std::string(length, '9'));
        EXPECT_LT(d.text(id).size(), 64u);
        EXPECT_EQ(g_bitrateColour, COLOUR_BAD);
    }
}
