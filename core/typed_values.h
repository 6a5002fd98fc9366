// The grammars of values as people write them (the command line's options,
// the page's fields), and the text each value puts into its field. Each
// reader returns 0 when the value is taken, or why it is not.
#pragma once

#include "core/field_text.h"

// A number as a field reads it (NumberEnd) and nothing else, shorter than a field.
bool IsNumber(const char *text);
// 1 to 63 decimal digits: the first length characters of text.
bool IsDigits(const char *text, int length);
// Equal when ASCII letters are compared without regard to case.
bool SameTextAnyCase(const char *a, const char *b);

// A NUMBER as typed.
const char *ReadNumberValue(const char *value, char text[FIELD_TEXT_SIZE]);
// DIGITS as typed.
const char *ReadDigitsValue(const char *value, char text[FIELD_TEXT_SIZE]);
// A NUMBER of kbps with at most one trailing k or K, which the field does not get.
const char *ReadKbpsValue(const char *value, char text[FIELD_TEXT_SIZE]);
// A NUMBER, or A/B (digits each), which the field gets as %.17g of A / B.
const char *ReadFrameRateValue(const char *value, char text[FIELD_TEXT_SIZE]);
// Room for why a value is refused: the units and presets a size takes, and
// the forms a near miss meant.
const int VALUE_REASON_SIZE = 256;
// A target size preset by its text or label, a NUMBER of KB as typed, or a
// NUMBER with a unit, which the field gets as %.17g of the KB. Refused, the
// reason (written into reason) names the units and presets, and for a near
// miss the forms meant: a unit in another case or cut short ("10mb", "10M":
// 10MB or 10MiB, as "Mb" is also a megabit), a decimal comma ("4,7 GB":
// 4.7 GB), a number of bytes ("10000000B": 9765.625 KB).
const char *ReadSizeValue(const char *value, char text[FIELD_TEXT_SIZE],
                          char reason[VALUE_REASON_SIZE]);
// [[H:]M:]S into hours, minutes and seconds, each as written; a part left
// out is "0".
const char *ReadDurationValue(const char *value, char parts[3][FIELD_TEXT_SIZE]);
// The grammars of the fields' texts (each field's is in the field table).
enum TextGrammar { GRAMMAR_NONE, GRAMMAR_NUMBER, GRAMMAR_DIGITS, GRAMMAR_KBPS, GRAMMAR_RATE, GRAMMAR_SIZE };
// The value read by its grammar into the field's text: 0 when taken, else
// why not (reason, or a text of the reader's own).
const char *ReadFieldValue(TextGrammar grammar, const char *value, char text[FIELD_TEXT_SIZE],
                           char reason[VALUE_REASON_SIZE]);
// WxH: two numbers of pixels, 1 to 65535 each.
const char *ReadResolutionValue(const char *value, int *width, int *height);
