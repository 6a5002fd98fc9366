#include "core/readers/first_pass_log.h"

#include <string.h>

// A line of the text, without its line break (and a CR before it).
struct Line {
    const char *start, *end;
};

// Past the longest count either encoder writes, and exact in a double.
const int MAX_DIGITS = 15;

static Line LineAt(const char *text, long length, long at)
{
    const char *end = (const char *)memchr(text + at, '\n', (size_t)(length - at));
    Line line = {text + at, end ? end : text + length};
    if (line.end > line.start && line.end[-1] == '\r')
        --line.end;
    return line;
}

// Where the line after the one at `at` starts: length when there is none.
static long NextLine(const char *text, long length, long at)
{
    const char *end = (const char *)memchr(text + at, '\n', (size_t)(length - at));
    return end ? (long)(end - text) + 1 : length;
}

static bool BlankFrom(const char *text, long length, long at)
{
    for (long i = at; i < length; ++i)
        if (!strchr(" \t\r\n", text[i]) || !text[i])
            return false;
    return true;
}

static bool Blank(const Line &line)
{
    for (const char *c = line.start; c < line.end; ++c)
        if (*c != ' ' && *c != '\t')
            return false;
    return true;
}

// The word that starts with name and then separator (':' in a frame line, '='
// in the options line), as a word of its own; the text after the separator,
// or 0.
static const char *Field(const Line &line, const char *name, char separator)
{
    size_t n = strlen(name);
    for (const char *c = line.start; c + n < line.end; ++c) {
        bool wordStart = c == line.start || c[-1] == ' ';
        if (wordStart && c[n] == separator && memcmp(c, name, n) == 0)
            return c + n + 1;
    }
    return 0;
}

// Whether the line holds this word alone (an option without a value).
static bool HasWord(const Line &line, const char *word)
{
    size_t n = strlen(word);
    for (const char *c = line.start; c + n <= line.end; ++c) {
        bool wordStart = c == line.start || c[-1] == ' ';
        bool wordEnd = c + n == line.end || c[n] == ' ';
        if (wordStart && wordEnd && memcmp(c, word, n) == 0)
            return true;
    }
    return false;
}

// The decimal digits at value, up to the end of its word: false when there
// are none or anything else.
static bool Count(const char *value, const Line &line, double *out)
{
    if (!value)
        return false;
    double n = 0;
    int digits = 0;
    const char *c = value;
    for (; c < line.end && *c >= '0' && *c <= '9'; ++c, ++digits)
        n = n * 10 + (*c - '0');
    if (digits == 0 || digits > MAX_DIGITS || (c < line.end && *c != ' ' && *c != ';'))
        return false;
    *out = n;
    return true;
}

// What the options line says of the frames' order and keyframes, and of
// the time they take: seconds a frame (libx265) or a duration's unit (libx264).
struct Options {
    int encoder;
    double bframes, keyintMin;
    bool pyramid, openGop;
    double frameSeconds, tickSeconds;
};

// "name=N/D" as N/D, else 0 (a rate the line leaves out or gives otherwise
// says nothing of the frames' order, so it refuses no log).
static double Ratio(const Line &line, const char *name)
{
    const char *value = Field(line, name, '=');
    const char *slash = value ? (const char *)memchr(value, '/', line.end - value) : 0;
    double num = 0, den = 0;
    if (slash && Count(value, {value, slash}, &num) && Count(slash + 1, line, &den) && num > 0 &&
        den > 0)
        return num / den;
    return 0;
}

// An option's count, or fallback when the line leaves it out; false when
// it is there and no count.
static bool OptionalCount(const Line &line, const char *name, double fallback, double *out)
{
    const char *value = Field(line, name, '=');
    *out = fallback;
    return !value || Count(value, line, out);
}

// x264 writes "bframes=3 b_pyramid=2 ... open_gop=0 keyint=250 keyint_min=25"
// (without B-frames neither b_pyramid nor open_gop), x265 "bframes=4
// b-pyramid open-gop min-keyint=25" (or no-b-pyramid, no-open-gop).
static bool ReadOptions(const Line &line, Options *options)
{
    static const char PREFIX[] = "#options:";
    if (line.end - line.start < (long)sizeof PREFIX - 1 ||
        memcmp(line.start, PREFIX, sizeof PREFIX - 1) != 0)
        return false;
    if (Field(line, "input-res", '=')) {
        options->encoder = FIRST_PASS_X265;
        double fps = Ratio(line, "fps");
        options->frameSeconds = fps > 0 ? 1 / fps : 0;
        options->pyramid = HasWord(line, "b-pyramid");
        options->openGop = HasWord(line, "open-gop");
        return Count(Field(line, "bframes", '='), line, &options->bframes) &&
               OptionalCount(line, "min-keyint", 0, &options->keyintMin);
    }
    options->encoder = FIRST_PASS_X264;
    // x264 counts durations in fields, two a frame.
    options->tickSeconds = Ratio(line, "timebase") / 2;
    double pyramid = 0, openGop = 0;
    bool read = Count(Field(line, "bframes", '='), line, &options->bframes) &&
                OptionalCount(line, "b_pyramid", 0, &pyramid) &&
                OptionalCount(line, "open_gop", 0, &openGop) &&
                OptionalCount(line, "keyint_min", 0, &options->keyintMin);
    options->pyramid = pyramid > 0;
    options->openGop = openGop > 0;
    return read;
}

