// The ffmpeg command lines against lines written out by hand, and their
// quoting as a shell reads it back.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "core/encode_recipe.h"

namespace {

std::string Quoted(const CommandLine &line)
{
    char text[COMMAND_TEXT_SIZE + 1024];
    QuoteCommand(line, text, sizeof text);
    return text;
}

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
    recipe.keep = "a:1";
    recipe.kbps = 1234;
    return recipe;
}

TEST(EncodeRecipe, PassesOfLibx264)
{
    EncodeRecipe recipe = Recipe();
    CommandLine line;
    ASSERT_TRUE(PassCommand(recipe, 1, &line));
    // Both passes in the same timing: the frames of pass 1 are pass 2's.
    EXPECT_EQ(Quoted(line), "ffmpeg -i in.mkv -map 0:v:0 -c:v libx264 -preset medium -b:v 1234k "
                            "-bf 3 -g 250 -pass 1 -passlogfile /tmp/s/x264 "
                            "-fps_mode passthrough -r:v 24000/1001 -f null -");
    ASSERT_TRUE(PassCommand(recipe, 2, &line));
    EXPECT_EQ(Quoted(line), "ffmpeg -i in.mkv -map 0:v:0 -map 0:a:1 -c:v libx264 -preset medium "
                            "-b:v 1234k -bf 3 -g 250 -pass 2 -passlogfile /tmp/s/x264 "
                            "-fps_mode passthrough -r:v 24000/1001 -c:a copy -f avi out.avi");
}

TEST(EncodeRecipe, PassesOfLibx265TakeItsOwnParameters)
{
    EncodeRecipe recipe = Recipe();
    recipe.video = VIDEO_HEVC;
    recipe.stats = "/tmp/s/x265.log";
    recipe.muxer = "matroska";
    recipe.output = "out.mkv";
    recipe.fpsDen = 0;
    recipe.fpsMode = 0;
    recipe.filters = "scale=480:-2";
    recipe.keep = 0;
    recipe.audioFile = "/tmp/s/audio.aac";
    CommandLine line;
    ASSERT_TRUE(PassCommand(recipe, 2, &line));
    EXPECT_EQ(Quoted(line), "ffmpeg -i in.mkv -i /tmp/s/audio.aac -map 0:v:0 -map 1:a:0 "
                            "-vf scale=480:-2 -c:v libx265 -preset medium -b:v 1234k "
                            "-x265-params pass=2:stats=/tmp/s/x265.log:bframes=3:keyint=250 "
                            "-c:a copy -f matroska out.mkv");
}

// The arguments between two of them, each once, joined by spaces.
std::string Between(const CommandLine &line, const char *after, const char *before)
{
    std::string text;
    int i = 0;
    while (i < line.count && strcmp(line.argument[i], after) != 0)
        ++i;
    for (++i; i < line.count && strcmp(line.argument[i], before) != 0; ++i)
        text += (text.empty() ? "" : " ") + std::string(line.argument[i]);
    return text;
}

// Each --keep choice as ffmpeg's -map arguments, and the codecs they copy with.
TEST(EncodeRecipe, KeptStreamsByTable)
{
    const struct {
        const char *keep, *muxer, *maps, *codecs;
    } cases[] = {
        {"a:0", "matroska", "-map 0:a:0", "-c:a copy"},
        {"a,s", "matroska", "-map 0:a -map 0:s", "-c:a copy -c:s copy"},
        {"a:eng,s:1", "mp4", "-map 0:a:m:language:eng -map 0:s:1", "-c:a copy -c:s mov_text"},
        {"all", "matroska", "-map 0:a? -map 0:s? -map 0:t?", "-c:a copy -c:s copy"},
        {"t,a:12", "matroska", "-map 0:t -map 0:a:12", "-c:a copy"},
    };
    for (const auto &c : cases) {
        EncodeRecipe recipe = Recipe();
        recipe.keep = c.keep;
        recipe.muxer = c.muxer;
        recipe.fpsDen = 0;
        recipe.fpsMode = 0;
        CommandLine line;
        ASSERT_TRUE(PassCommand(recipe, 2, &line));
        EXPECT_EQ(Between(line, "0:v:0", "-c:v"), c.maps) << c.keep;
        EXPECT_EQ(Between(line, "/tmp/s/x264", "-f"), c.codecs) << c.keep;
    }
}

TEST(EncodeRecipe, AudioEncoded)
{
    CommandLine line;
    ASSERT_TRUE(AudioCommand("in.mkv", 0, *BareAudioByFormat("aac"), "128", "44100", "a.aac",
                             &line));
    EXPECT_EQ(Quoted(line), "ffmpeg -i in.mkv -map 0:a:0 -c:a aac -b:a 128k -ar 44100 -f adts a.aac");
    // A file named like an option is named as a file.
    ASSERT_TRUE(AudioCommand("in.mkv", 2, *BareAudioByFormat("opus"), "96", "", "-a.opus", &line));
    EXPECT_EQ(Quoted(line), "ffmpeg -i in.mkv -map 0:a:2 -c:a libopus -b:a 96k -f ogg file:-a.opus");
    EXPECT_EQ(BareAudioByFormat("dts"), nullptr);
}

// Names that ffmpeg reads as URLs, standard input or an option are given
// as files by its file protocol, inputs and outputs alike; others as they are.
TEST(EncodeRecipe, PathsAreNamedAsFiles)
{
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
        recipe.audioFile = c.path;
        recipe.output = c.path;
        CommandLine line;
        ASSERT_TRUE(PassCommand(recipe, 2, &line));
        EXPECT_STREQ(line.argument[1], c.given) << c.path;
        EXPECT_STREQ(line.argument[3], c.given) << c.path;
        EXPECT_STREQ(line.argument[line.count - 1], c.given) << c.path;
        ASSERT_TRUE(AudioCommand(c.path, 0, *BareAudioByFormat("aac"), "128", "", c.path, &line));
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
    std::string script = "printf '%s\\n' " + Quoted(line).substr(strlen("ffmpeg "));
    FILE *shell = popen(script.c_str(), "r");
    ASSERT_NE(shell, nullptr);
    char text[256];
    for (int i = 0; i < line.count; ++i) {
        ASSERT_NE(fgets(text, sizeof text, shell), nullptr);
        EXPECT_EQ(std::string(text), std::string(line.argument[i]) + "\n");
    }
    pclose(shell);
}

TEST(EncodeRecipe, ALineTooLongIsRefused)
{
    EncodeRecipe recipe = Recipe();
    std::string path(COMMAND_TEXT_SIZE, 'a');
    recipe.source = path.c_str();
    CommandLine line;
    EXPECT_FALSE(PassCommand(recipe, 1, &line));
}

} // namespace
