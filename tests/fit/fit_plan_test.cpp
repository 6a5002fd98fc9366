// ondrel-fit's plan in process, on a source made here by ffmpeg: the run
// reads the source once, maps each stream it plans once in every pass, and
// refuses a keyframe interval the encoder cannot be given.
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fit/fit.h"
#include "source/probe.h"

namespace {

// The tests' files, in a folder of their own among the temporary files,
// wherever the tests are run from.
std::string Scratch(const char *name)
{
    static std::string folder;
    if (folder.empty()) {
        folder = testing::TempDir() + "ondrel-fit-plan-" + std::to_string(getpid()) + "/";
        mkdir(folder.c_str(), 0700);
    }
    return folder + name;
}

// A 2 s clip of 25 fps at 160x90 with an AC3 track that starts late, as a
// source holds them.
std::string Source()
{
    static std::string path;
    if (!path.empty())
        return path;
    path = Scratch("source.mkv");
    std::string command = "ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=s=160x90:r=25:d=2 "
                          "-itsoffset 0.12 -f lavfi -i sine=f=330:r=48000:d=2 -map 0:v -map 1:a "
                          "-c:v libx264 -preset ultrafast -c:a ac3 -b:a 96k " + path;
    EXPECT_EQ(system(command.c_str()), 0);
    return path;
}

struct Ran {
    int status;
    std::string out, err;
};

Ran RunFitWith(std::vector<std::string> args)
{
    args.insert(args.begin(), "ondrel-fit");
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    int status = RunFit((int)args.size(), argv.data());
    fflush(stdout);
    std::string out = testing::internal::GetCapturedStdout();
    return {status, out, testing::internal::GetCapturedStderr()};
}

int Count(const std::string &text, const std::string &part)
{
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

TEST(FitPlan, TheSourceIsReadOncePerRun)
{
    std::string source = Source();
    std::string output = Scratch("output.mkv");
    int before = SourceOpenings();
    Ran ran = RunFitWith({source, output, "--size-kb", "150", "--preset", "ultrafast", "--keep", "a",
                   "--add-audio", "aac:64k"});
    // Two seconds leave a window narrower than the encoder's steps: the
    // nearest file may be kept aside instead.
    ASSERT_TRUE(ran.status == FIT_FITS || ran.status == FIT_MISSES) << ran.err;
    // The source once, and each pass's file as it is checked: a row of the
    // table each.
    int passes = 0;
    for (size_t at = 0; (at = ran.out.find('\n', at)) != std::string::npos; ++at)
        passes += at + 4 < ran.out.size() && ran.out[at + 4] >= '2' && ran.out[at + 4] <= '9';
    EXPECT_GE(passes, 1) << ran.out;
    EXPECT_EQ(SourceOpenings() - before, 1 + passes) << ran.out;
    if (ran.status == FIT_MISSES)
        output = ran.err.substr(ran.err.find('\'') + 1, ran.err.find("', is") - ran.err.find('\'') - 1);
    // The file holds every stream the plan counted: the video, the kept
    // track and the new one.
    static SourceInfo written;
    ASSERT_TRUE(ProbeSource(output.c_str(), &written, nullptr, nullptr)) << output;
    ASSERT_EQ(written.streamCount, 3);
    EXPECT_STREQ(written.streams[1].codec, "ac3");
    EXPECT_STREQ(written.streams[2].codec, "aac");
    remove(output.c_str());
    remove(Scratch("output.under.mkv").c_str());
    remove(Scratch("output.over.mkv").c_str());
}

// A filter that changes the frame rate gives pass 1 fewer frames than the
// source has: the plan takes the log's frames over the source's length, and
// says nothing of an option the user never gave.
TEST(FitPlan, ALogOfAnotherFrameRateIsTheEncodesFrames)
{
    std::string source = Source();
    Ran ran = RunFitWith({source, Scratch("halved.mkv"), "--size-kb", "150", "--preset", "ultrafast", "--vf",
                          "fps=12.5", "-q"});
    ASSERT_TRUE(ran.status == FIT_FITS || ran.status == FIT_MISSES) << ran.err;
    EXPECT_EQ(ran.err.find("--first-pass"), std::string::npos) << ran.err;
    for (const char *kept : {"halved.mkv", "halved.under.mkv", "halved.over.mkv"})
        remove(Scratch(kept).c_str());
}

TEST(FitPlan, AStreamNamedTwiceIsMappedOnceInEveryPass)
{
    std::string source = Source();
    Ran ran = RunFitWith({source, "/tmp/never-written.mkv", "--size-kb", "150", "--keep", "a,a:0",
                   "--add-audio", "opus:64k", "--dry-run"});
    ASSERT_EQ(ran.status, FIT_FITS) << ran.err;
    EXPECT_EQ(Count(ran.out, "\nffmpeg "), 3) << ran.out; // the audio, pass 1, pass 2
    EXPECT_EQ(Count(ran.out, "-map 0:1 "), 1) << ran.out;
    EXPECT_EQ(Count(ran.out, "-map 1:0 "), 1) << ran.out;
    EXPECT_EQ(Count(ran.out, "-map 0:v:0 "), 2) << ran.out;
}

TEST(FitPlan, AKeyframeIntervalOutOfRangeIsAUsageError)
{
    std::string source = Source();
    for (const char *keyint : {"99999999999", "2147483648", "0"}) {
        int before = SourceOpenings();
        Ran ran = RunFitWith({source, "/tmp/never-written.mkv", "--size-kb", "150", "--keyint", keyint,
                       "--dry-run"});
        EXPECT_EQ(ran.status, FIT_USAGE) << keyint;
        EXPECT_EQ(ran.out, "") << keyint;
        EXPECT_EQ(ran.err, std::string("ondrel-fit: --keyint: not 1 to 2147483647: '") + keyint +
                               "'\n");
        EXPECT_EQ(SourceOpenings() - before, 1);
    }
    EXPECT_EQ(RunFitWith({source, "/tmp/never-written.mkv", "--size-kb", "150", "--keyint",
                   "2147483647", "--dry-run"}).status, FIT_FITS);
}

// --jobs takes 1 to 8 passes at once, refused otherwise before the source is read.
TEST(FitPlan, JobsOutOfRangeIsAUsageError)
{
    const struct {
        const char *jobs, *reason;
    } cases[] = {{"0", "not 1 to 8"}, {"9", "not 1 to 8"}, {"4294967297", "not 1 to 8"},
                 {"two", nullptr}};
    for (const auto &c : cases) {
        Ran ran = RunFitWith({"fit-plan-none.mkv", "/tmp/never-written.mkv", "--size-kb", "150",
                              "--jobs", c.jobs, "--dry-run"});
        EXPECT_EQ(ran.status, FIT_USAGE) << c.jobs;
        EXPECT_EQ(ran.err.rfind("ondrel-fit: --jobs: ", 0), 0u) << ran.err;
        if (c.reason) {
            EXPECT_EQ(ran.err, std::string("ondrel-fit: --jobs: ") + c.reason + ": '" + c.jobs +
                                   "'\n");
        }
    }
    std::string source = Source();
    EXPECT_EQ(RunFitWith({source, "/tmp/never-written.mkv", "--size-kb", "150", "--jobs", "8",
                          "--dry-run"}).status, FIT_FITS);
}

} // namespace
