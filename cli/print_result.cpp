// The output: one line with the result as the dialog shows it, or every field
// as one JSON object on one line.
#include "cli/request.h"

#include <string.h>

#include "calc/control_table.h"
#include "calc/recalculation.h"

static void PrintJsonString(const char *text, FILE *out)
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

// Before the first member of the object nothing, before every other a comma.
static const char *g_separator;

static void PrintMember(const char *name, const char *value, bool isText, FILE *out)
{
    fprintf(out, "%s\"%s\":", g_separator, name);
    g_separator = ",";
    if (isText)
        PrintJsonString(value, out);
    else
        fputs(value, out);
}

static void PrintField(const char *name, ControlIndex field, FILE *out)
{
    PrintMember(name, MemoryFieldText(Control(field)), true, out);
}

static bool Checked(int id) { return IsDlgButtonChecked(g_dialog, id) == BST_CHECKED; }

static void PrintGroup(char letter, AudioGroup group, FILE *out)
{
    char name[16] = {letter, '_'};
    const struct {
        const char *suffix;
        AudioMember member;
    } fields[] = {{"tracks", AG_TRACKS}, {"kbps", AG_RATE}, {"kb", AG_SIZE},
                  {"interleave", AG_IL_FRAMES}, {"delay", AG_IL_DELAY}};
    for (const auto &f : fields) {
        strcpy(name + 2, f.suffix);
        PrintMember(name, MemoryFieldText(group[f.member].handle), true, out);
    }
}

void PrintResult(const Request &request, FILE *out)
{
    if (!request.given[OPT_JSON]) {
        ControlIndex result = request.given[OPT_BITRATE] ? CI_SIZE_KB : CI_BITRATE;
        fprintf(out, "%s\n", MemoryFieldText(Control(result)));
        return;
    }
    fputc('{', out);
    g_separator = "";
    PrintField("size", CI_SIZE_PRESET, out);
    PrintField("multiplier", CI_SIZE_MUL, out);
    PrintField("divisor", CI_SIZE_DIV, out);
    PrintField("size_kb", CI_SIZE_KB, out);
    PrintField("bitrate", CI_BITRATE, out);
    PrintField("fps", CI_FPS, out);
    PrintField("hours", CI_HOURS, out);
    PrintField("minutes", CI_MINUTES, out);
    PrintField("seconds", CI_SECONDS, out);
    PrintField("frames", CI_FRAMES, out);
    PrintGroup('a', AudioGroupA(), out);
    PrintGroup('b', AudioGroupB(), out);
    int aFormat = (int)SendMessageA(Control(CI_A_FORMAT), CB_GETCURSEL, 0, 0);
    int bFormat = (int)SendMessageA(Control(CI_B_FORMAT), CB_GETCURSEL, 0, 0);
    PrintMember("a_format", FORMAT_NAMES[aFormat], true, out);
    PrintMember("b_format", FORMAT_NAMES[bFormat], true, out);
    PrintMember("bitrate_ok", g_bitrateColour == COLOUR_OK ? "true" : "false", false, out);
    PrintMember("size_ok", g_sizeColour == COLOUR_OK ? "true" : "false", false, out);
    PrintMember("size_source", g_sizeSource == SIZE_TYPED ? "typed" : "presets", true, out);
    PrintMember("length", Checked(IDC_BY_FRAMES) ? "frames" : "duration", true, out);
    PrintMember("a_by", Checked(IDC_A_BY_SIZE) ? "kb" : "kbps", true, out);
    PrintMember("b_by", Checked(IDC_B_BY_SIZE) ? "kb" : "kbps", true, out);
    PrintMember("frame_overhead", Checked(IDC_FRAME_OVERHEAD) ? "true" : "false", false, out);
    PrintMember("mode", MODE_NAMES[request.mode], true, out);
    fputs("}\n", out);
}
