// The dialog's fields as texts and choices held by the test, with the pass
// run over them through the core: what a front end without windows does.
#pragma once

#include <map>
#include <string>

#include "core/pass_fields.h"
#include "recalc_cases.h"

class TextFields : public CaseFields {
public:
    std::map<int, std::string> texts;
    std::map<int, bool> checks, enables;
    std::map<int, int> formats;
    SizeSource sizeSource = SIZE_FROM_PRESETS;
    unsigned bitrate = COLOUR_OK, size = COLOUR_OK;
    // The inputs of the last pass.
    Inputs inputs = {};

    void resetState() override;
    Results pass(int triggerId) override;
    unsigned bitrateColour() override { return bitrate; }
    unsigned sizeColour() override { return size; }
    void setText(int id, const char *text) override { texts[id] = text; }
    std::string text(int id) override { return texts[id]; }
    void setCheck(int id, bool checked) override { checks[id] = checked; }
    void selectFormat(int id, int index) override { formats[id] = index; }
    void enable(int id, bool enabled) override { enables[id] = enabled; }
    bool enabled(int id) override { return enables[id]; }

    FieldReader reader();
};