static FirstPass Refused(FirstPass log, int refusal, long line)
{
    log.refusal = refusal;
    log.line = line;
    return log;
}

long FirstPassRoom(const char *text, long length)
{
    long lines = 1;
    for (long i = 0; i < length; ++i)
        lines += text[i] == '\n';
    return lines;
}

FirstPass ReadFirstPass(const char *text, long length, FirstPassFrame *room, long capacity)
{
    FirstPass log = {};
    log.frame = room;
    if (length <= 0)
        return Refused(log, FIRST_PASS_EMPTY, 1);
    Options options = {};
    Line first = LineAt(text, length, 0);
    if (!ReadOptions(first, &options))
        return Refused(log, FIRST_PASS_OTHER_KIND, 1);
    log.encoder = options.encoder;
    log.delayFrames = options.bframes > 0 ? (options.pyramid ? 2 : 1) : 0;

    long count = 0, lineNumber = 1;
    double lastKey = 0, lastOffset = 0, ticks = 0;
    bool timed = options.tickSeconds > 0;
    for (long at = NextLine(text, length, 0); at < length; at = NextLine(text, length, at)) {
        Line line = LineAt(text, length, at);
        ++lineNumber;
        if (Blank(line)) {
            // Blank lines may end the log, nowhere else.
            if (BlankFrom(text, length, at))
                break;
            return Refused(log, FIRST_PASS_MALFORMED, lineNumber);
        }
        if (count >= capacity)
            return Refused(log, FIRST_PASS_TOO_MANY, lineNumber);
        FirstPassFrame &f = room[count];
        double out = 0, parts[3] = {};
        const char *type = Field(line, "type", ':');
        bool read = Count(Field(line, "in", ':'), line, &f.display) &&
                    Count(Field(line, "out", ':'), line, &out) && type && type < line.end &&
                    *type && strchr("IiPBb", *type) && (type + 1 == line.end || type[1] == ' ') &&
                    Count(Field(line, "tex", ':'), line, &parts[0]) &&
                    Count(Field(line, "mv", ':'), line, &parts[1]) &&
                    Count(Field(line, "misc", ':'), line, &parts[2]);
        if (!read)
            return Refused(log, FIRST_PASS_MALFORMED, lineNumber);
        if (out != (double)count)
            return Refused(log, FIRST_PASS_OUT_OF_ORDER, lineNumber);
        f.type = *type;
        f.bits = parts[0] + parts[1] + parts[2];
        f.shown = false;
        // An I frame that is no IDR starts a GOP that may refer back (open
        // GOP); both encoders then mark it a keyframe once it is keyint_min
        // frames or more past the last one, as ffmpeg's files show.
        f.keyframe = f.type == 'I' ||
                     (f.type == 'i' && options.openGop && f.display - lastKey >= options.keyintMin);
        if (f.keyframe) {
            lastKey = f.display;
            log.keyframes += 1;
        }
        double offset = f.display - out;
        if (count == 0 || offset != lastOffset)
            log.offsetRuns += 1;
        lastOffset = offset;
        log.bits += f.bits;
        double duration = 0;
        timed = timed && Count(Field(line, "dur", ':'), line, &duration);
        ticks += duration;
        ++count;
    }
    if (count == 0)
        return Refused(log, FIRST_PASS_NO_FRAME, lineNumber);
    // The display numbers are each coded place's once; frame i is on line i + 2.
    for (long i = 0; i < count; ++i) {
        double d = room[i].display;
        if (d >= (double)count || room[(long)d].shown)
            return Refused(log, FIRST_PASS_DISPLAY_NUMBER, i + 2);
        room[(long)d].shown = true;
    }
    log.frames = (double)count;
    log.seconds = timed ? ticks * options.tickSeconds : log.frames * options.frameSeconds;
    return log;
}
