// The shared cases over the core, and what the core alone decides.
#include <cfenv>
#include <cmath>

#include <gtest/gtest.h>

#include "core/control_ids.h"
#include "core/routing.h"
#include "core/start_state.h"
#include "text_fields.h"

// Checks the calculation by two routes. The parameterised suite hands each shared case, with fresh
// text fields, to CheckCase, while the Compute tests mostly start from DefaultInputs, change a few
// members and read the Results with no text in between. The Routing tests run no calculation: they
// check the rules that pick the size source, enable fields and decide whether a change
// recalculates.
class RecalcCaseTest : public ::testing::TestWithParam<RecalcCase> {};

TEST_P(RecalcCaseTest, ShowsWhatTheDialogShows)
{
    TextFields fields;
    CheckCase(fields, GetParam());
}

// The case's name becomes part of the test's name, so googletest needs it unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, RecalcCaseTest, ::testing::ValuesIn(RECALC_CASES),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Compute, DefaultInputsAreTheStartupExample)
{
    TextFields fields;
    // The first shared case has to stay the start-up example, as it is compared with DefaultInputs
    // here.
    PrepareCase(fields, RECALC_CASES.front());
    Results fromTexts = RunCase(fields, RECALC_CASES.front());
    Results fromDefaults = Compute(DefaultInputs());
    EXPECT_EQ(PassBits(fromDefaults), PassBits(fromTexts));
    EXPECT_EQ(fromDefaults.audio[0].chunkOverhead, 3164.0625);
    // 135000 frames at 25 fps last 5400 s, and 192 kbps over that time is 192 * 5400 / 8.192 =
    // 126562.5 KB.
    EXPECT_EQ(fromDefaults.audio[0].size, 126562.5);
    EXPECT_EQ(fromDefaults.audio[0].delayMs, 40.0);
}

TEST(Compute, FormatOutsideTheListMakesTheChunkOverheadNotANumber)
{
    for (int format : {-1, 3, 1000}) {
        Inputs in = DefaultInputs();
        in.audio[0].format = format;
        Results r = Compute(in);
        EXPECT_TRUE(std::isnan(r.audio[0].chunkOverhead)) << format;
        EXPECT_EQ(r.bitrate.colour, COLOUR_BAD);
        EXPECT_EQ(r.bitrate.decimals, 4);
    }
}

TEST(Compute, Mp3VbrTakesOneFramePerChunkWhateverTheFieldHolds)
{
    Inputs in = DefaultInputs();
    in.audio[0].format = FORMAT_MP3_VBR;
    in.audio[0].interleave = 0;
    Results r = Compute(in);
    EXPECT_EQ(r.audio[0].interleave, 1);
    EXPECT_EQ(r.audio[0].chunkOverhead, 135000 * 0.03515625);
}

TEST(Compute, LeavesNoFloatingPointFlags)
{
    Inputs in = DefaultInputs();
    in.fps = 0.0; // divisions by zero and invalid operations
    Results r = Compute(in);
    // NaN shows that the pass did meet an invalid operation; the flags are sticky, so one left
    // behind would still be set at the next check.
    EXPECT_TRUE(std::isnan(r.V));
    EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), 0);
}

namespace {
// KB x this / seconds = kbps, as the calculation stores it.
const double K = 8.192f;

// A container whose overhead is 1 % of the video and 100 KB of headers:
// V = (S - A - B - (100 + 0.01 V T / K)) K / T solves to
// V = (S - A - B - 100) K / (1.01 T).
double OnePercentOfTheVideo(const Inputs &, double videoKbps, double)
{
    return 100.0 + 0.01 * videoKbps * 5400.0 / K;
}

double HalfTheFile(const Inputs &, double, double fileKb) { return fileKb / 2; }
} // namespace

