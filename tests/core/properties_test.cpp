// Properties of the calculation that hold whatever its constants: they do not
// restate the arithmetic.
#include <cmath>
#include <functional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "core/field_text.h"
#include "core/start_state.h"

namespace {
// Runs each property on several sets of inputs, built as the defaults plus one state's changes.
// The tests compare Compute's results with one another instead of with stored figures, so a
// changed constant need not break them. A new state needs only an entry in STATES.
struct State {
    const char *name;
    std::function<void(Inputs &)> change;
};

const State STATES[] = {
    {"StartUp", [](Inputs &) {}},
    {"DivxByDuration", [](Inputs &in) {
         in.frameOverhead = true;
         in.byFrames = false;
         in.hours = 2;
         in.minutes = 5;
         in.seconds = 12.5;
         in.fps = 23.976;
     }},
    {"TwoGroupsBySizeAndRate", [](Inputs &in) {
         in.audio[0].tracks = 2;
         in.audio[0].format = 0;
         in.audio[0].interleave = 25;
         in.audio[1].tracks = 1;
         // Sends MoreAudioGivesALowerBitRate down its size branch, which adds 1000 to the size
         // instead of 32 to the rate.
         in.audio[1].bySize = true;
         in.audio[1].size = 80000;
         in.fps = 29.97;
     }},
    {"TypedSizeShortClip", [](Inputs &in) {
         in.sizeSource = SIZE_TYPED;
         in.typedSize = 20480;
         in.frames = 1500;
     }},
};

// googletest finds this by argument-dependent lookup, so it must stay in State's namespace;
// failures then print the name, not raw bytes.
void PrintTo(const State &s, std::ostream *out) { *out << s.name; }

Inputs Of(const State &s)
{
    Inputs in = DefaultInputs();
    s.change(in);
    return in;
}

Inputs WithSize(Inputs in, double S)
{
    in.sizeSource = SIZE_TYPED;
    in.typedSize = S;
    return in;
}
} // namespace

class Property : public ::testing::TestWithParam<State> {};

TEST_P(Property, MoreAudioGivesALowerBitRate)
{
    Inputs in = Of(GetParam());
    double before = Compute(in).V;
    Inputs more = in;
    more.audio[0].tracks += 1;
    EXPECT_LT(Compute(more).V, before);
    more = in;
    more.audio[1].bySize ? more.audio[1].size += 1000 : more.audio[1].rate += 32;
    // Raises a group without tracks to one, so that the added size or rate counts; a larger count
    // stays.
    more.audio[1].tracks = std::max(more.audio[1].tracks, 1);
    EXPECT_LT(Compute(more).V, before);
}

TEST_P(Property, BitRateIsAffineInTheTargetSize)
{
    Inputs in = Of(GetParam());
    double S = Compute(in).S;
    double v1 = Compute(WithSize(in, S)).V, v2 = Compute(WithSize(in, 2 * S)).V,
           v3 = Compute(WithSize(in, 3 * S)).V;
    EXPECT_NEAR(v3 - v2, v2 - v1, 1e-9 * std::fabs(v3));
    // A constant would also pass the equal-steps check above.
    EXPECT_GT(v2 - v1, 0.0);
}

TEST_P(Property, SizeForABitRateGivesItBackThroughItsText)
{
    Inputs in = Of(GetParam());
    Results r = Compute(in);
    for (double V : {0.0, 1.0, 950.5, 2124.188, 64000.0}) {
        char text[FIELD_TEXT_SIZE];
        WriteNumber(SizeForBitrate(in, r, V), 3, text, FIELD_TEXT_SIZE);
        double back = Compute(WithSize(in, ReadNumber(text))).V;
        // Three decimals round the size by up to 0.0005; times 8.192 (1024 * 8 / 1000) over r.T,
        // that is the error in the rate. For 2:05:12.5, 7512.5 s, it is about 5.5e-7.
        EXPECT_NEAR(back, V, 0.0005 + 0.0005 * 8.192 / r.T) << V << " from " << text;
    }
}

// googletest accepts only unique names of letters, digits and underscores here, which binds each
// State's name.
INSTANTIATE_TEST_SUITE_P(States, Property, ::testing::ValuesIn(STATES),
                         [](const auto &info) { return std::string(info.param.name); });
