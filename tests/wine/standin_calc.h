// One recalculation pass of the native stand-in build, run inside the Windows
// test program, so the soak test can compare the real dialog with it.
#pragma once

#include <cstdint>
#include <map>
#include <string>

struct StandinPassInput {
    std::map<int, std::string> texts; // every field's text, by identifier
    std::map<int, int> checks;        // radio and check box states, by identifier
    int aFormat, bFormat;
    bool typedSize;                   // the size source before the pass
    int trigger;                      // identifier of the trigger, 0 for none
};

struct StandinPassResult {
    std::map<int, std::string> texts;
    std::uint32_t bitrateColour, sizeColour;
    bool typedSize;
};

StandinPassResult RunStandinPass(const StandinPassInput &input);