TEST(Compute, ContainerModelReplacesTheFrameAndChunkOverheads)
{
    Inputs in = DefaultInputs();
    // Switched on to show that the model takes its place: the expected V below has no frame
    // overhead in it.
    in.frameOverhead = true;
    in.container = OnePercentOfTheVideo;
    Results r = Compute(in);
    double payload = 1529947.9 - 126562.5;
    EXPECT_EQ(r.audio[0].chunkOverhead, 0.0);
    EXPECT_NEAR(r.V, (payload - 100.0) * K / (1.01 * 5400.0), 1e-9);
    EXPECT_NEAR(r.O, OnePercentOfTheVideo(in, r.V, r.S), 1e-9);

    // The way back: 1000 kbps needs 126562.5 KB of audio, 659179.7 of video and 6691.8 of
    // overhead, about 792434 KB, and that size typed in must give 1000 kbps again.
    double S = SizeForBitrate(in, r, 1000.0);
    Inputs typed = in;
    typed.sizeSource = SIZE_TYPED;
    typed.typedSize = S;
    EXPECT_NEAR(Compute(typed).V, 1000.0, 1e-9);

    // This overhead hangs on the file size and not on the bitrate. The preset size still holds,
    // since only the copy was given a typed one.
    in.container = HalfTheFile;
    EXPECT_NEAR(Compute(in).V, (1529947.9 / 2 - 126562.5) * K / 5400.0, 1e-9);
}

TEST(Routing, SizeSourceFollowsTheFieldThatChanged)
{
    const struct {
        SizeSource before;
        int trigger;
        SizeSource after;
    } changes[] = {
        {SIZE_FROM_PRESETS, IDC_SIZE_KB, SIZE_TYPED}, {SIZE_TYPED, IDC_SIZE_PRESET, SIZE_FROM_PRESETS},
        {SIZE_TYPED, IDC_SIZE_MUL, SIZE_FROM_PRESETS}, {SIZE_TYPED, IDC_SIZE_DIV, SIZE_FROM_PRESETS},
        {SIZE_TYPED, 0, SIZE_TYPED}, {SIZE_TYPED, IDC_FPS, SIZE_TYPED},
        {SIZE_FROM_PRESETS, IDC_FRAMES, SIZE_FROM_PRESETS},
    };
    for (const auto &c : changes)
        EXPECT_EQ(SizeSourceAfter(c.before, c.trigger), c.after) << c.trigger;
}

TEST(Routing, ChoicesEnableTheirFieldsAndOnlyTheGroupRadiosSkipThePass)
{
    EXPECT_TRUE(LengthFieldEnabled(IDC_HOURS, true));
    EXPECT_FALSE(LengthFieldEnabled(IDC_FRAMES, true));
    EXPECT_TRUE(LengthFieldEnabled(IDC_FRAMES, false));
    EXPECT_FALSE(LengthFieldEnabled(IDC_SECONDS, false));
    EXPECT_TRUE(AudioFieldEnabled(IDC_B_SIZE, true));
    EXPECT_FALSE(AudioFieldEnabled(IDC_B_RATE, true));
    EXPECT_TRUE(AudioFieldEnabled(IDC_A_RATE, false));
    EXPECT_FALSE(InterleaveEnabled(FORMAT_MP3_VBR));
    EXPECT_TRUE(InterleaveEnabled(FORMAT_AC3));
    // These radios only choose which audio field is enabled, unlike the choice between duration
    // and frames below, which does recalculate.
    for (int id : {IDC_A_BY_RATE, IDC_A_BY_SIZE, IDC_B_BY_RATE, IDC_B_BY_SIZE})
        EXPECT_FALSE(ChangeRecalculates(id)) << id;
    for (int id : {IDC_BY_DURATION, IDC_BY_FRAMES, IDC_FRAME_OVERHEAD, IDC_FPS, IDC_A_FORMAT})
        EXPECT_TRUE(ChangeRecalculates(id)) << id;
    EXPECT_TRUE(ModeCountsFrameOverhead(MODE_DIVX));
    EXPECT_FALSE(ModeCountsFrameOverhead(MODE_XVID));
}
