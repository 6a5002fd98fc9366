// --source and --streams: what the source file holds fills the options left
// out, or is listed stream by stream.
#include "cli/request.h"

#include <stdio.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include "cli/json_writer.h"
#include "console/messages.h"
#include "core/shortest_double.h"
#include "core/typed_values.h"
#include "source/probe.h"

// The file's streams live as long as the run that read them.
static SourceInfo g_source;

// A bar on standard error while the packets are read, once that has taken
// over a second and only on a terminal.
struct Progress {
    time_t start;
    // Tells ReadSource that a bar was drawn and its line has to be wiped.
    bool shown;
};

// The string of # in ShowProgress must be at least this long, or a full bar would fall short.
const int BAR_WIDTH = 40;

// Called back by ProbeSource with the Progress that ReadSource passed; share is a fraction, 1
// being the whole file.
static void ShowProgress(void *context, double share)
{
    Progress &progress = *(Progress *)context;
    // time() counts whole seconds, so a difference of 1 may be only an instant. From 10.9 to 11.0
    // it is already 1, while 2 is reached at 12.0, after 1.1 seconds. Descriptor 2 is standard
    // error.
    if (time(0) - progress.start < 2 || !isatty(2))
        return;
    int filled = (int)(share * BAR_WIDTH + 0.5);
    // Both numbers passed to printf must stay at zero or above: a negative precision counts as
    // none given and would print the whole string of #.
    filled = filled < 0 ? 0 : filled > BAR_WIDTH ? BAR_WIDTH : filled;
    // The carriage return without a newline makes each bar overwrite the last. With filled at 10,
    // the precision prints 10 # and the empty string is padded to 30 spaces.
    fprintf(stderr, "\rondrel-cli: reading the source [%.*s%*s] %3.0f%%",
            filled, "########################################", BAR_WIDTH - filled, "",
            share * 100);
    progress.shown = true;
}

// Fills an option the user left out, as if its text had been typed.
static void Fill(Request *request, int id, const char *text)
{
    snprintf(request->text[id], FIELD_TEXT_SIZE, "%s", text);
    // From here on InputsOf, FillPlanRequest and TextAfterRun cannot tell the value from a typed
    // one.
    request->given[id] = true;
}

// Probes the file into g_source, lends that to the request and fills only the gaps, so a typed
// option is not overwritten. The video's packet count is preferred as the length, and the duration
// serves when there is none.
bool ReadSource(Request *request, FILE *err)
{
    Progress progress = {time(0), false};
    bool read = ProbeSource(request->sourcePath, &g_source, ShowProgress, &progress);
    // Blanks 80 columns, enough for the bar's 78 at 100%, and returns to the line's start before
    // an error may be written.
    if (progress.shown)
        fprintf(stderr, "\r%*s\r", BAR_WIDTH + 40, "");
    if (!read) {
        FileError(err, "--source", request->sourcePath, g_source.error);
        return false;
    }
    request->source = &g_source;
    // Worked out before the Fill calls below, which themselves mark a length as given.
    bool lengthGiven = false;
    for (int id = OPT_FRAMES; id <= OPT_DURATION; ++id)
        lengthGiven = lengthGiven || request->given[id];
    // A negative index means the source has no video stream.
    const SourceStream *video = g_source.video >= 0 ? &g_source.streams[g_source.video] : 0;
    char text[FIELD_TEXT_SIZE];
    // Each video packet is counted as one frame.
    if (!lengthGiven && video && video->packets > 0) {
        snprintf(text, sizeof text, "%llu", video->packets);
        Fill(request, OPT_FRAMES, text);
    } else if (!lengthGiven && g_source.seconds > 0) {
        // Seventeen significant digits are enough to get the same double back from the text.
        snprintf(text, sizeof text, "%.17g", g_source.seconds);
        Fill(request, OPT_SECONDS, text);
    }
    if (!request->given[OPT_FPS] && g_source.fpsDen > 0) {
        char rate[FIELD_TEXT_SIZE];
        // The rate is kept as an exact fraction, such as 30000/1001, until ReadFrameRateValue
        // turns it into the field's text.
        snprintf(rate, sizeof rate, "%lld/%lld", g_source.fpsNum, g_source.fpsDen);
        ReadFrameRateValue(rate, text);
        Fill(request, OPT_FPS, text);
    }
    // Only the numbers are set and OPT_RESOLUTION stays not given. Both sides must be known, since
    // a width above 0 is what makes PrintValues work out the bits per pixel.
    if (!request->given[OPT_RESOLUTION] && g_source.width > 0 && g_source.height > 0) {
        request->width = g_source.width;
        request->height = g_source.height;
    }
    return true;
}

// Zero stands for unknown, so callers test for a value above 0 before printing. For example,
// 1,200,000 bytes over 60 seconds are 160,000 bits a second, or 160 kbps.
static double Kbps(const SourceStream &s)
{
    return s.seconds > 0 && s.packets > 0 ? (double)s.bytes * 8 / s.seconds / 1000 : 0;
}

// Writes the comma first, so it can only follow another member. An empty text becomes null, not an
// empty string.
static void PrintJsonText(const char *name, const char *text, FILE *out)
{
    fprintf(out, ",\"%s\":", name);
    if (*text)
        PrintJsonString(text, out);
    else
        fputs("null", out);
}

