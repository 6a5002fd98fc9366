/*
 * Runs one pass of the core over plain field texts filled from the input, then returns the
 * resulting texts, colours and size source. Only identifiers present in the input texts are
 * reported.
 */
#include "expected_pass.h"

#include "core/control_ids.h"
#include "core/text_fields.h"

PassExpectation ExpectPass(const PassInput &input)
{
    TextFields fields;
    fields.texts = input.texts;
    for (const auto &[id, state] : input.checks)
        fields.checks[id] = state != 0;
    fields.formats[IDC_A_FORMAT] = input.aFormat;
    fields.formats[IDC_B_FORMAT] = input.bFormat;
    fields.sizeSource = input.typedSize ? SIZE_TYPED : SIZE_FROM_PRESETS;
    fields.pass(input.trigger);
    PassExpectation expected{{}, fields.bitrate, fields.size, fields.sizeSource == SIZE_TYPED};
    for (const auto &entry : input.texts)
        expected.texts[entry.first] = fields.texts[entry.first];
    return expected;
}
