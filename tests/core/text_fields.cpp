/*
 * Runs a recalculation pass over maps of texts, checks and choices. The reader's callbacks feed
 * ReadInputs, Compute works out the results, and the writes go back into the same texts, so each
 * pass starts from what the last one left.
 */
#include "text_fields.h"

#include <cstring>

#include "core/control_ids.h"
#include "core/routing.h"

void TextFields::resetState()
{
    sizeSource = SIZE_FROM_PRESETS;
    bitrate = size = COLOUR_OK;
}

FieldReader TextFields::reader()
{
    FieldReader r;
    r.context = this;
    r.text = [](void *self, int id, char text[FIELD_TEXT_SIZE]) {
        // Cutting to FIELD_TEXT_SIZE - 1 characters leaves the NUL its place, so the copy below
        // cannot overrun text.
        std::string field = static_cast<TextFields *>(self)->texts[id].substr(0, FIELD_TEXT_SIZE - 1);
        std::memcpy(text, field.c_str(), field.size() + 1);
    };
    r.checked = [](void *self, int id) { return static_cast<TextFields *>(self)->checks[id]; };
    r.selection = [](void *self, int id) { return static_cast<TextFields *>(self)->formats[id]; };
    return r;
}

Results TextFields::pass(int triggerId)
{
    sizeSource = SizeSourceAfter(sizeSource, triggerId);
    inputs = ReadInputs(reader(), sizeSource);
    Results r = Compute(inputs);
    FieldWrite writes[PASS_WRITES_MAX];
    int count = PassWrites(inputs, r, writes);
    for (int i = 0; i < count; ++i)
        texts[writes[i].id] = writes[i].text;
    enables[IDC_A_IL_FRAMES] = InterleaveEnabled(inputs.audio[0].format);
    enables[IDC_B_IL_FRAMES] = InterleaveEnabled(inputs.audio[1].format);
    bitrate = r.bitrate.colour;
    size = r.size.colour;
    return r;
}
