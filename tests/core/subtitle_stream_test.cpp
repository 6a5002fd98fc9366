// The subtitle reader and the layout of its events against what ffmpeg 5.1
// and mkvmerge 74 wrote for the same small files (their blocks' payloads,
// the CodecPrivate, the mov_text samples and tables), and its refusals.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/containers/subtitle_track.h"
#include "core/readers/subtitle_stream.h"

namespace {

long ReadText(void *context, unsigned long long offset, unsigned char *buffer, long count)
{
    const std::string &text = *static_cast<const std::string *>(context);
    if (offset >= text.size())
        return 0;
    long n = std::min<long>(count, long(text.size() - offset));
    std::memcpy(buffer, text.data() + offset, n);
    return n;
}

struct Read {
    SubtitleStreamInfo info;
    SubtitleTrack track;
    std::vector<SubtitleEvent> events;
};

void Keep(void *context, const SubtitleEvent &e)
{
    Read &read = *static_cast<Read *>(context);
    read.events.push_back(e);
    AddSubtitleEvent(&read.track, e);
}

Read ReadAll(const std::string &text)
{
    Read read;
    read.track = NewSubtitleTrack(SubtitleFormatOf(ReadText, (void *)&text, text.size()));
    read.info = ReadSubtitleStream(ReadText, (void *)&text, text.size(), Keep, &read);
    FinishSubtitleTrack(&read.track, read.info);
    return read;
}

const char SRT[] = "1\n00:00:01,000 --> 00:00:02,500\nHello there\nsecond line\n\n"
                   "2\n00:00:04,000 --> 00:00:06,000\n<i>Italic</i> text\n\n"
                   "3\n00:00:06,000 --> 00:00:07,250\nAdjacent\n\n";

TEST(SubtitleStream, SrtAsTheMuxersStoreIt)
{
    for (bool crlf : {false, true}) {
        std::string text = SRT;
        if (crlf) // the same events: CR LF line ends change no stored byte
            for (size_t at = 0; (at = text.find('\n', at)) != std::string::npos; at += 2)
                text.insert(at, "\r");
        Read r = ReadAll("\xEF\xBB\xBF" + text);
        ASSERT_EQ(r.info.format, SUBTITLES_SRT);
        ASSERT_EQ(r.events.size(), 3u);
        // ffmpeg's blocks: 23, 18 and 8 bytes; mkvmerge's 24 (CR LF), 18, 8.
        const double ffmpeg[] = {23, 18, 8}, mkvmerge[] = {24, 18, 8}, start[] = {1000, 4000, 6000},
                     duration[] = {1500, 2000, 1250};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(r.events[i].matroskaBytes, ffmpeg[i]) << i;
            EXPECT_EQ(r.events[i].mkvmergeBytes, mkvmerge[i]) << i;
            EXPECT_EQ(r.events[i].startMs, start[i]) << i;
            EXPECT_EQ(r.events[i].durationMs, duration[i]) << i;
        }
        // ffmpeg's MP4: samples of 2, 25, 2, 35 (11 bytes of text and a styl
        // box of one run), 10 and 2 bytes; stts 5 entries, 5 chunks, stsc 3.
        EXPECT_EQ(r.track.movSamples, 6);
        EXPECT_EQ(r.track.movBytes, 76);
        EXPECT_EQ(r.track.movSttsEntries, 5);
        EXPECT_EQ(r.track.movChunks, 5);
        EXPECT_EQ(r.track.movStscEntries, 3);
        // Each a BlockGroup: its ID and size (2), the Block's (2) and header
        // (4), BlockDuration (2 and 2 bytes of value).
        EXPECT_EQ(r.track.blockBytes[FORM_FFMPEG], 3 * 12);
        EXPECT_EQ(r.track.durationBytes, 3 * 2);
    }
}

const char ASS_HEADER[] = "[Script Info]\nScriptType: v4.00+\n\n[Events]\n"
                          "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, "
                          "Effect, Text\n";

