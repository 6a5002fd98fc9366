/*
 * Runs the recalculation pass on fields held in memory and checks what it shows, the order in
 * which it writes and the state it leaves. The parameterised suite hands each row of RECALC_CASES
 * to CheckCase; the other tests set up a row with PrepareCase, call the calculation directly and
 * look at the dialog's write log or the globals. PrepareCase comes first in each, as it fills the
 * fields and calls resetState between tests that share those globals.
 */
#include <cfenv>

#include <gtest/gtest.h>

#include "calc/field_conversions.h"
#include "calc/recalculation.h"
#include "standin_fields.h"

class RecalcCaseTest : public ::testing::TestWithParam<RecalcCase> {};

TEST_P(RecalcCaseTest, ShowsTheSameAsTheRealControls)
{
    StandinFields fields;
    CheckCase(fields, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Cases, RecalcCaseTest, ::testing::ValuesIn(RECALC_CASES),
                         [](const auto &info) { return std::string(info.param.name); });

namespace {
// A function, so the table is read when a test runs, after the other source file has built it. The
// start-up example must stay the first row.
const RecalcCase &StartupExample() { return RECALC_CASES.front(); }
} // namespace

TEST(RecalcPass, StartupExampleWritesInOrderWithTheGuardAroundTheResults)
{
    StandinFields fields;
    PrepareCase(fields, StartupExample());
    g_bitrateColour = COLOUR_BAD; // the pass must store blue before writing the text
    std::vector<HWND> notified;
    fields.dialog.onEditChange = [&](HWND edit) { notified.push_back(edit); };

    Recalculate(nullptr);

    struct Expected {
        int id;
        const char *text;
        int guard;
    };
    // Length, group A, group B, then the two results. Derived fields are written with no guard,
    // while each result is guarded by its own id.
    const Expected order[] = {
        {IDC_HOURS, "1", 0}, {IDC_MINUTES, "30", 0}, {IDC_SECONDS, "0.000", 0},
        {IDC_A_IL_DELAY, "40 ms", 0}, {IDC_A_SIZE, "126562.500", 0},
        {IDC_B_IL_DELAY, "40 ms", 0}, {IDC_B_SIZE, "126562.500", 0},
        {IDC_BITRATE, "2124.188", IDC_BITRATE}, {IDC_SIZE_KB, "1529947.900", IDC_SIZE_KB},
    };
    const auto &writes = fields.dialog.writes;
    // An assertion that stops the test, because the loop indexes order by the number of writes.
    ASSERT_EQ(writes.size(), std::size(order));
    for (size_t i = 0; i < writes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(writes[i].id, order[i].id);
        EXPECT_EQ(writes[i].text, order[i].text);
        EXPECT_EQ(writes[i].guardId, order[i].guard);
        // An unguarded edit write must land on a disabled edit, so its change
        // notification cannot pass the dialog's focus test.
        bool isEdit = fields.dialog.control(writes[i].id)->kind == FIELD_EDIT;
        if (isEdit && order[i].guard == 0) {
            EXPECT_FALSE(writes[i].enabled);
        }
    }
    EXPECT_EQ(writes[7].colour, COLOUR_OK);
    EXPECT_EQ(g_writeGuard, nullptr);
    EXPECT_EQ(notified.size(), 7u); // every edit write notifies: 3 length, 2 sizes, 2 results
}

TEST(RecalcPass, AudioGroupIsChunkOverheadPlusTrackSize)
{
    StandinFields fields;
    PrepareCase(fields, StartupExample());
    double A = ComputeAudioGroup(AudioGroupA(), 5400.0, 135000.0, 25.0);
    EXPECT_EQ(A, 129726.5625);
    // The difference is 3240000 bytes, which is 24 for each of the 135000 frames.
    EXPECT_EQ(A - 126562.5, 3164.0625);
}

TEST(RecalcPass, TypedSizeIsKeptByPassesWithoutTrigger)
{
    StandinFields fields;
    PrepareCase(fields, StartupExample());
    fields.setText(IDC_SIZE_KB, "1000000");
    Recalculate(fields.handle(IDC_SIZE_KB));
    EXPECT_EQ(g_sizeSource, SIZE_TYPED);

    fields.setCheck(IDC_BY_FRAMES, false);
    fields.setCheck(IDC_BY_DURATION, true);
    // Empties the log so that the check below sees the writes of the second pass alone.
    fields.dialog.writes.clear();
    Recalculate(nullptr);
    EXPECT_EQ(g_sizeSource, SIZE_TYPED);
    EXPECT_EQ(fields.text(IDC_SIZE_KB), "1000000");
    for (const StandinWrite &w : fields.dialog.writes)
        EXPECT_NE(w.id, IDC_SIZE_KB);

    // A trigger from the size presets ends the typed state, and the start-up size comes back.
    Recalculate(fields.handle(IDC_SIZE_DIV));
    EXPECT_EQ(g_sizeSource, SIZE_FROM_PRESETS);
    EXPECT_EQ(fields.text(IDC_SIZE_KB), "1529947.900");
}

TEST(RecalcPass, LeavesNoFloatingPointFlagsAndTheCallersRounding)
{
    StandinFields fields;
    // The row is picked by its position, so inserting one before it would change what this test
    // covers.
    PrepareCase(fields, RECALC_CASES[4]); // frames at 0 fps: divisions by zero, invalid
    Recalculate(nullptr);
    EXPECT_EQ(fetestexcept(FE_ALL_EXCEPT), 0);
    EXPECT_EQ(fegetround(), FE_TONEAREST);
}
