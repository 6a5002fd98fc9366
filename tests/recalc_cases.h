// Recalculation cases shared by every front end: the core over field texts
// natively, the dialog over its real controls, the command line as a process
// and the web page's module. All must compute bit-identical values and show the
// same texts, apart from the rounding of exact decimal ties.
#pragma once

#include <string>
#include <vector>

#include "core/calculation.h"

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
    unsigned bitrateColour = COLOUR_OK;
    unsigned sizeColour = COLOUR_OK;
    const char *bits;      // T N A B S V, as hexadecimal doubles
};

extern const std::vector<RecalcCase> RECALC_CASES;

// An exact decimal tie is the runtime's to round: glibc rounds it to even, the
// Windows runtime away from zero. A native test of a Windows program says so
// with ONDREL_TIES_AWAY_FROM_ZERO.
const char *Tie(const char *toEven, const char *awayFromZero);

// The test's hands on the fields of one front end.
class CaseFields {
public:
    virtual ~CaseFields() = default;
    // Back to the start-up size source and colours.
    virtual void resetState() = 0;
    // One pass; triggerId is the control that caused it, or 0.
    virtual Results pass(int triggerId) = 0;
    virtual unsigned bitrateColour() = 0;
    virtual unsigned sizeColour() = 0;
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
Results RunCase(CaseFields &fields, const RecalcCase &c);

// T N A B S V as hexadecimal doubles; a NaN's sign is left out, since a wasm
// NaN's is the host's.
std::string PassBits(const Results &r);

// Runs the case and checks every expected text, the colours and the bits.
void CheckCase(CaseFields &fields, const RecalcCase &c);
