// What one pass must show, computed over the field texts by the core alone,
// so the soak and bad-input tests can compare the real dialog with it.
#pragma once

#include <cstdint>
#include <map>
#include <string>

struct PassInput {
    std::map<int, std::string> texts; // every field's text, by identifier
    std::map<int, int> checks;        // radio and check box states, by identifier
    int aFormat, bFormat;
    bool typedSize;                   // the size source before the pass
    int trigger;                      // identifier of the trigger, 0 for none
};

struct PassExpectation {
    std::map<int, std::string> texts;
    std::uint32_t bitrateColour, sizeColour;
    bool typedSize;
};

PassExpectation ExpectPass(const PassInput &input);