static void PrintJsonStreams(const SourceInfo &source, int rows, FILE *out)
{
    fputs("{\"streams\":[", out);
    for (int i = 0; i < rows; ++i) {
        const SourceStream &s = source.streams[i];
        fprintf(out, "%s{\"index\":%d,\"kind\":\"%s\"", i ? "," : "", s.index, SOURCE_KIND_NAMES[s.kind]);
        PrintJsonText("codec", s.codec, out);
        PrintJsonText("language", s.language, out);
        PrintJsonText("title", s.title, out);
        fprintf(out, ",\"default\":%s,\"forced\":%s,\"packets\":%llu,\"bytes\":%llu",
                s.isDefault ? "true" : "false", s.forced ? "true" : "false", s.packets, s.bytes);
        // Both start as the word null, which is printed without quotes where the value is unknown.
        char kbps[SHORTEST_DOUBLE_SIZE] = "null", seconds[SHORTEST_DOUBLE_SIZE] = "null";
        if (Kbps(s) > 0)
            WriteShortestDouble(Kbps(s), kbps);
        if (s.seconds > 0)
            WriteShortestDouble(s.seconds, seconds);
        fprintf(out, ",\"kbps\":%s,\"seconds\":%s}", kbps, seconds);
    }
    fputs("]}\n", out);
}

// One row's cells as the table shows them.
struct Row {
    char cell[10][64]; // a language of 15 bytes, each escaped to 4
};

// Must match the cells in Row and the order in which CellsOf fills them. The title is not among
// the columns.
const int COLUMNS = 10;
static const char *const HEADINGS[COLUMNS] = {"index", "kind", "codec", "language", "default",
                                              "forced", "packets", "bytes", "kbps", "seconds"};
// Counts are right-aligned, words left.
static const bool RIGHT[COLUMNS] = {true, false, false, false, false, false, true, true, true, true};

static void CellsOf(const SourceStream &s, Row *row)
{
    snprintf(row->cell[0], 32, "%d", s.index);
    snprintf(row->cell[1], 32, "%s", SOURCE_KIND_NAMES[s.kind]);
    snprintf(row->cell[2], 32, "%s", s.codec);
    // Escaped here and not at printing, so that PrintStreams measures the width of what is
    // actually shown.
    Escape(s.language[0] ? s.language : "-", row->cell[3], sizeof row->cell[3]);
    snprintf(row->cell[4], 32, "%s", s.isDefault ? "yes" : "no");
    snprintf(row->cell[5], 32, "%s", s.forced ? "yes" : "no");
    snprintf(row->cell[6], 32, "%llu", s.packets);
    snprintf(row->cell[7], 32, "%llu", s.bytes);
    if (Kbps(s) > 0)
        snprintf(row->cell[8], 32, "%.1f", Kbps(s));
    else
        snprintf(row->cell[8], 32, "-");
    if (s.seconds > 0)
        snprintf(row->cell[9], 32, "%.3f", s.seconds);
    else
        snprintf(row->cell[9], 32, "-");
}

// Prints the headings and the rows alike, so both line up. The title comes last and unpadded, so
// its length affects no column, and an empty one adds nothing.
static void PrintTableLine(const char *const cells[COLUMNS], const int width[COLUMNS],
                           const char *title, FILE *out)
{
    // The star takes the column's width from the arguments; the minus sign pads on the right for
    // words.
    for (int c = 0; c < COLUMNS; ++c)
        fprintf(out, RIGHT[c] ? "%s%*s" : "%s%-*s", c ? "  " : "", width[c], cells[c]);
    if (*title) {
        fputs("  ", out);
        PrintEscaped(title, out);
    }
    fputc('\n', out);
}

// Needs ReadSource to have succeeded, as it reads through request.source.
void PrintStreams(const Request &request, FILE *out)
{
    const SourceInfo &source = *request.source;
    // The count can be higher than the number of streams the array holds, so reading stops at the
    // array's end.
    int rows = source.streamCount < SOURCE_STREAMS_MAX ? source.streamCount : SOURCE_STREAMS_MAX;
    if (request.given[OPT_JSON]) {
        PrintJsonStreams(source, rows, out);
        return;
    }
    int width[COLUMNS];
    for (int c = 0; c < COLUMNS; ++c)
        width[c] = (int)strlen(HEADINGS[c]);
    Row row;
    // A first pass finds the widest cell of each column. The second pass makes the cells again, so
    // one Row is enough for any number of streams.
    for (int i = 0; i < rows; ++i) {
        CellsOf(source.streams[i], &row);
        for (int c = 0; c < COLUMNS; ++c)
            if ((int)strlen(row.cell[c]) > width[c])
                width[c] = (int)strlen(row.cell[c]);
    }
    PrintTableLine(HEADINGS, width, "title", out);
    for (int i = 0; i < rows; ++i) {
        CellsOf(source.streams[i], &row);
        const char *cells[COLUMNS];
        for (int c = 0; c < COLUMNS; ++c)
            cells[c] = row.cell[c];
        PrintTableLine(cells, width, source.streams[i].title, out);
    }
    if (source.streamCount > rows)
        fprintf(out, "... and %d streams more\n", source.streamCount - rows);
}
