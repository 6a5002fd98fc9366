#include "core/readers/subtitle_stream.h"

#include <string.h>

const char *const SUBTITLE_FORMAT_NAMES[] = {"srt", "ass", "ssa", "pgs"};
static_assert(sizeof SUBTITLE_FORMAT_NAMES / sizeof SUBTITLE_FORMAT_NAMES[0] == SUBTITLE_FORMATS,
              "a name per format");

// How the text is encoded: UTF-8 (or bytes, for PGS), or UTF-16 after its
// byte-order mark, as ffmpeg reads subtitles (UTF-16 without one it does not
// read). The muxers store the text as UTF-8.
enum TextEncoding { TEXT_UTF8, TEXT_UTF16LE, TEXT_UTF16BE };

// The file read in order, a buffer at a time, as UTF-8.
struct Source {
    ReadBytes read;
    void *context;
    unsigned long long size;
    unsigned long long bufferStart;
    long filled, next;
    bool failed;
    unsigned long long failedAt;
    int encoding;               // TextEncoding
    unsigned char utf8[4];      // a UTF-16 character's UTF-8 bytes not yet taken
    int utf8Count, utf8Next;
    long heldUnit;              // a UTF-16 unit read after an unpaired surrogate; -1 none
    int heldByte;               // a byte read after a CR, given back; -1 none
    unsigned char buffer[8192];
};

static const unsigned char UTF16LE_MARK[] = {0xFF, 0xFE};
static const unsigned char UTF16BE_MARK[] = {0xFE, 0xFF};

static void StartSource(Source *s, ReadBytes read, void *context, unsigned long long size)
{
    s->read = read;
    s->context = context;
    s->size = size;
    s->bufferStart = 0;
    s->filled = s->next = 0;
    s->failed = false;
    s->failedAt = 0;
    s->utf8Count = s->utf8Next = 0;
    s->heldUnit = -1;
    s->heldByte = -1;
    s->encoding = TEXT_UTF8;
    unsigned char mark[2];
    if (size >= 2 && read(context, 0, mark, 2) == 2) {
        bool le = memcmp(mark, UTF16LE_MARK, 2) == 0, be = memcmp(mark, UTF16BE_MARK, 2) == 0;
        s->encoding = le ? TEXT_UTF16LE : be ? TEXT_UTF16BE : TEXT_UTF8;
        if (le || be)
            s->bufferStart = 2; // the mark is no text
    }
}

static unsigned long long Offset(const Source *s) { return s->bufferStart + s->next; }

// The file's next byte, or -1 at the end (or where the reader failed).
static int NextFileByte(Source *s)
{
    if (s->next >= s->filled) {
        unsigned long long at = s->bufferStart + s->filled;
        if (s->failed || at >= s->size)
            return -1;
        long want = (long)sizeof s->buffer;
        if (s->size - at < (unsigned long long)want)
            want = (long)(s->size - at);
        long got = s->read(s->context, at, s->buffer, want);
        s->bufferStart = at;
        s->next = 0;
        s->filled = got > 0 ? got : 0;
        if (got < 0) {
            s->failed = true;
            s->failedAt = at;
        }
        if (got <= 0) {
            s->size = at; // shorter than it was: the file ends here
            return -1;
        }
    }
    return s->buffer[s->next++];
}

// The next UTF-16 unit, or -1 at the end (an odd byte at the end is none).
static long NextUnit(Source *s)
{
    if (s->heldUnit >= 0) {
        long unit = s->heldUnit;
        s->heldUnit = -1;
        return unit;
    }
    int first = NextFileByte(s), second = first < 0 ? -1 : NextFileByte(s);
    if (second < 0)
        return -1;
    return s->encoding == TEXT_UTF16LE ? first | second << 8 : first << 8 | second;
}

static const long SURROGATE_FIRST = 0xD800, LOW_SURROGATE_FIRST = 0xDC00, SURROGATE_END = 0xE000;
static const long REPLACEMENT_CHARACTER = 0xFFFD;