TEST(SubtitleStream, AssAndSsaAsTheMuxersStoreThem)
{
    Read ass = ReadAll(std::string(ASS_HEADER) +
                       "Dialogue: 0,0:00:01.00,0:00:02.50,Default,,0,0,0,,Hello there\\Nsecond\n"
                       "Dialogue: 1,0:00:04.00,0:00:06.00,Default,,0,0,0,,{\\i1}Italic{\\i0} text\n");
    ASSERT_EQ(ass.info.format, SUBTITLES_ASS);
    ASSERT_EQ(ass.events.size(), 2u);
    // "0,0,Default,,0,0,0,,Hello there\Nsecond", "1,1,Default,,0,0,0,,{\i1}Italic{\i0} text"
    EXPECT_EQ(ass.events[0].matroskaBytes, 39);
    EXPECT_EQ(ass.events[1].matroskaBytes, 41);
    EXPECT_EQ(ass.events[1].mkvmergeBytes, 41);
    EXPECT_EQ(ass.events[0].movTextBytes, 18); // \N as one line feed
    EXPECT_EQ(ass.events[1].movTextBytes, 11);
    EXPECT_EQ(ass.events[1].styleRuns, 1);
    EXPECT_EQ(ass.events[1].durationMs, 2000);
    // The header as ffmpeg keeps it, and mkvmerge: CR LF, an empty line more.
    EXPECT_EQ(ass.info.headerBytes, std::strlen(ASS_HEADER));
    EXPECT_EQ(ass.info.mkvmergeHeaderBytes, std::strlen(ASS_HEADER) + 5 + 2);
    // No Default style: mov_text names the font Serif, as ffmpeg's does.
    EXPECT_EQ(ass.track.movFontBytes, 5);
    Read styled = ReadAll(std::string("[Script Info]\nScriptType: v4.00+\n[V4+ Styles]\n") +
                          "Style: Default,DejaVu Sans,20,&H00FFFFFF\n[Events]\n" +
                          "Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,x\n");
    EXPECT_EQ(styled.track.movFontBytes, 11); // its tx3g of 106 bytes in ffmpeg's file

    Read ssa = ReadAll("[Script Info]\nScriptType: v4.00\n\n[Events]\n"
                       "Dialogue: Marked=0,0:00:01.00,0:00:02.50,Default,,0000,0000,0000,,Hello SSA\n");
    ASSERT_EQ(ssa.info.format, SUBTITLES_SSA);
    // ffmpeg: "0,0,Default,,0000,0000,0000,,Hello SSA"; mkvmerge leaves the Layer empty.
    EXPECT_EQ(ssa.events[0].matroskaBytes, 38);
    EXPECT_EQ(ssa.events[0].mkvmergeBytes, 37);
}

std::string Segment(int ms, int type, int bytes)
{
    unsigned pts = unsigned(ms) * 90;
    std::string s = "PG";
    for (int k = 0; k < 2; ++k)
        for (int shift = 24; shift >= 0; shift -= 8)
            s += char((pts >> shift) & 0xFF);
    s += char(type);
    s += char(bytes >> 8);
    s += char(bytes & 0xFF);
    return s + std::string(bytes, 'x');
}

TEST(SubtitleStream, PgsDisplaySets)
{
    // A picture (composition 19, window 10, palette 12, object 614, end) and
    // the set that clears it (composition 11, window 10, end); then junk.
    std::string sup = Segment(1000, 0x16, 19) + Segment(1000, 0x17, 10) + Segment(1000, 0x14, 12) +
                      Segment(1000, 0x15, 614) + Segment(1000, 0x80, 0) + Segment(2500, 0x16, 11) +
                      Segment(2500, 0x17, 10) + Segment(2500, 0x80, 0) + "junk";
    Read r = ReadAll(sup);
    ASSERT_EQ(r.info.format, SUBTITLES_PGS);
    ASSERT_EQ(r.events.size(), 2u);
    // Each segment as Matroska holds it: its type, size and data.
    EXPECT_EQ(r.events[0].matroskaBytes, 22 + 13 + 15 + 617 + 3);
    EXPECT_EQ(r.events[1].matroskaBytes, 14 + 13 + 3);
    EXPECT_EQ(r.events[0].startMs, 1000);
    EXPECT_EQ(r.events[1].startMs, 2500);
    EXPECT_EQ(r.info.damageCount, 1);
    EXPECT_EQ(r.info.firstDamageAt, sup.size() - 4);
    // A SimpleBlock each: its ID, its size (2 bytes past 126, as ffmpeg
    // wrote them) and the header: 7 and 6 bytes; mkvmerge's zlib adds 11
    // bytes to each payload.
    EXPECT_EQ(r.track.blockBytes[FORM_FFMPEG], 7 + 6);
    EXPECT_EQ(r.track.payloadBytes[FORM_MKVMERGE], r.track.payloadBytes[FORM_FFMPEG] + 2 * 11);
    EXPECT_EQ(r.track.movSamples, 0);
}

// The same text in UTF-16 after its mark, little- or big-endian.
std::string Utf16(const std::string &utf8, bool bigEndian)
{
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (size_t i = 0; i < utf8.size(); ++i) {
        unsigned c = (unsigned char)utf8[i];
        unsigned code = c;
        if (c >= 0xF0) {
            code = (c & 0x07) << 18 | (utf8[i + 1] & 0x3F) << 12 | (utf8[i + 2] & 0x3F) << 6 |
                   (utf8[i + 3] & 0x3F);
            i += 3;
        } else if (c >= 0xE0) {
            code = (c & 0x0F) << 12 | (utf8[i + 1] & 0x3F) << 6 | (utf8[i + 2] & 0x3F);
            i += 2;
        } else if (c >= 0xC0) {
            code = (c & 0x1F) << 6 | (utf8[i + 1] & 0x3F);
            i += 1;
        }
        std::vector<unsigned> units = {code};
        if (code >= 0x10000)
            units = {0xD800 + ((code - 0x10000) >> 10), 0xDC00 + ((code - 0x10000) & 0x3FF)};
        for (unsigned unit : units) {
            char high = (char)(unit >> 8), low = (char)(unit & 0xFF);
            out += bigEndian ? std::string{high, low} : std::string{low, high};
        }
    }
    return out;
}

