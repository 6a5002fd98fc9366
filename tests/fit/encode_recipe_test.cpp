// The ffmpeg command lines against lines written out by hand, and their
// quoting as a shell reads it back.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "core/encode_recipe.h"
#include "core/plan/kept_streams.h"
#include "core/start_state.h"

namespace {

// QuoteCommand writes into a buffer 1024 bytes larger than COMMAND_TEXT_SIZE, which leaves room
// for the quotes and the program's name around the arguments. The text is copied into the returned
// string, so the local array may go.
std::string Quoted(const CommandLine &line)
{
    char text[COMMAND_TEXT_SIZE + 1024];
    QuoteCommand(line, text, sizeof text);
    return text;
}

// The base that each test changes in a few fields before building a line. Its values reappear in
// the expected text, so a change here changes those lines too: kbps 1234 becomes "-b:v 1234k", and
// 24000 over 1001 becomes "-r:v 24000/1001". What isn't set stays zero or null from the braces, so
// there is no -vf unless a test sets filters.
EncodeRecipe Recipe()
{
    EncodeRecipe recipe = {};
    recipe.source = "in.mkv";
    recipe.output = "out.avi";
    recipe.muxer = "avi";
    recipe.video = VIDEO_H264;
    recipe.preset = "medium";
    recipe.bframes = 3;
    recipe.keyint = 250;
    recipe.fpsMode = "passthrough";
    recipe.fpsNum = 24000;
    recipe.fpsDen = 1001;
    recipe.stats = "/tmp/s/x264";
    recipe.kbps = 1234;
    recipe.complete = true;
    recipe.streamCount = 1;
    recipe.stream[0] = {};
    recipe.stream[0].kind = STREAM_AUDIO;
    // The stream's number in the source, mapped as "0:2". With no path set it comes from the first
    // input, not from a file of its own.
    recipe.stream[0].index = 2;
    return recipe;
}

TEST(EncodeRecipe, PassesOfLibx264)
{
    EncodeRecipe recipe = Recipe();
    CommandLine line;
    // Pass 1 maps the video alone and writes to the null muxer: the audio stream, the avi muxer
    // and the output's name don't appear, though the recipe holds them.
    ASSERT_TRUE(PassCommand(recipe, 1, &line));
    // Both passes in the same timing: the frames of pass 1 are pass 2's.
    EXPECT_EQ(Quoted(line), "ffmpeg -i in.mkv -map 0:v:0 -c:v libx264 -preset medium -b:v 1234k "
                            "-bf 3 -g 250 -pass 1 -passlogfile /tmp/s/x264 "
                            "-fps_mode passthrough -r:v 24000/1001 -f null -");
    ASSERT_TRUE(PassCommand(recipe, 2, &line));
    EXPECT_EQ(Quoted(line), "ffmpeg -i in.mkv -map 0:v:0 -map 0:2 -c:v libx264 -preset medium "
                            "-b:v 1234k -bf 3 -g 250 -x264-params ratetol=0.2 -pass 2 "
                            "-passlogfile /tmp/s/x264 -fps_mode passthrough -r:v 24000/1001 "
                            "-c:a copy -f avi out.avi");
}

// libx265 gets its pass number, log, B-frames and keyframe interval as one colon-joined
// -x265-params value. The -bf, -g, -pass and -passlogfile that libx264 takes must therefore be
// absent.
TEST(EncodeRecipe, PassesOfLibx265TakeItsOwnParameters)
{
    EncodeRecipe recipe = Recipe();
    recipe.video = VIDEO_HEVC;
    recipe.stats = "/tmp/s/x265.log";
    recipe.muxer = "matroska";
    recipe.output = "out.mkv";
    // A zero denominator leaves out -r:v, and a null mode leaves out -fps_mode.
    recipe.fpsDen = 0;
    recipe.fpsMode = 0;
    recipe.filters = "scale=480:-2";
    // An index of -1 marks a stream that comes from its own file. The path becomes the second
    // input, hence "-map 1:0" in place of "0:2".
    recipe.stream[0].index = -1;
    recipe.stream[0].path = "/tmp/s/audio.aac";
    CommandLine line;
    ASSERT_TRUE(PassCommand(recipe, 2, &line));
    EXPECT_EQ(Quoted(line), "ffmpeg -i in.mkv -i /tmp/s/audio.aac -map 0:v:0 -map 1:0 "
                            "-vf scale=480:-2 -c:v libx265 -preset medium -b:v 1234k "
                            "-x265-params pass=2:stats=/tmp/s/x265.log:bframes=3:keyint=250 "
                            "-c:a copy -f matroska out.mkv");
}

// The arguments between two of them, each once, joined by spaces.
std::string Between(const CommandLine &line, const char *after, const char *before)
{
    std::string text;
    int i = 0;
    // If the first marker isn't there, i ends at the count, the next loop doesn't run and the text
    // is empty, so a comparison with expected arguments fails. If only the second is missing, the
    // text runs to the end of the line.
    while (i < line.count && strcmp(line.argument[i], after) != 0)
        ++i;
    for (++i; i < line.count && strcmp(line.argument[i], before) != 0; ++i)
        text += (text.empty() ? "" : " ") + std::string(line.argument[i]);
    return text;
}

// A source of every kind of stream, as the probe fills it.
SourceInfo Source()
{
    SourceInfo source = {};
    const struct {
        SourceStreamKind kind;
        const char *codec, *language;
    } streams[] = {{SOURCE_VIDEO, "h264", ""},    {SOURCE_AUDIO, "ac3", "eng"},
                   {SOURCE_AUDIO, "aac", "ger"},  {SOURCE_SUBTITLE, "subrip", "eng"},
                   {SOURCE_ATTACHMENT, "ttf", ""}};
    for (const auto &s : streams) {
        // The row is taken before the count goes up, so each stream's index is its place in the
        // table: video 0, ac3 1, aac 2, subrip 3, ttf 4. The tests' "-map 0:N" arguments rest on
        // this order.
        SourceStream &row = source.streams[source.streamCount];
        row.index = source.streamCount++;
        row.kind = s.kind;
        snprintf(row.codec, sizeof row.codec, "%s", s.codec);
        snprintf(row.language, sizeof row.language, "%s", s.language);
        row.packets = 100, row.bytes = 10000, row.seconds = 10;
    }
    source.video = 0;
    source.seconds = 10;
    return source;
}

// A plan of 250 frames into 10000 KB.
PlanRequest Request(int container, const SourceInfo &source)
{
    Inputs in = DefaultInputs();
    in.frames = 250;
    // No tracks of the typed inputs: the audio in these plans comes from the kept streams and
    // added files alone.
    in.audio[0].tracks = in.audio[1].tracks = 0;
    in.sizeSource = SIZE_TYPED;
    in.typedSize = 10000;
    PlanRequest request;
    // This fills the request first; the container, intervals and rates below are then set over it.
    StartPlanRequest(&request, in);
    request.container = container;
    request.keyint = 250;
    request.bframes = 3;
    request.group[0].sampleRate = request.group[1].sampleRate = 48000;
    // The request keeps the address, so the caller's source must outlive it.
    request.source = &source;
    return request;
}

// The recipe of a plan: its streams, each once.
EncodeRecipe Planned(const PlanRequest &request)
{
    // Static, so each call overwrites the plan before it; the tests finish with one recipe before
    // they plan the next.
    static Plan plan;
    MakePlan(request, &plan);
    // EXPECT and not ASSERT, since gtest's ASSERT macros return without a value and can't stand in
    // a function that returns one.
    EXPECT_FALSE(plan.refused);
    EncodeRecipe recipe = Recipe();
    // The plan's streams take the place of the base recipe's stream 2, and its container's muxer
    // that of avi: keeping "a:0" maps 0:1 alone.
    RecipeStreams(request, plan, &recipe);
    // Without the frame timing, the codec arguments follow the log's path directly, which
    // KeptStreamsByTable relies on when it reads between that path and -f.
    recipe.fpsDen = 0;
    recipe.fpsMode = 0;
    return recipe;
}

// A transport stream's kind passed to ffmpeg, which would take it from the
// name: the pass writes under a temporary one (.m2ts.pass2.part is TS).
TEST(EncodeRecipe, TransportStreamsNameTheirMode)
{
    const struct {
        ContainerKind container;
        const char *tail;
    } cases[] = {
        {CONTAINER_TS, "-f mpegts -mpegts_m2ts_mode 0 out.m2ts.pass2.part"},
        {CONTAINER_M2TS, "-f mpegts -mpegts_m2ts_mode 1 out.m2ts.pass2.part"},
        {CONTAINER_MKV, "-f matroska out.m2ts.pass2.part"},
    };
    SourceInfo source = Source();
    for (const auto &c : cases) {
        static PlanRequest request;
        // Assigned afresh for each case, so no kept streams or counts carry over from the one
        // before.
        request = Request(c.container, source);
        EncodeRecipe recipe = Planned(request);
        recipe.output = "out.m2ts.pass2.part";
        CommandLine line;
        ASSERT_TRUE(PassCommand(recipe, 2, &line));
        std::string quoted = Quoted(line);
        EXPECT_EQ(quoted.substr(quoted.size() - strlen(c.tail)), c.tail) << quoted;
    }
}

// Each --keep choice as ffmpeg's -map arguments of the streams the plan
// counts, once each, and the codecs they copy with.
TEST(EncodeRecipe, KeptStreamsByTable)
{
    // Numbers count within a kind, so a:1 is the second audio stream, 0:2 in the file. The maps
    // follow the order of the choice: "t,a:1" gives 0:4 before 0:2. "all" adds no 0:0, as the
    // video is already mapped by 0:v:0. MP4 takes the text subtitles as mov_text, not as a copy.
    const struct {
        const char *keep;
        int container;
        const char *maps, *codecs;
    } cases[] = {
        {"a:0", CONTAINER_MKV, "-map 0:1", "-c:a copy"},
        {"a,s", CONTAINER_MKV, "-map 0:1 -map 0:2 -map 0:3", "-c:a copy -c:s copy"},
        {"a:ger,s:0", CONTAINER_MP4, "-map 0:2 -map 0:3", "-c:a copy -c:s mov_text"},
        {"all", CONTAINER_MKV, "-map 0:1 -map 0:2 -map 0:3 -map 0:4", "-c:a copy -c:s copy"},
        {"t,a:1", CONTAINER_MKV, "-map 0:4 -map 0:2", "-c:a copy"},
        // A stream named twice is the plan's once, and mapped once.
        {"a,a:0", CONTAINER_MKV, "-map 0:1 -map 0:2", "-c:a copy"},
        {"a:eng,all,s", CONTAINER_MKV, "-map 0:1 -map 0:2 -map 0:3 -map 0:4", "-c:a copy -c:s copy"},
    };
    SourceInfo source = Source();
    for (const auto &c : cases) {
        static PlanRequest request;
        request = Request(c.container, source);
        KeepChoice failed;
        ASSERT_TRUE(KeepStreams(c.keep, source, request.kept, &request.keptCount, &failed)) << c.keep;
        EncodeRecipe recipe = Planned(request);
        CommandLine line;
        ASSERT_TRUE(PassCommand(recipe, 2, &line));
        EXPECT_EQ(Between(line, "0:v:0", "-c:v"), c.maps) << c.keep;
        EXPECT_EQ(Between(line, "/tmp/s/x264", "-f"), c.codecs) << c.keep;
    }
}

// New tracks from files and attachments: an input each, mapped in the
// order of the file, and the attachment given its type.
TEST(EncodeRecipe, FilesAndAttachmentsOfThePlan)
{
    SourceInfo source = Source();
    static PlanRequest request;
    request = Request(CONTAINER_MKV, source);
    request.kept[request.keptCount++] = 1;
    // The request holds the addresses of this and of the track below, so both must live until the
    // recipe is made.
    PlanAddedAudio aac = {FORMAT_AAC, 96, 0, 48000};
    SubtitleTrack track = NewSubtitleTrack(SUBTITLES_SRT);
    request.fileCount = 2;
    // The source is input 0, so these files become inputs 1 and 2. The attachment is no input and
    // gets no -map; -attach names it among the output's options.
    request.file[0] = {"/tmp/s/audio.aac", nullptr, nullptr, &aac};
    request.file[1] = {"sub.srt", nullptr, &track, nullptr};
    request.attachedCount = 1;
    request.attached[0] = {"fonts/Sans.ttf", 3000};
    EncodeRecipe recipe = Planned(request);
    recipe.output = "out.mkv";
    recipe.muxer = "matroska";
    CommandLine line;
    ASSERT_TRUE(PassCommand(recipe, 2, &line));
    EXPECT_EQ(Quoted(line), "ffmpeg -i in.mkv -i /tmp/s/audio.aac -i sub.srt -map 0:v:0 -map 0:1 "
                            "-map 1:0 -map 2:0 -c:v libx264 -preset medium -b:v 1234k -bf 3 -g 250 "
                            "-x264-params ratetol=0.2 -pass 2 -passlogfile /tmp/s/x264 -c:a copy "
                            "-c:s copy "
                            "-attach fonts/Sans.ttf -metadata:s:t:0 mimetype=font/ttf "
                            "-f matroska out.mkv");
}

TEST(EncodeRecipe, AudioEncoded)
{
    CommandLine line;
    ASSERT_TRUE(AudioCommand("in.mkv", 0, *BareAudioOf(FORMAT_AAC), "128", "44100", "a.aac",
                             &line));
    EXPECT_EQ(Quoted(line), "ffmpeg -i in.mkv -map 0:a:0 -c:a aac -b:a 128k -ar 44100 -f adts a.aac");
    // A file named like an option is named as a file.
    ASSERT_TRUE(AudioCommand("in.mkv", 2, *BareAudioOf(FORMAT_OPUS), "96", "", "-a.opus", &line));
    EXPECT_EQ(Quoted(line), "ffmpeg -i in.mkv -map 0:a:2 -c:a libopus -b:a 96k -f ogg file:-a.opus");
    // A format without a bare file gives null, so the result needs a check before it is
    // dereferenced.
    EXPECT_EQ(BareAudioOf(FORMAT_MP3_VBR), nullptr);
}

// Names that ffmpeg reads as URLs, standard input or an option are given
// as files by its file protocol, inputs and outputs alike; others as they are.
TEST(EncodeRecipe, PathsAreNamedAsFiles)
{
    // A colon counts only where what stands before it could be a protocol's name: the slash in
    // "/tmp/S01:Pilot.mkv" and the space in "a b:c.mkv" rule that out. A name that already begins
    // with "file:" gets the prefix again, or ffmpeg would strip the name's own.
    const struct {
        const char *path, *given;
    } cases[] = {
        {"S01:Pilot.mkv", "file:S01:Pilot.mkv"}, {"file:x.mkv", "file:file:x.mkv"},
        {"pipe:0", "file:pipe:0"},               {"-", "file:-"},
        {"-a.mkv", "file:-a.mkv"},               {"subfile,x.mkv", "file:subfile,x.mkv"},
        {"/tmp/S01:Pilot.mkv", "/tmp/S01:Pilot.mkv"}, {"C:\\films\\a.mkv", "file:C:\\films\\a.mkv"},
        {"a b:c.mkv", "a b:c.mkv"},              {"x.mkv", "x.mkv"},
    };
    for (const auto &c : cases) {
        EncodeRecipe recipe = Recipe();
        recipe.source = c.path;
        recipe.stream[0].index = -1;
        recipe.stream[0].path = c.path;
        recipe.output = c.path;
        CommandLine line;
        ASSERT_TRUE(PassCommand(recipe, 2, &line));
        // The arguments start after the program's name: 0 is -i and 1 the source, 2 is -i and 3
        // the stream's file.
        EXPECT_STREQ(line.argument[1], c.given) << c.path;
        EXPECT_STREQ(line.argument[3], c.given) << c.path;
        EXPECT_STREQ(line.argument[line.count - 1], c.given) << c.path;
        ASSERT_TRUE(AudioCommand(c.path, 0, *BareAudioOf(FORMAT_AAC), "128", "", c.path, &line));
        EXPECT_STREQ(line.argument[1], c.given) << c.path;
        EXPECT_STREQ(line.argument[line.count - 1], c.given) << c.path;
    }
}

// What the shell makes of the quoted line is the arguments themselves.
TEST(EncodeRecipe, QuotingReadsBackAsTheArguments)
{
    EncodeRecipe recipe = Recipe();
    recipe.source = "it's a \"film\" $HOME `x`.mkv";
    recipe.filters = "crop=iw:ih-2, scale=480:-2";
    CommandLine line;
    ASSERT_TRUE(PassCommand(recipe, 1, &line));
    // printf repeats its format for each argument, one to a line. The program's name is cut off
    // because it isn't among the line's arguments.
    std::string script = "printf '%s\\n' " + Quoted(line).substr(strlen("ffmpeg "));
    FILE *shell = popen(script.c_str(), "r");
    ASSERT_NE(shell, nullptr);
    char text[256];
    // One read per argument: each must fit the 256 bytes and hold no newline, or the lines fall
    // out of step.
    for (int i = 0; i < line.count; ++i) {
        ASSERT_NE(fgets(text, sizeof text, shell), nullptr);
        EXPECT_EQ(std::string(text), std::string(line.argument[i]) + "\n");
    }
    pclose(shell);
}

TEST(EncodeRecipe, ALineTooLongIsRefused)
{
    EncodeRecipe recipe = Recipe();
    // The path alone fills COMMAND_TEXT_SIZE, leaving no room for its terminator or another
    // argument. The command must fail rather than be cut short.
    std::string path(COMMAND_TEXT_SIZE, 'a');
    recipe.source = path.c_str();
    CommandLine line;
    EXPECT_FALSE(PassCommand(recipe, 1, &line));
}

} // namespace
