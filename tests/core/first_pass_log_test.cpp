// The first pass's log against hand-worked logs of both encoders: the frames,
// keyframes, decoding delay and ctts runs they give, every refusal with its
// line, and the MP4 and Matroska models that take them.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/containers/container_registry.h"
#include "core/containers/stream_plan.h"
#include "core/readers/first_pass_log.h"

namespace {

const char X264_OPTIONS[] = "#options: 320x180 fps=25/1 timebase=1/25 bitdepth=8 bframes=3 "
                            "b_pyramid=2 b_adapt=1 open_gop=0 keyint=250 keyint_min=25 rc=abr\n";

std::string X264Frame(int in, int out, char type, int tex)
{
    return "in:" + std::to_string(in) + " out:" + std::to_string(out) + " type:" + type +
           " dur:2 cpbdur:2 q:30.04 aq:29.97 tex:" + std::to_string(tex) +
           " mv:100 misc:20 imb:114 pmb:76 smb:50 d:- ref:0 ;\n";
}

struct Read {
    std::vector<FirstPassFrame> room;
    FirstPass log;
    explicit Read(const std::string &text)
        : room(FirstPassRoom(text.data(), long(text.size()))),
          log(ReadFirstPass(text.data(), long(text.size()), room.data(), long(room.size())))
    {
    }
};

// Coded order I0 P4 B2 b1 b3 P7 B5 b6: composition offsets (display number
// less coded place) 0 3 0 -2 -1 2 -1 -1, seven runs.
std::string PyramidLog()
{
    const struct {
        int in;
        char type;
    } frames[] = {{0, 'I'}, {4, 'P'}, {2, 'B'}, {1, 'b'}, {3, 'b'}, {7, 'P'}, {5, 'B'}, {6, 'b'}};
    std::string text = X264_OPTIONS;
    for (int i = 0; i < 8; ++i)
        text += X264Frame(frames[i].in, i, frames[i].type, 1000 * (i + 1));
    return text;
}

TEST(FirstPassLog, X264FramesOrderAndSizes)
{
    Read r(PyramidLog());
    ASSERT_EQ(r.log.refusal, FIRST_PASS_TAKEN);
    EXPECT_EQ(r.log.encoder, FIRST_PASS_X264);
    EXPECT_EQ(r.log.frames, 8);
    EXPECT_EQ(r.log.keyframes, 1);
    EXPECT_EQ(r.log.delayFrames, 2);
    EXPECT_EQ(r.log.offsetRuns, 7);
    EXPECT_EQ(r.log.bits, 36000 + 8 * 120);
    EXPECT_EQ(r.log.frame[3].display, 1);
    EXPECT_EQ(r.log.frame[3].type, 'b');
    EXPECT_EQ(r.log.frame[3].bits, 4120);
    EXPECT_TRUE(r.log.frame[0].keyframe);
    EXPECT_FALSE(r.log.frame[1].keyframe);
}

TEST(FirstPassLog, KeyframesByGopAndEncoder)
{
    // I frames at display 0 and 30 that are no IDR, and an IDR at 40: with
    // a closed GOP only the IDRs are keyframes; with an open one an I frame
    // is too once keyint_min (25) frames have passed.
    // The length: 50 frames of dur:2 in halves of 1/25 s or 1/50 s; 50
    // frames at 2997/125 fps; none without the timebase or a rate.
    const struct {
        const char *options;
        int encoder;
        double keyframes, delay, seconds;
    } cases[] = {
        {X264_OPTIONS, FIRST_PASS_X264, 2, 2, 2},
        {"#options: 320x180 fps=50/1 timebase=1/50 bframes=2 b_pyramid=0 open_gop=1 "
         "keyint_min=25\n",
         FIRST_PASS_X264, 3, 1, 1},
        {"#options: 320x180 bframes=0 keyint=250 keyint_min=25\n", FIRST_PASS_X264, 2, 0, 0},
        {"#options: cpuid=1111039 input-res=320x180 fps=2997/125 open-gop min-keyint=25 "
         "keyint=250 bframes=4 b-adapt=2 b-pyramid bframe-bias=0\n",
         FIRST_PASS_X265, 3, 2, 50 * 125 / 2997.0},
        {"#options: cpuid=1111039 input-res=320x180 fps=30/0 no-open-gop min-keyint=25 "
         "keyint=250 bframes=4 no-b-pyramid\n",
         FIRST_PASS_X265, 2, 1, 0},
    };
    for (const auto &c : cases) {
        std::string text = c.options;
        for (int i = 0; i < 50; ++i) {
            char type = i == 0 ? 'I' : i == 30 ? 'i' : i == 40 ? 'I' : 'P';
            if (c.encoder == FIRST_PASS_X265)
                text += "in:" + std::to_string(i) + " out:" + std::to_string(i) + " type:" + type +
                        " q:29.97 q-aq:27.85 q-noVbv:29.97 q-Rceq:1.00 tex:61898 mv:5260 "
                        "misc:313 icu:240.00 pcu:0.00 scu:0.00 sc:0 ;\n";
            else
                text += X264Frame(i, i, type, 500);
        }
        Read r(text);
        ASSERT_EQ(r.log.refusal, FIRST_PASS_TAKEN) << c.options;
        EXPECT_EQ(r.log.encoder, c.encoder) << c.options;
        EXPECT_EQ(r.log.keyframes, c.keyframes) << c.options;
        EXPECT_EQ(r.log.delayFrames, c.delay) << c.options;
        EXPECT_EQ(r.log.offsetRuns, 1) << c.options;
        EXPECT_DOUBLE_EQ(r.log.seconds, c.seconds) << c.options;
    }
}

TEST(FirstPassLog, RefusalsNameTheirLine)
{
    std::string good = PyramidLog();
    std::string frame2 = X264Frame(2, 2, 'B', 3000);
    auto replaced = [&](const std::string &by) {
        std::string text = good;
        return text.replace(text.find(frame2), frame2.size(), by);
    };
    const struct {
        std::string text;
        int refusal;
        long line;
    } cases[] = {
        {"", FIRST_PASS_EMPTY, 1},
        // ffmpeg's own encoders' log, and libx264's with its options lost
        {"in:0 out:0 type:1 q:2 itex:0 ptex:1000 mv:10 misc:5 fcode:1 bcode:1 mc-var:0 var:0 "
         "icount:0 skipcount:0 hbits:0;\n",
         FIRST_PASS_OTHER_KIND, 1},
        {good.substr(good.find('\n') + 1), FIRST_PASS_OTHER_KIND, 1},
        {"#options: 320x180 fps=25/1 b_pyramid=2\n" + good.substr(good.find('\n') + 1),
         FIRST_PASS_OTHER_KIND, 1},
        {"#options: 320x180 bframes=3 keyint_min=x\n" + good.substr(good.find('\n') + 1),
         FIRST_PASS_OTHER_KIND, 1},
        {X264_OPTIONS, FIRST_PASS_NO_FRAME, 1},
        {replaced("in:2 out:2 type:B q:30 mv:100 misc:20 ;\n"), FIRST_PASS_MALFORMED, 4},
        {replaced("in:2 out:2 type:X tex:1 mv:100 misc:20 ;\n"), FIRST_PASS_MALFORMED, 4},
        {replaced("in:2 out:2 type:B tex:-1 mv:100 misc:20 ;\n"), FIRST_PASS_MALFORMED, 4},
        {replaced("in:2x out:2 type:B tex:1 mv:100 misc:20 ;\n"), FIRST_PASS_MALFORMED, 4},
        {replaced("in:1234567890123456 out:2 type:B tex:1 mv:1 misc:2 ;\n"), FIRST_PASS_MALFORMED, 4},
        {replaced("\n"), FIRST_PASS_MALFORMED, 4},
        // A log cut out of a longer one but not numbered again.
        {std::string(X264_OPTIONS) + X264Frame(5, 0, 'P', 10), FIRST_PASS_DISPLAY_NUMBER, 2},
        {replaced(X264Frame(2, 3, 'B', 3000)), FIRST_PASS_OUT_OF_ORDER, 4},
        {replaced(X264Frame(4, 2, 'B', 3000)), FIRST_PASS_DISPLAY_NUMBER, 4},
        {replaced(X264Frame(8, 2, 'B', 3000)), FIRST_PASS_DISPLAY_NUMBER, 4},
    };
    for (const auto &c : cases) {
        Read r(c.text);
        EXPECT_EQ(r.log.refusal, c.refusal) << c.text;
        EXPECT_EQ(r.log.line, c.line) << c.text;
    }
    // Numbered whole, a log may start at any frame type, as one cut out of a
    // longer one does.
    Read cut(std::string(X264_OPTIONS) + X264Frame(0, 0, 'P', 10) + X264Frame(1, 1, 'b', 10));
    EXPECT_EQ(cut.log.refusal, FIRST_PASS_TAKEN);
    EXPECT_EQ(cut.log.frames, 2);
    EXPECT_EQ(cut.log.keyframes, 0);
    EXPECT_FALSE(cut.log.frame[0].keyframe);
    // Line ends of Windows, and blank lines at the end, are taken.
    std::string crlf;
    for (char ch : good)
        crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    EXPECT_EQ(Read(crlf + "\r\n\n").log.refusal, FIRST_PASS_TAKEN);
    std::vector<FirstPassFrame> room(7);
    EXPECT_EQ(ReadFirstPass(good.data(), long(good.size()), room.data(), 7).refusal,
              FIRST_PASS_TOO_MANY);
}

// An MP4 or Matroska file of 25 fps and 20 s with no audio, its frames as
// this log gives them.
OverheadParts PartsWith(const FirstPass *log, ContainerKind container, MuxerKind muxer)
{
    Inputs in = {};
    in.sizeSource = SIZE_TYPED;
    in.byFrames = true;
    in.frames = 500;
    in.fps = 25;
    in.containerSettings.keyint = 250;
    in.containerSettings.bframes = 3;
    in.containerSettings.firstPass = log;
    return FindContainer(container, muxer)->model.parts(in, 1000, 3000);
}

double Part(const OverheadParts &parts, const char *name)
{
    for (int i = 0; i < parts.count; ++i)
        if (std::string(parts.part[i].name) == name)
            return parts.part[i].kb * 1024;
    return -1;
}

TEST(FirstPassLog, ModelsCountItsStructures)
{
    // 500 frames of 5000 bytes (1000 kbps), keyframes at 0 and 8 s; the
    // runs of offsets as a log would count them.
    std::vector<FirstPassFrame> frames(500);
    for (int i = 0; i < 500; ++i)
        frames[i] = {double(i), 1000, 'P', i == 0 || i == 200, true};
    FirstPass log = {};
    log.frames = 500;
    log.keyframes = 2;
    log.delayFrames = 2;
    log.offsetRuns = 123;
    log.bits = 500 * 1000;
    log.frame = frames.data();
    OverheadParts mp4 = PartsWith(&log, CONTAINER_MP4, MUXER_FFMPEG);
    EXPECT_EQ(Part(mp4, "ctts"), 16 + 8 * 123);
    EXPECT_EQ(Part(mp4, "stss"), 16 + 4 * 2);
    EXPECT_EQ(mp4.uncertaintyKb, 0);
    EXPECT_GT(PartsWith(0, CONTAINER_MP4, MUXER_FFMPEG).uncertaintyKb, 0);

    // Clusters at display 0; past 5 s at 126 (5.04 s); at the keyframe 200
    // (8 s); past 5 s after it at 326 and 452: five, each with ffmpeg's Cluster ID (4), size (3
    // for 500 KB), CRC (6), Timestamp ID and size (2) and value (2 bytes:
    // the mean width of 0 to 20000 ms).
    OverheadParts mkv = PartsWith(&log, CONTAINER_MKV, MUXER_FFMPEG);
    EXPECT_NEAR(Part(mkv, "clusters"), 5 * (4 + 3 + 6 + 2 + 1.9872), 0.01);
    // 5000-byte frames: a SimpleBlock's ID (1), size (2), header (4).
    EXPECT_EQ(Part(mkv, "blocks"), 500 * 7);
    // One frame of all the bits, 2.5 MB: a 4-byte size field, 1 byte for
    // each of the 499 empty frames.
    for (auto &f : frames)
        f.bits = 0;
    frames[7].bits = 1;
    log.bits = 1;
    EXPECT_EQ(Part(PartsWith(&log, CONTAINER_MKV, MUXER_FFMPEG), "blocks"), 500 * 5 + 499 + 4);
}

} // namespace