std::string Replaced(std::string text, const std::string &from, const std::string &to)
{
    for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

// A file as people's are, read as ffmpeg reads it: the events of the same
// file in UTF-8 with line feeds, stored as UTF-8 (two and four bytes of
// text beyond ASCII).
TEST(SubtitleStream, EncodingsAndLineEndsAsFfmpegReadsThem)
{
    const std::string srt = "1\n00:00:01,000 --> 00:00:02,500\nCaf\xC3\xA9 \xF0\x9F\x8E\xAC\n\n" +
                            std::string(SRT + 2);
    const std::string ass = std::string(ASS_HEADER) +
                            "Dialogue: 0,0:00:01.00,0:00:02.50,Default,,0,0,0,,Caf\xC3\xA9\n";
    Read srtPlain = ReadAll(srt), assPlain = ReadAll(ass);
    ASSERT_EQ(srtPlain.events.size(), 4u);
    ASSERT_EQ(assPlain.events.size(), 1u);
    // ffmpeg keeps an ASS file's blank lines before its first in the header,
    // a line feed each.
    const struct {
        const char *name;
        std::string text;
        const Read &plain;
        double moreHeaderBytes;
    } cases[] = {
        {"SRT, UTF-16LE", Utf16(srt, false), srtPlain, 0},
        {"SRT, UTF-16BE, CR LF", Utf16(Replaced(srt, "\n", "\r\n"), true), srtPlain, 0},
        {"ASS, UTF-16LE", Utf16(ass, false), assPlain, 0},
        {"ASS, UTF-16BE", Utf16(ass, true), assPlain, 0},
        {"SRT, CR", Replaced(srt, "\n", "\r"), srtPlain, 0},
        {"ASS, CR", Replaced(ass, "\n", "\r"), assPlain, 0},
        {"SRT, 5000 blank lines first", "\xEF\xBB\xBF" + std::string(5000, '\n') + srt, srtPlain, 0},
        {"ASS, 5000 blank lines of CR LF first", Replaced(std::string(5000, '\n'), "\n", "\r\n") + ass,
         assPlain, 5000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Read r = ReadAll(c.text);
        EXPECT_EQ(r.info.format, c.plain.info.format);
        ASSERT_EQ(r.events.size(), c.plain.events.size());
        for (size_t i = 0; i < r.events.size(); ++i) {
            EXPECT_EQ(r.events[i].startMs, c.plain.events[i].startMs) << i;
            EXPECT_EQ(r.events[i].durationMs, c.plain.events[i].durationMs) << i;
            EXPECT_EQ(r.events[i].matroskaBytes, c.plain.events[i].matroskaBytes) << i;
            EXPECT_EQ(r.events[i].movTextBytes, c.plain.events[i].movTextBytes) << i;
        }
        EXPECT_EQ(r.info.headerBytes, c.plain.info.headerBytes + c.moreHeaderBytes);
    }
    // "Café 🎬": 5 + 1 + 4 bytes, ffmpeg's block of the first event.
    EXPECT_EQ(srtPlain.events[0].matroskaBytes, 10);
}

// The hours carry a sign, as ffmpeg's SRT and ASS readers take them: it is
// theirs alone (-0 hours are 0).
TEST(SubtitleStream, SignedHours)
{
    Read r = ReadAll("1\n-1:59:59,500 --> 00:00:02,000\na\n\n2\n-00:00:03,000 --> 00:00:04,000\nb\n\n");
    ASSERT_EQ(r.events.size(), 2u);
    EXPECT_EQ(r.events[0].startMs, -500);
    EXPECT_EQ(r.events[0].durationMs, 2500);
    EXPECT_EQ(r.events[1].startMs, 3000);
}

TEST(SubtitleStream, Refusals)
{
    const struct {
        std::string text;
        int refusal;
    } cases[] = {
        {"", SUBTITLE_NOT_SUBTITLES},
        {"hello\nworld\n", SUBTITLE_NOT_SUBTITLES},
        {"1\n00:00:01,000 -> 00:00:02,000\nx\n", SUBTITLE_NOT_SUBTITLES},
        // UTF-16 without its mark, which ffmpeg does not read either.
        {Utf16("1\n00:00:01,000 --> 00:00:02,000\nx\n", false).substr(2), SUBTITLE_NOT_SUBTITLES},
        {std::string(ASS_HEADER), SUBTITLE_NO_EVENT},
        {"1\n00:00:01,000 --> 00:00:02,000\n" + std::string(9000, 'x') + "\n", SUBTITLE_TOO_LONG},
    };
    for (const auto &c : cases) {
        Read r = ReadAll(c.text);
        EXPECT_EQ(r.info.refusal, c.refusal) << c.text.substr(0, 40);
        EXPECT_EQ(r.info.format, -1);
    }
    // A block without its time is passed over, counted; the next one is read.
    Read r = ReadAll("1\n00:00:01,000 --> 00:00:02,000\na\n\n2\nno time\nb\n\n"
                     "3\n00:00:05,000 --> 00:00:06,000\nc\n");
    EXPECT_EQ(r.info.events, 2);
    EXPECT_EQ(r.info.damageCount, 1);
}
} // namespace
