// Choices a file cannot be made of, each made on the page (through its
// binding, natively) and given to ondrel-cli as options: the plan under both
// refuses it with the same finding about the same subject, and each front
// end says so in its own words.
//   web_plan_choices_test ONDREL-CLI
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/control_ids.h"
#include "core/readers/first_pass_log.h"
#include "web/page_state.h"
#include "web/page_warnings.h"

namespace {

// Path of the ondrel-cli under test, set by main before the tests run. CliSays puts it between
// single quotes, so it must hold none itself.
const char *g_cli;

// Finds the page's choice by what it stands for, so the cases don't depend on the order of the
// page's list.
int ChoiceOf(ContainerKind container, MuxerKind muxer)
{
    // The search starts at 1, so 0 is never a match and can stand for none found.
    for (int c = 1; c < ContainerChoices(); ++c)
        if (ChoiceRecord(c)->container == container && ChoiceRecord(c)->muxer == muxer)
            return c;
    // ASSERT_ macros need a function that returns void, so the failure is only recorded here, and
    // the caller goes on with choice 0.
    ADD_FAILURE() << "no choice";
    return 0;
}

// Standard error of ondrel-cli run with these options.
std::string CliSays(const std::vector<std::string> &args)
{
    // The command goes through a shell. Single quotes keep an argument whole and unexpanded, on
    // condition that no argument holds a single quote.
    std::string command = std::string("'") + g_cli + "'";
    for (const std::string &a : args)
        command += " '" + a + "'";
    // The order of the redirections matters: standard error is first pointed at the pipe, where
    // standard output still leads, and only then is standard output dropped. The other way round
    // both would go to /dev/null and the text would always be empty.
    command += " 2>&1 >/dev/null";
    FILE *said = popen(command.c_str(), "r");
    std::string text;
    char buffer[512];
    // A line longer than the buffer arrives in pieces of 511 characters and is joined again by the
    // appending. Reading runs to the end of the output before pclose waits for the process. If
    // popen fails the text stays empty, which then differs from the expected message.
    while (said && fgets(buffer, sizeof buffer, said))
        text += buffer;
    if (said)
        pclose(said);
    return text;
}

// One cue from 1 s to 2.5 s. The page reads it from memory and ondrel-cli from choices.srt, so
// both judge the same bytes.
const char SRT[] = "1\n00:00:01,000 --> 00:00:02,500\nOne line\n\n";

// The read callback over a std::string handed in as the context, in place of a file. It returns
// the number of bytes copied, which is less than count near the end: of 10 bytes, a request for 8
// at offset 6 gets 4.
long ReadMemory(void *context, unsigned long long offset, unsigned char *buffer, long count)
{
    const std::string &text = *(const std::string *)context;
    // This must come before the subtraction below, which is unsigned and would wrap round to a
    // huge length for an offset past the end.
    if (offset >= text.size())
        return 0;
    long n = std::min<long>(count, (long)(text.size() - offset));
    memcpy(buffer, text.data() + offset, n);
    return n;
}

// A log of libx264's first pass of ten I frames.
std::string Log()
{
    // At 25 frames a second the ten frames below last 0.4 s, which is the 0:00:00.4 the warning
    // test expects. The count of ten is also relied on by the case that types a length of 50
    // frames.
    std::string log = "#options: 320x180 fps=25/1 bframes=0 keyint=250\n";
    for (int i = 0; i < 10; ++i)
        log += "in:" + std::to_string(i) + " out:" + std::to_string(i) +
               " type:I dur:2 cpbdur:2 q:30 aq:30 tex:20000 mv:1000 misc:300 imb:1 pmb:1 smb:1 "
               "d:- ref:0 ;\n";
    return log;
}

// One refused choice, written twice: as options for ondrel-cli and as actions on the page. The
// kind, subject and index are checked in the page's plan, and the two texts are what each front
// end makes of that finding.
struct Choice {
    const char *name;
    std::vector<std::string> options;          // besides the length and the target
    std::function<void(PageState *)> onPage;   // from the page's start
    FindingKind kind;
    SubjectKind subject;
    // Counts from 0 within the subject: group A is 0 and group B is 1, an added track is its place
    // among the added tracks, and a file its place among the subtitle files.
    int index;
    // The whole of standard error is compared, so this includes the closing newline.
    std::string cli;                           // what ondrel-cli says
    const char *page;                          // the page's problem line
};

// Adds n rows of the given format to the page, the counterpart of n --add-audio options. The
// default format matches the default track of Added, so a case can use both without naming one.
void Tracks(PageState *page, int n, int format = FORMAT_AAC)
{
    // The rows after both groups' are the tracks --add-audio adds: group B
    // a row of no tracks.
    page->streams.groupRows = 2;
    for (int i = 0; i < n; ++i) {
        AddTrack(&page->streams);
        // AddTrack has put the new row last and raised the count, so its index is one less than
        // the count.
        ChooseTrackFormat(page, page->streams.tracks - 1, format);
    }
}

// The options for n equal tracks: Added(2) is --add-audio aac:128 --add-audio aac:128.
std::vector<std::string> Added(int n, const char *track = "aac:128")
{
    std::vector<std::string> options;
    for (int i = 0; i < n; ++i)
        options.insert(options.end(), {"--add-audio", track});
    return options;
}

// Joins two option lists. The first is taken by value, so the copy is extended and the caller's
// list stays as it was. A bare braced list can't be an operand of +, which is why the cases below
// spell out the vector type on the left.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Writes the input files into the working directory, reads the same bytes for the page, then runs
// each case from a fresh page and compares the plan's finding, the page's problem line and
// ondrel-cli's standard error.
TEST(PlanChoices, RefusedAlikeOnThePageAndTheCommandLine)
{
    // Each stream is a temporary, closed and flushed at the end of its statement, so the files are
    // complete before ondrel-cli opens them.
    std::ofstream("choices.srt", std::ios::binary) << SRT;
    // The 1000 bytes are the size the attachment case gives the page.
    std::ofstream("choices.ttf", std::ios::binary) << std::string(1000, 'f');
    const std::string log = Log();
    std::ofstream("choices.log", std::ios::binary) << log;
    // The pass points to its frames and doesn't hold them, so the array has to live as long as the
    // pass. Its 16 places are enough for the log's ten frames.
    static FirstPassFrame frames[16];
    static FirstPass pass = ReadFirstPass(log.c_str(), (long)log.size(), frames, 16);
    ASSERT_EQ(pass.refusal, FIRST_PASS_TAKEN);
    const std::string srt = SRT;
    // The cast drops const because the callback's context is a plain void pointer; ReadMemory
    // takes it back as const and doesn't write to it.
    static SubtitleReading reading = ReadSubtitleFile(ReadMemory, (void *)&srt, srt.size());

    // Most cases name no muxer on the command line and are paired with FFmpeg's choice. MERGE is
    // for the chapters case, which passes --muxer mkvmerge.
    const int WEBM = ChoiceOf(CONTAINER_WEBM, MUXER_FFMPEG), AVI = ChoiceOf(CONTAINER_AVI, MUXER_FFMPEG),
              MKV = ChoiceOf(CONTAINER_MKV, MUXER_FFMPEG), MP4 = ChoiceOf(CONTAINER_MP4, MUXER_FFMPEG),
              MERGE = ChoiceOf(CONTAINER_MKV, MUXER_MKVMERGE);
    // Makes a page action that chooses the container first and then does the rest. It captures by
    // value because the returned lambda outlives the parameters. Without a second argument the
    // std::function is empty and the container is the whole choice.
    auto at = [](int choice, std::function<void(PageState *)> more = nullptr) {
        return [=](PageState *page) {
            ChooseContainer(page, choice);
            if (more)
                more(page);
        };
    };
    auto vp9 = [](PageState *page) { ChooseVideoFormat(page, VIDEO_VP9); };
    // Group A starts with AC3, which webm refuses as well. A case about an added track in webm
    // must empty the group, or there would be a second reason to refuse the plan.
    auto noGroup = [](PageState *page) { ChangeText(page, IDC_A_TRACKS, "0"); };
    // A case changes what else would be refused along with its subject: webm with ac3 also picks
    // VP9, since the start-up H.264 is refused there too. Webm with h264 leaves the AC3 in place,
    // and so also holds the plan to reporting the video before the group.
    const std::vector<Choice> choices = {
        {"webm with ac3", {"--container", "webm", "--vcodec", "vp9"}, at(WEBM, vp9), FIND_REFUSED,
         SUBJECT_GROUP, 0, "ondrel-cli: --a-format: ffmpeg writes no AC3 into webm: 'ac3'\n",
         "ffmpeg writes no AC3 into webm"},
        {"webm with flac", {"--container", "webm", "--vcodec", "vp9", "--a-tracks", "0", "--add-audio", "flac:700"},
         at(WEBM, [=](PageState *p) { vp9(p), noGroup(p), Tracks(p, 1, FORMAT_FLAC); }), FIND_REFUSED,
         SUBJECT_ADDED, 0, "ondrel-cli: --add-audio: ffmpeg writes no FLAC into webm: 'flac:700'\n",
         "ffmpeg writes no FLAC into webm"},
        {"webm with h264", {"--container", "webm"}, at(WEBM), FIND_REFUSED, SUBJECT_VIDEO, 0,
         "ondrel-cli: --vcodec: ffmpeg writes no H.264 into webm: 'h264'\n",
         "ffmpeg writes no H.264 into webm"},
        {"webm with mp3 in group b",
         {"--container", "webm", "--vcodec", "av1", "--a-format", "opus", "--b-tracks", "1", "--b-format", "mp3-cbr"},
         at(WEBM, [](PageState *p) {
             // AV1 and Opus make the video and group A fit webm, which leaves group B's MP3 as the
             // reason for the refusal.
             ChooseVideoFormat(p, VIDEO_AV1);
             Choose(p, IDC_A_FORMAT, FORMAT_OPUS);
             ChangeText(p, IDC_B_TRACKS, "1");
             Choose(p, IDC_B_FORMAT, FORMAT_MP3_CBR);
         }),
         FIND_REFUSED, SUBJECT_GROUP, 1, "ondrel-cli: --b-format: ffmpeg writes no MP3 into webm: 'mp3-cbr'\n",
         "ffmpeg writes no MP3 into webm"},
        {"webm with srt", {"--container", "webm", "--vcodec", "vp9", "--a-format", "opus", "--add-file", "choices.srt"},
         at(WEBM, [&](PageState *p) {
             // The lambda around this refers to vp9 by reference. That holds because the cases are
             // run inside this same test, while vp9 still exists.
             vp9(p);
             Choose(p, IDC_A_FORMAT, FORMAT_OPUS);
             TakePageSubtitles(p, reading, "choices.srt");
         }),
         FIND_REFUSED, SUBJECT_FILE, 0,
         "ondrel-cli: --add-file: 'choices.srt': ffmpeg's webm takes WebVTT only; choose mkv\n",
         "ffmpeg's webm takes WebVTT only; choose mkv"},
        {"avi with opus", {"--container", "avi", "--a-format", "opus"},
         at(AVI, [](PageState *p) { Choose(p, IDC_A_FORMAT, FORMAT_OPUS); }), FIND_REFUSED, SUBJECT_GROUP, 0,
         "ondrel-cli: --a-format: ffmpeg writes no Opus into avi: 'opus'\n", "ffmpeg writes no Opus into avi"},
        {"avi with a new opus track", {"--container", "avi", "--add-audio", "opus:96k"},
         at(AVI, [=](PageState *p) { Tracks(p, 1, FORMAT_OPUS); }), FIND_REFUSED, SUBJECT_ADDED, 0,
         "ondrel-cli: --add-audio: ffmpeg writes no Opus into avi: 'opus:96k'\n", "ffmpeg writes no Opus into avi"},
        {"avi with subtitles", {"--container", "avi", "--add-file", "choices.srt"},
         at(AVI, [&](PageState *p) { TakePageSubtitles(p, reading, "choices.srt"); }), FIND_REFUSED, SUBJECT_FILE,
         0, "ondrel-cli: --add-file: 'choices.srt': avi takes no subtitles; choose mkv or mp4\n",
         "avi takes no subtitles; choose mkv or mp4"},
        {"mp4 with flac", {"--container", "mp4", "--b-tracks", "1", "--b-format", "flac"},
         at(MP4, [](PageState *p) {
             ChangeText(p, IDC_B_TRACKS, "1");
             Choose(p, IDC_B_FORMAT, FORMAT_FLAC);
         }),
         FIND_REFUSED, SUBJECT_GROUP, 1, "ondrel-cli: --b-format: ffmpeg 5.1 writes no FLAC into mp4: 'flac'\n",
         "ffmpeg 5.1 writes no FLAC into mp4"},
        {"65 tracks in group a", {"--container", "mkv", "--a-tracks", "65"},
         at(MKV, [](PageState *p) { ChangeText(p, IDC_A_TRACKS, "65"); }), FIND_TOO_MANY_STREAMS,
         SUBJECT_GROUP_TRACKS, 0, "ondrel-cli: --a-tracks: more than 64 audio tracks with --container: '65'\n",
         "A file holds at most 64 audio tracks."},
        {"40 and 30 tracks in the groups", {"--container", "mkv", "--a-tracks", "40", "--b-tracks", "30"},
         at(MKV, [](PageState *p) {
             // Group A's 40 tracks fit by themselves; 40 + 30 = 70 passes 64 at group B. The
             // finding is therefore about index 1, and ondrel-cli quotes the 30 and not the 40.
             ChangeText(p, IDC_A_TRACKS, "40");
             ChangeText(p, IDC_B_TRACKS, "30");
         }),
         FIND_TOO_MANY_STREAMS, SUBJECT_GROUP_TRACKS, 1,
         "ondrel-cli: --b-tracks: more than 64 audio tracks in all with --container: '30'\n",
         "A file holds at most 64 audio tracks."},
        {"a group and 64 tracks", std::vector<std::string>{"--container", "mkv", "--a-tracks", "1"} + Added(64),
         at(MKV, [=](PageState *p) { Tracks(p, 64); }), FIND_TOO_MANY_STREAMS, SUBJECT_ADDED, 63,
         "ondrel-cli: --add-audio: more than 64 audio tracks in all with --container: 'aac:128'\n",
         "A file holds at most 64 audio tracks."},
        // A row of tracks after both groups' rows counts each as --add-audio does.
        {"two rows and a row of 63", std::vector<std::string>{"--container", "mkv", "--a-tracks", "1", "--b-tracks", "1",
                                                              "--b-format", "aac", "--b-kbps", "128"} + Added(63),
         at(MKV, [](PageState *p) {
             // The first call brings group B's row and the second a row of tracks, which is track
             // row 0 below. With one track in each group, 1 + 1 + 63 = 65, so the last of the 63
             // is the one too many, at index 62.
             AddAudioRow(p), AddAudioRow(p);
             ChangeTrackText(p, 0, TRACK_COUNT, "63");
         }),
         FIND_TOO_MANY_STREAMS, SUBJECT_ADDED, 62,
         "ondrel-cli: --add-audio: more than 64 audio tracks in all with --container: 'aac:128'\n",
         "A file holds at most 64 audio tracks."},
        // Past what the plan holds: it refuses the first track past the limit.
        {"a row of 1000 beside groups of none", std::vector<std::string>{"--container", "mkv", "--a-tracks", "0"} + Added(65),
         at(MKV, [](PageState *p) {
             // With both groups empty, 64 of the row's tracks fit and the 65th, index 64, is
             // refused. The command line needs just 65 --add-audio options to reach the same
             // finding as the row of 1000.
             AddAudioRow(p), AddAudioRow(p);
             ChangeText(p, IDC_A_TRACKS, "0"), ChangeText(p, IDC_B_TRACKS, "0");
             ChangeTrackText(p, 0, TRACK_COUNT, "1000");
         }),
         FIND_TOO_MANY_STREAMS, SUBJECT_ADDED, 64,
         "ondrel-cli: --add-audio: more than 64 audio tracks with --container: 'aac:128'\n",
         "A file holds at most 64 audio tracks."},
        {"64 tracks and an attachment",
         std::vector<std::string>{"--container", "mkv", "--a-tracks", "0", "--attach", "choices.ttf"} + Added(64),
         at(MKV, [=](PageState *p) { noGroup(p), Tracks(p, 64), AddPageAttachment(p, "choices.ttf", 1000); }),
         FIND_TOO_MANY_STREAMS, SUBJECT_ATTACHMENT, 0,
         "ondrel-cli: --attach: more than 64 streams in all with --container\n",
         "A file holds at most 64 streams in all."},
        {"63 tracks and two subtitle files",
         std::vector<std::string>{"--container", "mkv", "--add-file", "choices.srt", "--add-file", "choices.srt"} +
             Added(63),
         at(MKV, [&](PageState *p) {
             Tracks(p, 63);
             ChangeText(p, IDC_A_TRACKS, "0");
             // The two names must differ, since a name already in a row takes that row again. With
             // both rows, 63 tracks and the first file make 64 streams and the second file is the
             // 65th, hence index 1.
             TakePageSubtitles(p, reading, "a.srt");
             TakePageSubtitles(p, reading, "b.srt");
         }),
         FIND_TOO_MANY_STREAMS, SUBJECT_FILE, 1,
         "ondrel-cli: --add-file: 'choices.srt': more than 64 streams in all with --container\n",
         "A file holds at most 64 streams in all."},
        {"no keyframe interval", {"--container", "mkv", "--keyint", "0"},
         at(MKV, [](PageState *p) { ChangeSetting(p, SETTING_KEYINT, "0"); }), FIND_KEYINT_RANGE, SUBJECT_KEYINT, 0,
         "ondrel-cli: --keyint: not a keyframe interval: '0'\n",
         "The keyframe interval is 1 to 2147483647."},
        {"a keyframe interval past an int", {"--container", "mp4", "--keyint", "99999999999"},
         at(MP4, [](PageState *p) { ChangeSetting(p, SETTING_KEYINT, "99999999999"); }), FIND_KEYINT_RANGE,
         SUBJECT_KEYINT, 0, "ondrel-cli: --keyint: not a keyframe interval: 1 to 2147483647: '99999999999'\n",
         "The keyframe interval is 1 to 2147483647."},
        {"17 b-frames", {"--container", "mp4", "--bframes", "17"},
         at(MP4, [](PageState *p) { ChangeSetting(p, SETTING_BFRAMES, "17"); }), FIND_BFRAMES_RANGE,
         SUBJECT_BFRAMES, 0, "ondrel-cli: --bframes: not 0 to 16: '17'\n", "B-frames are 0 to 16."},
        // Past an int: the refused plan is still computed, within the models' range.
        {"b-frames past an int", {"--container", "mp4", "--vcodec", "hevc", "--bframes", "0222222222222222222222222222222"},
         at(MP4, [](PageState *p) {
             ChooseVideoFormat(p, VIDEO_HEVC);
             ChangeSetting(p, SETTING_BFRAMES, "0222222222222222222222222222222");
         }),
         FIND_BFRAMES_RANGE, SUBJECT_BFRAMES, 0,
         "ondrel-cli: --bframes: not 0 to 16: '0222222222222222222222222222222'\n", "B-frames are 0 to 16."},
        {"10000 chapters", {"--container", "mkv", "--muxer", "mkvmerge", "--chapters", "10000"},
         at(MERGE, [](PageState *p) { ChangeSetting(p, SETTING_CHAPTERS, "10000"); }), FIND_CHAPTERS_RANGE,
         SUBJECT_CHAPTERS, 0, "ondrel-cli: --chapters: not 0 to 9999: '10000'\n", "Chapters are 0 to 9999."},
        {"ac3 at 22050 Hz", {"--container", "mkv", "--a-sample-rate", "22050"},
         at(MKV, [](PageState *p) { ChangeSetting(p, SETTING_A_HZ, "22050"); }), FIND_SAMPLE_RATE, SUBJECT_GROUP, 0,
         "ondrel-cli: --a-sample-rate: not a sample rate of ac3: '22050'\n",
         "A sample rate is not one of its format's."},
        {"opus at 44100 Hz", {"--container", "mkv", "--add-audio", "opus:96k@44100"},
         at(MKV, [=](PageState *p) {
             // The row has to be there before its sample rate can be typed; it is the page's first
             // track row, index 0.
             Tracks(p, 1, FORMAT_OPUS);
             ChangeTrackText(p, 0, TRACK_HZ, "44100");
         }),
         FIND_SAMPLE_RATE, SUBJECT_ADDED, 0,
         "ondrel-cli: --add-audio: 44100 Hz is not a sample rate of opus: 'opus:96k@44100'\n",
         "A sample rate is not one of its format's."},
        {"a first pass of another length", {"--container", "mp4", "--first-pass", "choices.log", "--frames", "50"},
         at(MP4, [&](PageState *p) {
             TakeFirstPass(p, &pass, "choices.log");
             ChangeText(p, IDC_FRAMES, "50");
         }),
         FIND_FIRST_PASS_FRAMES, SUBJECT_FIRST_PASS, 0,
         "ondrel-cli: --first-pass: 'choices.log': 10 frames, the length 50\n",
         "The first pass holds another number of frames."},
    };
    // One page serves all the cases, so StartPage has to run first in each, or the choices of the
    // case before would still be in it.
    static PageState page;
    for (const Choice &c : choices) {
        SCOPED_TRACE(c.name);
        StartPage(&page);
        c.onPage(&page);
        const Finding *f = FatalFinding(page.plan);
        // The finding is dereferenced next, so a plan that isn't refused ends the whole test here.
        // The checks after it only record a failure and let the later cases run.
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->kind, c.kind);
        EXPECT_EQ(f->subject.kind, c.subject);
        EXPECT_EQ(f->subject.index, c.index);
        const char *problem = PlanProblem(page.plan);
        EXPECT_STREQ(problem ? problem : "", c.page);
        std::vector<std::string> options = c.options;
        // The first-pass case brings its own length in --frames. The others get one minute, so
        // that a missing length isn't what ondrel-cli complains about.
        if (std::find(options.begin(), options.end(), "--frames") == options.end())
            options.insert(options.end(), {"--duration", "1:00"});
        options.insert(options.end(), {"--size-kb", "10000"});
        EXPECT_EQ(CliSays(options), c.cli);
    }
}

