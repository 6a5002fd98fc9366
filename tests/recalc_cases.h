// Recalculation cases shared by the native build (stand-in fields) and the
// Windows build (real controls): both must compute bit-identical values and
// show the same texts, apart from the rounding of exact decimal ties.
#pragma once

#include <string>
#include <vector>

#include "calc/recalculation.h"

struct FieldText {
    int id;
    const char *text;
};

struct RecalcCase {
    const char *name;
    std::vector<FieldText> inputs; // on top of the start-up values
    bool byDuration = false;
    bool aBySize = false;
    bool frameOverhead = false;
    int aFormat = 2;
    int aFormatThen = -1;  // when set, a second pass runs after choosing this format
    int trigger = 0;       // id of the control that caused the pass, 0 for none
    std::vector<FieldText> expected;
    COLORREF bitrateColour = COLOUR_OK;
    COLORREF sizeColour = COLOUR_OK;
    const char *bits;      // T N A B S V, as hexadecimal doubles
};

extern const std::vector<RecalcCase> RECALC_CASES;

// The test's hands on the fields of one build.
class CaseFields {
public:
    virtual ~CaseFields() = default;
    virtual HWND handle(int id) = 0;
    virtual void setText(int id, const char *text) = 0;
    virtual std::string text(int id) = 0;
    virtual void setCheck(int id, bool checked) = 0;
    virtual void selectFormat(int id, int index) = 0;
    virtual void enable(int id, bool enabled) = 0;
    virtual bool enabled(int id) = 0;
};

// Puts the start-up values and the case's inputs and choices into the fields,
// with the enable states the dialog keeps for those choices.
void PrepareCase(CaseFields &fields, const RecalcCase &c);

// Prepares and runs the case's passes; returns the last pass's values.
PassValues RunCase(CaseFields &fields, const RecalcCase &c);

std::string PassBits(const PassValues &v);

// Runs the case and checks every expected text, the colours and the bits.
void CheckCase(CaseFields &fields, const RecalcCase &c);
