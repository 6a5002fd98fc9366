#include "cli/json_writer.h"

#include "core/calculation.h"
#include "core/shortest_double.h"

void PrintJsonString(const char *text, FILE *out)
{
    fputc('"', out);
    for (const unsigned char *p = (const unsigned char *)text; *p; ++p) {
        if (*p == '"' || *p == '\\')
            fprintf(out, "\\%c", *p);
        else if (*p < 0x20)
            fprintf(out, "\\u%04x", *p);
        else
            fputc(*p, out);
    }
    fputc('"', out);
}


void PrintMember(JsonObject *json, const char *name, const char *value, bool isText)
{
    fprintf(json->out, "%s\"%s\":", json->separator, name);
    json->separator = ",";
    if (isText)
        PrintJsonString(value, json->out);
    else
        fputs(value, json->out);
}

// A value as a JSON number that reads back to the same double, the same
// text on every target; null where it is not finite, which JSON cannot write.
void PrintValue(JsonObject *json, const char *name, double value)
{
    char text[SHORTEST_DOUBLE_SIZE] = "null";
    if (!IsNonFinite(value))
        WriteShortestDouble(value, text);
    PrintMember(json, name, text, false);
}
