// The field table against what users see of each field, written out by hand:
// its key on the page and in the address, its JSON key and its start-up text.
#include <string>

#include <gtest/gtest.h>

#include "core/control_ids.h"
#include "core/field_table.h"

namespace {
struct SeenField {
    int id;
    const char *page;
    const char *json; // "" where the JSON holds none
    const char *start;
};

// Each id belongs here once, in any order: the test looks rows up by id and takes the row count as
// proof that no field is left out. Texts must match to the character, with the leading space of "
// AC3" and the spaces inside the preset.
const SeenField SEEN[] = {
    {IDC_SIZE_PRESET, "size-preset", "size", "1529947.9    D5/3"},
    {IDC_SIZE_MUL, "size-mul", "multiplier", "1"},
    {IDC_SIZE_DIV, "size-div", "divisor", "1"},
    {IDC_SIZE_KB, "size-kb", "size_kb", ""},
    {IDC_BITRATE, "bitrate", "bitrate", ""},
    {IDC_FPS, "fps", "fps", "25.000"},
    {IDC_BY_DURATION, "by-duration", "", ""},
    {IDC_BY_FRAMES, "by-frames", "", ""},
    {IDC_HOURS, "hours", "hours", "1"},
    {IDC_MINUTES, "minutes", "minutes", "30"},
    {IDC_SECONDS, "seconds", "seconds", "0.000"},
    {IDC_FRAMES, "frames", "frames", "135000"},
    {IDC_A_TRACKS, "a-tracks", "a_tracks", "1"},
    {IDC_A_FORMAT, "a-format", "a_format", " AC3"},
    {IDC_A_BY_RATE, "a-by-rate", "", ""},
    {IDC_A_BY_SIZE, "a-by-size", "", ""},
    {IDC_A_RATE, "a-rate", "a_kbps", "192"},
    {IDC_A_SIZE, "a-size", "a_kb", ""},
    {IDC_A_IL_FRAMES, "a-il-frames", "a_interleave", "1"},
    {IDC_A_IL_DELAY, "a-il-delay", "a_delay", "0 ms"},
    {IDC_B_TRACKS, "b-tracks", "b_tracks", "0"},
    {IDC_B_FORMAT, "b-format", "b_format", " AC3"},
    {IDC_B_BY_RATE, "b-by-rate", "", ""},
    {IDC_B_BY_SIZE, "b-by-size", "", ""},
    {IDC_B_RATE, "b-rate", "b_kbps", "192"},
    {IDC_B_SIZE, "b-size", "b_kb", ""},
    {IDC_B_IL_FRAMES, "b-il-frames", "b_interleave", "1"},
    {IDC_B_IL_DELAY, "b-il-delay", "b_delay", "0 ms"},
    {IDC_FRAME_OVERHEAD, "frame-overhead", "frame_overhead", ""},
    {IDM_MODE_XVID, "mode-xvid", "", ""},
    {IDM_MODE_DIVX, "mode-divx", "", ""},
};
} // namespace

TEST(FieldTable, HoldsWhatUsersSeeOfEachField)
{
    ASSERT_EQ(std::size(SEEN), size_t(FIELD_COUNT));
    for (const SeenField &seen : SEEN) {
        const FieldInfo *field = FieldById(seen.id);
        // An ASSERT, because the next line dereferences the pointer.
        ASSERT_NE(field, nullptr) << seen.page;
        EXPECT_STREQ(PageName(*field), seen.page);
        // Where the row has no JSON key nothing is compared, so this test doesn't notice what key
        // the table would give such a field.
        if (seen.json[0]) {
            // The buffer has to hold the longest key and its terminating zero: frame_overhead
            // takes 15 bytes.
            char key[FIELD_NAME_SIZE];
            WriteJsonKey(*field, key);
            EXPECT_STREQ(key, seen.json) << seen.page;
        }
        EXPECT_STREQ(StartText(seen.id), seen.start) << seen.page;
    }
    // A control that is no field has no table entry, yet its start-up text is an empty string and
    // not null.
    EXPECT_EQ(FieldById(IDC_CLOSE_BUTTON), nullptr);
    EXPECT_STREQ(StartText(IDC_CLOSE_BUTTON), "");
}

TEST(FieldTable, GroupBFollowsGroupA)
{
    for (int aId : {IDC_A_GROUP, IDC_A_TRACKS, IDC_A_FORMAT, IDC_A_BY_RATE, IDC_A_BY_SIZE,
                    IDC_A_RATE, IDC_A_SIZE, IDC_A_IL_FRAMES, IDC_A_IL_DELAY})
        EXPECT_EQ(GroupFieldId(0, aId), aId);
    // Group 1 is sampled at the first and last field of the group, and at the group's own id,
    // which has no row in SEEN.
    EXPECT_EQ(GroupFieldId(1, IDC_A_TRACKS), IDC_B_TRACKS);
    EXPECT_EQ(GroupFieldId(1, IDC_A_IL_DELAY), IDC_B_IL_DELAY);
    EXPECT_EQ(GroupFieldId(1, IDC_A_GROUP), IDC_B_GROUP);
}