// The next UTF-16 character's UTF-8 bytes into s->utf8; false at the end.
static bool DecodeUtf16(Source *s)
{
    long unit = NextUnit(s);
    if (unit < 0)
        return false;
    long code = unit;
    if (unit >= SURROGATE_FIRST && unit < SURROGATE_END) {
        long low = unit < LOW_SURROGATE_FIRST ? NextUnit(s) : -1;
        if (low >= LOW_SURROGATE_FIRST && low < SURROGATE_END) {
            code = 0x10000 + ((unit - SURROGATE_FIRST) << 10) + (low - LOW_SURROGATE_FIRST);
        } else {
            code = REPLACEMENT_CHARACTER;
            s->heldUnit = low;
        }
    }
    int n = 0;
    if (code < 0x80) {
        s->utf8[n++] = (unsigned char)code;
    } else if (code < 0x800) {
        s->utf8[n++] = (unsigned char)(0xC0 | code >> 6);
        s->utf8[n++] = (unsigned char)(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        s->utf8[n++] = (unsigned char)(0xE0 | code >> 12);
        s->utf8[n++] = (unsigned char)(0x80 | (code >> 6 & 0x3F));
        s->utf8[n++] = (unsigned char)(0x80 | (code & 0x3F));
    } else {
        s->utf8[n++] = (unsigned char)(0xF0 | code >> 18);
        s->utf8[n++] = (unsigned char)(0x80 | (code >> 12 & 0x3F));
        s->utf8[n++] = (unsigned char)(0x80 | (code >> 6 & 0x3F));
        s->utf8[n++] = (unsigned char)(0x80 | (code & 0x3F));
    }
    s->utf8Count = n;
    s->utf8Next = 0;
    return true;
}

// The text's next UTF-8 byte, or -1 at the end.
static int NextByte(Source *s)
{
    if (s->heldByte >= 0) {
        int c = s->heldByte;
        s->heldByte = -1;
        return c;
    }
    if (s->encoding == TEXT_UTF8)
        return NextFileByte(s);
    if (s->utf8Next >= s->utf8Count && !DecodeUtf16(s))
        return -1;
    return s->utf8[s->utf8Next++];
}

// A text line without its line end (LF, CR LF or CR).
struct Line {
    char text[8192];
    int length;
    unsigned long long at;
    bool tooLong;
    bool ended; // no line: the file ended
};

static void ReadLine(Source *s, Line *line)
{
    line->length = 0;
    line->tooLong = false;
    line->at = Offset(s);
    int c = NextByte(s);
    line->ended = c < 0;
    for (; c >= 0 && c != '\n' && c != '\r'; c = NextByte(s)) {
        if (line->length < (int)sizeof line->text - 1)
            line->text[line->length++] = (char)c;
        else
            line->tooLong = true;
    }
    if (c == '\r') {
        int after = NextByte(s);
        if (after != '\n')
            s->heldByte = after;
    }
    line->text[line->length] = '\0';
    // A byte-order mark before the first line is no text.
    if (line->at == 0 && strncmp(line->text, "\xEF\xBB\xBF", 3) == 0) {
        memmove(line->text, line->text + 3, line->length - 2);
        line->length -= 3;
    }
}

static void SetRefusal(SubtitleStreamInfo *info, int refusal, unsigned long long at)
{
    if (info->refusal == SUBTITLE_TAKEN) {
        info->refusal = refusal;
        info->at = at;
        info->format = -1;
    }
}

// The next line; false, the refusal set, when it is too long to keep.
static bool NextLine(Source *s, Line *line, SubtitleStreamInfo *info)
{
    ReadLine(s, line);
    if (line->tooLong)
        SetRefusal(info, SUBTITLE_TOO_LONG, line->at);
    return !line->tooLong;
}

static bool Blank(const Line &line)
{
    for (int i = 0; i < line.length; ++i)
        if (line.text[i] != ' ' && line.text[i] != '\t')
            return false;
    return true;
}

static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A number's digits, at most this many: no time is longer.
static const int TIME_DIGITS_MAX = 9;

// Digits at *p into *value; false when there are none or too many.
static bool ReadDigits(const char **p, double *value)
{
    if (!IsDigit(**p))
        return false;
    *value = 0;
    for (int digits = 0; IsDigit(**p); ++digits) {
        if (digits == TIME_DIGITS_MAX)
            return false;
        *value = *value * 10 + (*(*p)++ - '0');
    }
    return true;
}

// H:MM:SS and a fraction after a comma (SRT) or a point (ASS), in ms: its
// first three digits, as the demuxers read them. The hours may have a sign,
// which is theirs alone ("-1:59:59,500" is -0.5 s, "-0:00:01,000" 1 s).
static bool ReadTime(const char **p, double *ms)
{
    double h, m, s, fraction = 0;
    double sign = **p == '-' ? -1 : 1;
    if (**p == '-' || **p == '+')
        ++*p;
    if (!ReadDigits(p, &h) || *(*p)++ != ':' || !ReadDigits(p, &m) || *(*p)++ != ':' ||
        !ReadDigits(p, &s))
        return false;
    h *= sign;
    if (**p == ',' || **p == '.') {
        ++*p;
        if (!IsDigit(**p))
            return false;
        for (double scale = 100; IsDigit(**p); ++*p, scale /= 10)
            if (scale >= 1)
                fraction += (**p - '0') * scale;
    }
    *ms = ((h * 60 + m) * 60 + s) * 1000 + fraction;
    return true;
}

// "START --> END" of an SRT block.
static bool ReadSrtTiming(const char *text, double *start, double *end)
{
    const char *p = text;
    while (*p == ' ')
        ++p;
    if (!ReadTime(&p, start))
        return false;
    while (*p == ' ')
        ++p;
    if (strncmp(p, "-->", 3) != 0)
        return false;
    p += 3;
    while (*p == ' ')
        ++p;
    return ReadTime(&p, end);
}

// The text as mov_text holds it: tags in angle brackets (SRT) or braces (ASS
// override blocks) left out, \N and \n a line feed, \h a no-break space; a
// style run for each opening of bold, italic, underline or a font.
struct MovText {
    double bytes, styleRuns;
};

static void AddMovText(MovText *m, const char *text, int length)
{
    for (int i = 0; i < length; ++i) {
        char c = text[i];
        if (c == '<' || c == '{') {
            const char close = c == '<' ? '>' : '}';
            int end = i + 1;
            while (end < length && text[end] != close)
                ++end;
            if (end >= length) {
                m->bytes += length - i; // no tag: kept as text
                return;
            }
            const char *tag = text + i + 1;
            int tagLength = end - i - 1;
            if (c == '<') {
                bool opens = tagLength >= 1 && strchr("biuBIU", tag[0]) &&
                             (tagLength == 1 || tag[1] == ' ');
                m->styleRuns += opens || (tagLength >= 4 && strncmp(tag, "font", 4) == 0);
            } else {
                for (int k = 0; k + 2 < tagLength; ++k)
                    m->styleRuns += tag[k] == '\\' && strchr("biu", tag[k + 1]) && tag[k + 2] == '1';
            }
            i = end;
        } else if (c == '\\' && i + 1 < length && (text[i + 1] == 'N' || text[i + 1] == 'n')) {
            m->bytes += 1;
            ++i;
        } else if (c == '\\' && i + 1 < length && text[i + 1] == 'h') {
            m->bytes += 2;
            ++i;
        } else {
            m->bytes += 1;
        }
    }
}


static void AddDamage(SubtitleStreamInfo *info, unsigned long long at)
{
    if (info->damageCount == 0)
        info->firstDamageAt = at;
    info->damageCount += 1;
}

static void Emit(SubtitleStreamInfo *info, SubtitleSink sink, void *context,
                 const SubtitleEvent &event)
{
    info->events += 1;
    if (sink)
        sink(context, event);
}

// SRT: blocks apart by blank lines, each an optional number, the timing
// line and the text lines.
static void ReadSrt(Source *s, SubtitleStreamInfo *info, SubtitleSink sink, void *context)
{
    Line line;
    SubtitleEvent event = {};
    MovText mov = {};
    bool inText = false;
    int lines = 0;
    for (;;) {
        if (!NextLine(s, &line, info))
            return;
        bool blank = line.ended || Blank(line);
        if (inText && blank) {
            event.movTextBytes = mov.bytes;
            event.styleRuns = mov.styleRuns;
            Emit(info, sink, context, event);
            inText = false;
        } else if (inText) {
            double join = lines > 0 ? 1 : 0;
            event.matroskaBytes += join + line.length;
            event.mkvmergeBytes += 2 * join + line.length;
            mov.bytes += join;
            AddMovText(&mov, line.text, line.length);
            lines += 1;
        } else if (!blank) {
            double start, end;
            const char *timing = line.text;
            bool numbered = true;
            for (const char *p = line.text; *p; ++p)
                numbered = numbered && (IsDigit(*p) || *p == ' ');
            if (numbered) {
                ReadLine(s, &line);
                timing = line.text;
            }
            if (!ReadSrtTiming(timing, &start, &end)) {
                // No event: what follows up to the next blank line is passed over.
                AddDamage(info, line.at);
                while (!line.ended && !Blank(line))
                    ReadLine(s, &line);
            } else {
                event = {};
                mov = {};
                event.startMs = start;
                event.durationMs = end > start ? end - start : 0;
                inText = true;
                lines = 0;
            }
        }
        if (line.ended)
            return;
    }
}

// The comma-separated field after `fields` commas.
static const char *AfterFields(const char *text, int fields)
{
    for (; fields > 0 && text; --fields) {
        text = strchr(text, ',');
        if (text)
            ++text;
    }
    return text;
}

static double Digits(double x)
{
    double digits = 1;
    for (; x >= 10; x /= 10)
        digits += 1;
    return digits;
}

// ASS and SSA: every Dialogue line an event, every other line the header.
static void ReadAss(Source *s, SubtitleStreamInfo *info, SubtitleSink sink, void *context)
{
    Line line;
    double readOrder = 0;
    for (;;) {
        if (!NextLine(s, &line, info) || line.ended)
            return;
        if (strncmp(line.text, "Dialogue:", 9) != 0) {
            info->headerBytes += line.length + 1;
            info->mkvmergeHeaderBytes += line.length + 2;
            const char *font = strncmp(line.text, "Style: Default,", 15) == 0 ? line.text + 15 : 0;
            if (font)
                info->defaultFontBytes = (double)strcspn(font, ",");
            continue;
        }
        // Layer (SSA: Marked=N), Start, End, then the fields Matroska keeps.
        const char *p = line.text + 9;
        while (*p == ' ')
            ++p;
        const char *layerEnd = strchr(p, ',');
        const char *rest = AfterFields(p, 3);
        double start, end;
        const char *startText = layerEnd ? layerEnd + 1 : 0;
        const char *endText = AfterFields(p, 2);
        if (!rest || !ReadTime(&startText, &start) || !ReadTime(&endText, &end)) {
            AddDamage(info, line.at);
            continue;
        }
        // ffmpeg writes the layer as a number (Marked=0 is 0), mkvmerge an
        // SSA event's as nothing.
        const char *layer = p;
        if (strncmp(layer, "Marked=", 7) == 0)
            layer += 7;
        double layerValue = 0;
        ReadDigits(&layer, &layerValue);
        double restBytes = (double)(line.length - (rest - line.text));
        SubtitleEvent event = {};
        event.startMs = start;
        event.durationMs = end > start ? end - start : 0;
        event.matroskaBytes = Digits(readOrder) + 1 + Digits(layerValue) + 1 + restBytes;
        event.mkvmergeBytes = info->format == SUBTITLES_SSA
                                  ? Digits(readOrder) + 2 + restBytes
                                  : event.matroskaBytes;
        MovText mov = {};
        const char *text = AfterFields(rest, 6);
        if (text)
            AddMovText(&mov, text, (int)(line.length - (text - line.text)));
        event.movTextBytes = mov.bytes;
        event.styleRuns = mov.styleRuns;
        readOrder += 1;
        Emit(info, sink, context, event);
    }
}

// PGS: segments of "PG", a presentation and a decoding time stamp (90 kHz),
// a type and a 16-bit size; a display set ends with the end segment.
static const int PGS_HEADER_BYTES = 13;
static const int PGS_STORED_HEADER_BYTES = 3; // type and size stay
static const int PGS_END_SEGMENT = 0x80;
static const double PGS_TICKS_PER_MS = 90;

static bool PgsType(int type) { return (type >= 0x14 && type <= 0x18) || type == PGS_END_SEGMENT; }

static void ReadPgs(Source *s, SubtitleStreamInfo *info, SubtitleSink sink, void *context)
{
    SubtitleEvent event = {};
    bool open = false;
    unsigned char header[PGS_HEADER_BYTES];
    for (;;) {
        unsigned long long at = Offset(s);
        int got = 0, c = 0;
        while (got < PGS_HEADER_BYTES && (c = NextByte(s)) >= 0)
            header[got++] = (unsigned char)c;
        if (got == 0)
            break;
        if (got < PGS_HEADER_BYTES || header[0] != 'P' || header[1] != 'G' ||
            !PgsType(header[10])) {
            // Not a segment: the search goes on at the next "PG".
            AddDamage(info, at);
            int last = 0;
            while ((c = NextByte(s)) >= 0 && !(last == 'P' && c == 'G'))
                last = c;
            if (c < 0)
                break;
            header[0] = 'P';
            header[1] = 'G';
            got = 2;
            while (got < PGS_HEADER_BYTES && (c = NextByte(s)) >= 0)
                header[got++] = (unsigned char)c;
            if (got < PGS_HEADER_BYTES || !PgsType(header[10]))
                continue;
        }
        double size = header[11] * 256.0 + header[12];
        long skipped = 0;
        while (skipped < size && NextByte(s) >= 0)
            ++skipped;
        if (skipped < size) {
            AddDamage(info, at); // cut off by the end of the file
            break;
        }
        if (!open) {
            event = {};
            event.startMs = ((double)header[2] * 16777216.0 + header[3] * 65536.0 +
                             header[4] * 256.0 + header[5]) / PGS_TICKS_PER_MS;
            open = true;
        }
        event.matroskaBytes += PGS_STORED_HEADER_BYTES + size;
        event.segments += 1;
        if (header[10] == PGS_END_SEGMENT) {
            event.mkvmergeBytes = event.matroskaBytes;
            Emit(info, sink, context, event);
            open = false;
        }
    }
    if (open) {
        event.mkvmergeBytes = event.matroskaBytes;
        Emit(info, sink, context, event);
    }
}

// The format by the first line, or -1.
// Whether the text holds "v4.00+" in either case of its v: a loop of its
// own, lighter in the page's module than the C library's search.
static bool NamesV4Plus(const char *text)
{
    for (; *text; ++text)
        if ((*text == 'v' || *text == 'V') && strncmp(text + 1, "4.00+", 5) == 0)
            return true;
    return false;
}

static int FormatOf(Source *s)
{
    Line line;
    do
        ReadLine(s, &line);
    while (!line.ended && Blank(line));
    if (line.at == 0 && line.length >= 2 && line.text[0] == 'P' && line.text[1] == 'G')
        return SUBTITLES_PGS;
    if (strncmp(line.text, "[Script Info]", 13) == 0) {
        for (int i = 0; i < 64 && !line.ended; ++i) {
            ReadLine(s, &line);
            if (strncmp(line.text, "ScriptType:", 11) == 0)
                return NamesV4Plus(line.text) ? SUBTITLES_ASS : SUBTITLES_SSA;
            if (strncmp(line.text, "[V4+ Styles]", 12) == 0)
                return SUBTITLES_ASS;
            if (strncmp(line.text, "[V4 Styles]", 11) == 0)
                return SUBTITLES_SSA;
        }
        return SUBTITLES_ASS;
    }
    double start, end;
    bool numbered = line.length > 0;
    for (const char *p = line.text; *p; ++p)
        numbered = numbered && (IsDigit(*p) || *p == ' ');
    if (numbered)
        ReadLine(s, &line);
    return ReadSrtTiming(line.text, &start, &end) ? SUBTITLES_SRT : -1;
}

int SubtitleFormatOf(ReadBytes read, void *context, unsigned long long fileBytes)
{
    Source s;
    StartSource(&s, read, context, fileBytes);
    return FormatOf(&s);
}

SubtitleStreamInfo ReadSubtitleStream(ReadBytes read, void *context, unsigned long long fileBytes,
                                      SubtitleSink sink, void *sinkContext)
{
    SubtitleStreamInfo info = {};
    Source s;
    StartSource(&s, read, context, fileBytes);
    info.format = FormatOf(&s);
    if (info.format < 0) {
        info.refusal = SUBTITLE_NOT_SUBTITLES;
        info.format = -1;
        if (s.failed) {
            info.refusal = SUBTITLE_READ_FAILED;
            info.at = s.failedAt;
        }
        return info;
    }
    StartSource(&s, read, context, fileBytes);
    if (info.format == SUBTITLES_PGS)
        ReadPgs(&s, &info, sink, sinkContext);
    else if (info.format == SUBTITLES_SRT)
        ReadSrt(&s, &info, sink, sinkContext);
    else
        ReadAss(&s, &info, sink, sinkContext);
    // mkvmerge ends the header with an empty line.
    if (info.format == SUBTITLES_ASS || info.format == SUBTITLES_SSA)
        info.mkvmergeHeaderBytes += 2;
    if (s.failed)
        SetRefusal(&info, SUBTITLE_READ_FAILED, s.failedAt);
    else if (info.refusal == SUBTITLE_TAKEN && info.events == 0)
        SetRefusal(&info, SUBTITLE_NO_EVENT, 0);
    return info;
}