// Plans the file is made of, but with a warning: the page says it beside the
// result, and ondrel-cli on standard error, with the same numbers.
TEST(PlanChoices, WarnedAlikeOnThePageAndTheCommandLine)
{
    // This test writes files of its own, so it doesn't depend on the other test having run.
    const std::string log = Log();
    std::ofstream("warned.log", std::ios::binary) << log;
    static FirstPassFrame frames[16];
    static FirstPass pass = ReadFirstPass(log.c_str(), (long)log.size(), frames, 16);
    ASSERT_EQ(pass.refusal, FIRST_PASS_TAKEN);
    // 3.2 s of AC3 at 48000 Hz (100 frames), read as the page's worker reads it.
    ASSERT_EQ(system("ffmpeg -v error -y -f lavfi -i sine=r=48000:d=3.2 -c:a ac3 -b:a 192k warned.ac3"), 0);
    std::ifstream in("warned.ac3", std::ios::binary);
    // The parentheses around the first iterator keep this from being parsed as the declaration of
    // a function.
    const std::string ac3((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    static AudioStreamInfo stream = ReadAudioStream(ReadMemory, (void *)&ac3, ac3.size());
    ASSERT_EQ(stream.format, FORMAT_AC3);

    // Unlike the helper of the same name in the other test, this takes a container, looks up
    // FFmpeg's choice for it when the action runs, and needs a second action.
    auto at = [](ContainerKind container, std::function<void(PageState *)> more) {
        return [=](PageState *page) {
            ChooseContainer(page, ChoiceOf(container, MUXER_FFMPEG));
            more(page);
        };
    };
    // Switches the page to a length by duration as well as filling the three fields.
    auto duration = [](PageState *page, const char *h, const char *m, const char *s) {
        Choose(page, IDC_BY_DURATION, 1);
        ChangeText(page, IDC_HOURS, h);
        ChangeText(page, IDC_MINUTES, m);
        ChangeText(page, IDC_SECONDS, s);
    };
    // The numbers in the texts follow from the inputs. For Blu-ray, 1:35:12 is 5712 s, and 45 ×
    // 10^9 bytes × 8 / 5712 s is 63025 kbps for the whole file; the video's 60148 kbps is lower
    // because audio and container take their share.
    const struct {
        const char *name;
        std::vector<std::string> options;
        std::function<void(PageState *)> onPage;
        std::string cli;
        const char *page;
    } cases[] = {
        {"blu-ray over its players' rates", {"--container", "m2ts", "--size", "45GB", "--duration", "1:35:12"},
         at(CONTAINER_M2TS, [=](PageState *p) { ChangeText(p, IDC_SIZE_PRESET, "45GB"), duration(p, "1", "35", "12"); }),
         "ondrel-cli: warning: the video's rate of 60148 kbps is over the 40000 kbps of Blu-ray's players\n"
         "ondrel-cli: warning: the whole file's rate of 63025 kbps is over the 48000 kbps of Blu-ray's players\n",
         "The video's rate of 60148 kbps is over the 40000 kbps of Blu-ray's players.\n"
         "The whole file's rate of 63025 kbps is over the 48000 kbps of Blu-ray's players."},
        {"e-ac3 copied into avi", {"--container", "avi", "--size", "700MB", "--duration", "0:10:00", "--a-format", "eac3"},
         at(CONTAINER_AVI, [=](PageState *p) {
             ChangeText(p, IDC_SIZE_PRESET, "700MB"), duration(p, "0", "10", "0");
             Choose(p, IDC_A_FORMAT, FORMAT_EAC3);
         }),
         "ondrel-cli: warning: --a-format: ffmpeg's avi writes an empty chunk per byte of eac3 it copies; "
         "choose mkv or mp4, or another format: 'eac3'\n",
         "Audio 1: ffmpeg's avi writes an empty chunk per byte of eac3 it copies; choose mkv or mp4, or another format."},
        {"a first pass and a duration typed", {"--container", "mp4", "--size", "100", "--first-pass", "warned.log", "--duration", "0:01:00"},
         at(CONTAINER_MP4, [&](PageState *p) {
             // A size without a unit is in KB, here as for --size.
             ChangeText(p, IDC_SIZE_PRESET, "100");
             TakeFirstPass(p, &pass, "warned.log");
             // The typed minute comes after the log and is still expected to lose to it: the plan
             // keeps the ten frames and warns about the difference.
             duration(p, "0", "1", "0");
         }),
         "ondrel-cli: warning: --first-pass: 'warned.log': its 10 frames (0:00:00.4) are the length, not the 0:01:00.0 given\n",
         "The first-pass log's 10 frames (0:00:00.4) are the length, not the 0:01:00.0 typed."},
        {"a group's file shorter than the video", {"--container", "mkv", "--size", "50MB", "--duration", "0:01:00", "--a-file", "warned.ac3"},
         at(CONTAINER_MKV, [&](PageState *p) {
             ChangeText(p, IDC_SIZE_PRESET, "50MB"), duration(p, "0", "1", "0");
             // The 0 is group A, which the page calls Audio 1. Its 3.2 s against the minute typed
             // above brings the warning.
             TakeFileStream(p, 0, stream, "warned.ac3");
         }),
         "ondrel-cli: warning: --a-file lasts 0:00:03.2, the video 0:01:00.0\n",
         "Audio 1's file warned.ac3 lasts 0:00:03.2, the video 0:01:00.0."},
    };
    static PageState page;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        StartPage(&page);
        c.onPage(&page);
        // A warning must not refuse the plan, so no fatal finding may be there.
        EXPECT_EQ(FatalFinding(page.plan), nullptr);
        char said[1024];
        PageWarnings(page, said, sizeof said);
        // Both the wording and the order are checked. The page's lines are parted by a newline
        // with none at the end, while ondrel-cli ends each of its lines with one.
        EXPECT_STREQ(said, c.page);
        EXPECT_EQ(CliSays(c.options), c.cli);
    }
}

} // namespace

// The test has its own main because it needs the path of ondrel-cli.
int main(int argc, char **argv)
{
    // GoogleTest takes its own flags out of argc and argv here, so the count below sees only what
    // is left: the program's name and one path.
    testing::InitGoogleTest(&argc, argv);
    if (argc != 2) {
        fprintf(stderr, "usage: web_plan_choices_test ONDREL-CLI\n");
        return 2;
    }
    g_cli = argv[1];
    return RUN_ALL_TESTS();
}
