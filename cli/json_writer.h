// ondrel-cli's JSON: strings escaped, members of an object in order, and
// numbers that read back to the same double.
#pragma once

#include <stdio.h>

// A text as a JSON string, its quotes, backslashes and control characters
// escaped.
void PrintJsonString(const char *text, FILE *out);

struct JsonObject {
    FILE *out;
    const char *separator; // nothing before the first member, a comma before every other
};

// "NAME":VALUE, the value a string when isText, else as it is.
void PrintMember(JsonObject *json, const char *name, const char *value, bool isText);

// A value as a JSON number that reads back to the same double, the same
// text on every target; null where it is not finite, which JSON cannot write.
void PrintValue(JsonObject *json, const char *name, double value);
