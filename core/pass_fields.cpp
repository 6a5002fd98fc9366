/*
 * Moves one pass's values between a front end's field texts and the calculation. ReadInputs pulls
 * texts, checks and selections through the reader's callbacks into an Inputs, and PassWrites takes
 * that Inputs with the Results and lists the texts to show. Both branch on the same choices, so a
 * field read as input is not written back in that pass, except an interleave that the format
 * forces. Nothing is kept between calls.
 */
#include "core/pass_fields.h"

#include <string.h>

#include "core/control_ids.h"
#include "core/field_table.h"
#include "core/routing.h"

// Both ends count as inside, so a group's identifiers must lie between these two with no other
// field's among them; group B's range is group A's moved by IDC_GROUP_DISTANCE.
int AudioGroupOf(int id)
{
    for (int g = 0; g < 2; ++g)
        if (id >= GroupFieldId(g, IDC_A_GROUP) && id <= GroupFieldId(g, IDC_A_IL_DELAY))
            return g;
    return -1;
}

static double Number(const FieldReader &fields, int id)
{
    char text[FIELD_TEXT_SIZE];
    fields.text(fields.context, id, text);
    return ReadNumber(text);
}

static int Count(const FieldReader &fields, int id)
{
    char text[FIELD_TEXT_SIZE];
    fields.text(fields.context, id, text);
    return ReadCount(text);
}

static AudioInputs ReadAudioGroup(const FieldReader &fields, int g)
{
    AudioInputs group = {};
    group.format = fields.selection(fields.context, GroupFieldId(g, IDC_A_FORMAT));
    group.interleave = Count(fields, GroupFieldId(g, IDC_A_IL_FRAMES));
    group.tracks = Count(fields, GroupFieldId(g, IDC_A_TRACKS));
    group.bySize = fields.checked(fields.context, GroupFieldId(g, IDC_A_BY_SIZE));
    if (group.bySize)
        group.size = Number(fields, GroupFieldId(g, IDC_A_SIZE));
    else
        group.rate = Number(fields, GroupFieldId(g, IDC_A_RATE));
    return group;
}

Inputs ReadInputs(const FieldReader &fields, SizeSource source)
{
    // Zeroed first, so that inputs the choices leave unread are 0.
    Inputs in = {};
    in.sizeSource = source;
    if (source == SIZE_FROM_PRESETS) {
        in.preset = Number(fields, IDC_SIZE_PRESET);
        in.multiplier = Number(fields, IDC_SIZE_MUL);
        in.divisor = Number(fields, IDC_SIZE_DIV);
    } else {
        in.typedSize = Number(fields, IDC_SIZE_KB);
    }
    in.fps = Number(fields, IDC_FPS);
    in.byFrames = fields.checked(fields.context, IDC_BY_FRAMES);
    if (in.byFrames) {
        in.frames = Number(fields, IDC_FRAMES);
    } else {
        in.hours = Number(fields, IDC_HOURS);
        in.minutes = Number(fields, IDC_MINUTES);
        in.seconds = Number(fields, IDC_SECONDS);
    }
    for (int g = 0; g < 2; ++g)
        in.audio[g] = ReadAudioGroup(fields, g);
    in.frameOverhead = fields.checked(fields.context, IDC_FRAME_OVERHEAD);
    return in;
}

// Fills one slot and returns the next, so the caller's cursor also gives the count at the end.
static FieldWrite *Write(FieldWrite *w, int id, double value, int decimals)
{
    w->id = id;
    WriteNumber(value, decimals, w->text, FIELD_TEXT_SIZE);
    return w + 1;
}

int PassWrites(const Inputs &in, const Results &r, FieldWrite writes[PASS_WRITES_MAX])
{
    // By frames, with both interleaves forced and the size from presets, this makes 3 + 2 * 3 + 2
    // = 11 writes and fills the array exactly; by time, with neither forced and a typed size, 1 +
    // 2 * 2 + 1 = 6.
    FieldWrite *w = writes;
    if (in.byFrames) {
        w = Write(w, IDC_HOURS, r.hours, 0);
        w = Write(w, IDC_MINUTES, r.minutes, 0);
        w = Write(w, IDC_SECONDS, r.seconds, 3);
    } else {
        w = Write(w, IDC_FRAMES, r.N, 0);
    }
    for (int g = 0; g < 2; ++g) {
        const AudioResults &group = r.audio[g];
        if (ForcesInterleave(in.audio[g].format)) {
            w->id = GroupFieldId(g, IDC_A_IL_FRAMES);
            static_assert(sizeof FORCED_INTERLEAVE_TEXT <= FIELD_TEXT_SIZE, "fits a field");
            memcpy(w->text, FORCED_INTERLEAVE_TEXT, sizeof FORCED_INTERLEAVE_TEXT);
            ++w;
        }
        w->id = GroupFieldId(g, IDC_A_IL_DELAY);
        WriteDelay(group.delayMs, w->text, FIELD_TEXT_SIZE);
        ++w;
        if (in.audio[g].bySize)
            w = Write(w, GroupFieldId(g, IDC_A_RATE), group.rate, 3);
        else
            w = Write(w, GroupFieldId(g, IDC_A_SIZE), group.size, 3);
    }
    w = Write(w, IDC_BITRATE, r.V, r.bitrate.decimals);
    // A typed size is the user's own input and stays as typed.
    if (in.sizeSource == SIZE_FROM_PRESETS)
        w = Write(w, IDC_SIZE_KB, r.S, r.size.decimals);
    return (int)(w - writes);
}
