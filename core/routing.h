// What a change in the dialog leads to: the size source, the fields the
// choices enable, whether a pass runs, and the codec mode's frame overhead.
// Controls are named by their identifiers.
#pragma once

#include "core/calculation.h"

// The size source once a pass with this trigger (0 for none) has begun: a
// change in a preset, multiplier or divisor chooses the presets, typing a size
// in KB chooses that; anything else keeps it.
SizeSource SizeSourceAfter(SizeSource current, int triggerId);

// Whether a change of this control runs a pass. The groups' kbps and KB radios
// only enable and disable, since the last pass wrote the counterpart field.
bool ChangeRecalculates(int id);

// Whether the length choice enables this length field: hours, minutes and
// seconds by duration, the frame count by frames.
bool LengthFieldEnabled(int id, bool byDuration);
// Whether a group's kbps/KB choice enables this field of the group: the size
// edit by size, the rate combo by rate.
bool AudioFieldEnabled(int id, bool bySize);

// The interleave combo is disabled while its group's format forces the
// interleave, and then holds this text.
bool InterleaveEnabled(int format);
const char FORCED_INTERLEAVE_TEXT[] = "1";

enum CodecMode { MODE_XVID, MODE_DIVX };
// The eight-character label of each mode, at the start of the caption.
extern const char *const MODE_LABELS[2];
const int MODE_LABEL_LENGTH = 8;
// Their names: "xvid", "divx".
extern const char *const MODE_NAMES[2];
// DivX counts the overhead of every video frame; XviD does not.
bool ModeCountsFrameOverhead(CodecMode mode);
