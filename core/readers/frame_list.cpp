/*
 * Turns a text listing of frames into sorted presentation times in the caller's array. A "#tb 0:"
 * line sets the tick as a fraction, which scales the pts of the "0," rows after it; other lines
 * are passed over. FrameListRoom gives the capacity that is enough.
 */
#include "core/readers/frame_list.h"

#include <string.h>

#include "core/field_text.h"
#include "core/frame_timing.h"

long FrameListRoom(const char *text, long length)
{
    // A line yields at most one time, and the last may lack its newline, hence the start at one.
    long lines = 1;
    for (const char *c = text; (c = (const char *)memchr(c, '\n', (size_t)(text + length - c))) != 0;
         ++c)
        ++lines;
    return lines;
}

// The whole number after the comma at or after p, with end after it; false
// where there is none before the line's end.
static bool NextField(const char *p, const char *lineEnd, long long *value, const char **end)
{
    const char *comma = (const char *)memchr(p, ',', (size_t)(lineEnd - p));
    if (!comma)
        return false;
    *value = ReadWholeNumber(comma + 1, end);
    // An end past lineEnd means the number came from a later line.
    return *end != comma + 1 && *end <= lineEnd;
}

FrameList ReadFrameList(const char *text, long length, double *times, long capacity)
{
    FrameList list = {0, 0};
    long long tickNum = 0, tickDen = 0;
    long count = 0;
    for (const char *line = text; line < text + length;) {
        const char *end = (const char *)memchr(line, '\n', (size_t)(text + length - line));
        if (!end)
            end = text + length;
        const char *after;
        if (strncmp(line, "#tb 0:", 6) == 0) {
            tickNum = ReadWholeNumber(line + 6, &after);
            if (*after == '/')
                tickDen = ReadWholeNumber(after + 1, &after);
        } else if (line[0] == '0' && line + 1 < end && line[1] == ',') {
            long long dts, pts;
            // Any failure here refuses the whole list with zero frames, though times may already
            // be partly filled.
            if (!NextField(line, end, &dts, &after) || !NextField(after, end, &pts, &after) ||
                count == capacity || tickNum <= 0 || tickDen <= 0)
                return list;
            // With a tick of 1/25, pts 50 gives 50 * 1 / 25 = 2.
            times[count++] = (double)pts * (double)tickNum / (double)tickDen;
        }
        line = end + 1;
    }
    SortTimes(times, count);
    list.frames = count;
    list.tick = count ? (double)tickNum / (double)tickDen : 0;
    return list;
}
