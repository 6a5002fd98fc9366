// ondrel-cli as a process, as a script runs it: the shared recalculation cases,
// every usage error, the reverse round trip and files of any size and name.
// The command to test follows the test's own arguments: a native ondrel-cli,
// "wine ondrel-cli.exe", or the WebAssembly build under node; with
// --reference=NATIVE_CLI first, the container lines are compared with it.
#include <fcntl.h>
#include <sys/stat.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/control_ids.h"
#include "core/field_table.h"
#include "file_sizes.h"
#include "recalc_cases.h"
#include "typed_sizes.h"
#include "res/version.h"

extern char **environ;

namespace {
// The words that start the program under test. main fills them from its arguments, and RunCli puts
// them before each run's own arguments. ContainerLine swaps in the reference program for a single
// run and then puts these back.
std::vector<std::string> g_command;

// Goes by the first word being exactly "wine" with at least one more word after it. PathFor and
// the expected messages that differ on Windows follow this answer, so another spelling, such as a
// full path to wine, counts as a native run.
bool UnderWine() { return g_command.size() > 1 && g_command[0] == "wine"; }
// Declared ahead of its definition because NoFrame needs it. It starts the program to find its
// answer, so neither function may be called before main has filled g_command, for example from a
// table with static storage.
bool ReadsSources();

// The frame reader's refusal of a file without a frame of its formats; a
// build without FFmpeg's libraries says how to take a track out of another file.
std::string NoFrame()
{
    // The first part is common to both kinds of build. The second is added where ReadsSources says
    // no, and it starts with the semicolon, so that callers can put a line break straight after
    // the result in either case.
    return std::string("no ADTS AAC, AC3, E-AC3, MP3, FLAC or Ogg Opus frame in its first 64 KiB") +
           (ReadsSources() ? "" : "; extract the track first: ffmpeg -i IN -map 0:a:0 -c copy OUT.aac");
}

// What is left of one finished run: status is the exit status, or -1 when the process did not exit
// by itself, such as after a signal. Both texts have lost their carriage returns, and out stays
// empty when standard output went to a file.
struct CliRun {
    int status;
    std::string out, err;
};

// Standard output goes to a pipe, or to the file at stdoutPath.
CliRun RunCli(const std::vector<std::string> &args, const char *stdoutPath = nullptr)
{
    // The pointers collected below point into these strings, so the vector must not change again
    // before posix_spawnp has used them. It is a copy because the words of g_command serve every
    // later run too.
    std::vector<std::string> all = g_command;
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (std::string &a : all)
        argv.push_back(a.data());
    // posix_spawnp finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);

    // Index 0 of each pair is the end this process reads, index 1 the end the child writes.
    int out[2], err[2];
    EXPECT_EQ(pipe(out), 0);
    EXPECT_EQ(pipe(err), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // With a path, the child's descriptor 1 is the file instead of the pipe. The pipe is still
    // made, so the reading loop below needs no second form: it gets no bytes from it and sees its
    // end when the child exits.
    if (stdoutPath)
        posix_spawn_file_actions_addopen(&actions, 1, stdoutPath, O_WRONLY, 0);
    else
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    // The child has no use for the reading ends, so it closes the copies it would otherwise
    // inherit.
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, err[0]);
    pid_t pid;
    // posix_spawnp searches PATH for the first word, so "wine" or "node" may stand without a
    // directory. The child gets this process's environment unchanged.
    EXPECT_EQ(posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    // These copies of the writing ends must be closed before the loop: a pipe reports its end when
    // the last writing end is gone, and with these two open poll would wait for ever after the
    // child has exited.
    close(out[1]);
    close(err[1]);

    CliRun run{};
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string *texts[2] = {&run.out, &run.err};
    int open = 2;
    // Both pipes are read as their data comes. Reading one to its end first could lock up both
    // processes: the child would block on the other pipe once that was full, and so would not
    // close the first.
    while (open > 0 && poll(fds, 2, -1) > 0) {
        for (int i = 0; i < 2; ++i) {
            // POLLHUP has to count as well, since a pipe closed without data left reports that
            // alone, and the read that returns 0 is what retires it. poll skips a negative
            // descriptor, which is how a finished pipe stays in the array.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP)))
                continue;
            char buffer[4096];
            ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                texts[i]->append(buffer, size_t(n));
            } else {
                // Reached at the end of the pipe (0) and on a read error (-1) alike. Setting fd to
                // -1 takes the entry out of later polls, and the loop ends when both entries have
                // come here.
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    int status = 0;
    // Waiting comes after the pipes are drained, because a child with more output than a pipe
    // holds could not exit while nobody reads it. It also leaves no zombie process behind after
    // each of the many runs.
    waitpid(pid, &status, 0);
    // WEXITSTATUS has a meaning for a normal exit alone; -1 matches no status the tests expect, so
    // a crash fails them.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // Lines end in \r\n on Windows; the tests read them without.
    for (std::string *text : texts)
        std::erase(*text, '\r');
    return run;
}

// The JSON key of a field.
std::string Key(int id)
{
    // The id must be one that FieldById finds, as its result is dereferenced at once. The buffer
    // is turned into a string on return.
    char key[FIELD_NAME_SIZE];
    WriteJsonKey(*FieldById(id), key);
    return key;
}

// The fields whose option the cases give (each takes the field's text as it is).
const std::set<int> OPTION_FIELDS = {IDC_SIZE_PRESET, IDC_SIZE_KB,     IDC_FPS,   IDC_FRAMES,
                                     IDC_A_TRACKS,    IDC_A_IL_FRAMES, IDC_A_SIZE};

const char *const FORMATS[] = {"mp3-cbr", "mp3-vbr", "ac3"};

// What one command line cannot say, and the cases that need it.
const std::map<std::string, std::string> NOT_EXPRESSIBLE = {
    {"InterleaveEmpty", "an empty field"},
    {"AnotherFormatAfterMp3VbrKeepsOne", "several passes"},
};

// The options that give the case's inputs and choices, or nothing when one
// command line cannot express them.
std::optional<std::vector<std::string>> OptionsFor(const RecalcCase &c)
{
    // A value of 0 or more is a second format chosen after a first pass. One run of the program
    // makes one pass, so there are no options that say this.
    if (c.aFormatThen >= 0)
        return std::nullopt;
    // --json must stay the first element: SharedCase erases the first one to get the same command
    // line without it.
    std::vector<std::string> args = {"--json"};
    for (const FieldText &t : c.inputs) {
        // An empty text, or a field outside OPTION_FIELDS, ends the attempt. The caller then
        // insists that the case is listed in NOT_EXPRESSIBLE, so a new case of this sort cannot
        // drop out unnoticed.
        if (t.text[0] == '\0' || !OPTION_FIELDS.count(t.id))
            return std::nullopt;
        // Writes the option as one word, --name=text, so that texts with leading spaces or a minus
        // sign stay attached to their option.
        args.push_back(std::string("--") + FieldById(t.id)->name + "=" + t.text);
    }
    // The start-up texts of the three time fields, joined by the compiler into one H:M:S value.
    // Giving a duration is also what switches the run from counting frames to counting time.
    if (c.byDuration)
        args.push_back("--duration=" START_TEXT_HOURS ":" START_TEXT_MINUTES ":" START_TEXT_SECONDS);
    if (c.frameOverhead)
        args.push_back("--frame-overhead");
    // 2 is ac3, the start-up format, and is left to the program's default.
    if (c.aFormat != 2)
        args.push_back(std::string("--a-format=") + FORMATS[c.aFormat]);
    // Two triggers have a counterpart on the command line: 0, where the size comes from the
    // presets, and the size field in KB, which --size-kb among the inputs stands for. With another
    // trigger the case counts as not expressible.
    if (c.trigger != 0 && c.trigger != IDC_SIZE_KB)
        return std::nullopt;
    return args;
}

// Carries one row of RECALC_CASES per test; the suite below makes a test of each row.
class SharedCase : public ::testing::TestWithParam<RecalcCase> {};

// Runs a case twice. The run with --json is compared field by field, together with both colours
// and the choices made; the run without it must print the same bit rate alone and end with the
// same status.
TEST_P(SharedCase, ShowsWhatTheDialogShows)
{
    const RecalcCase &c = GetParam();
    auto args = OptionsFor(c);
    if (!args) {
        // The two checks around the skip hold the list and the cases together in both directions:
        // a case without options must be listed with its reason, and a listed case must really
        // have none.
        ASSERT_TRUE(NOT_EXPRESSIBLE.count(c.name)) << "a case no option expresses: " << c.name;
        GTEST_SKIP() << "one command line cannot express " << NOT_EXPRESSIBLE.at(c.name);
    }
    ASSERT_FALSE(NOT_EXPRESSIBLE.count(c.name)) << c.name << " is expressible after all";
    CliRun run = RunCli(*args);
    // The exit status follows the bit rate's colour alone. The size has a colour of its own, which
    // shows in size_ok and has no effect on the status.
    bool blue = c.bitrateColour == COLOUR_OK;
    EXPECT_EQ(run.status, blue ? 0 : 1);
    // A red result says why in one line; WhyARedResultIsRed checks the words.
    if (blue)
        EXPECT_EQ(run.err, "");
    else
        EXPECT_TRUE(run.err.rfind("ondrel-cli: ", 0) == 0 &&
                    std::count(run.err.begin(), run.err.end(), '\n') == 1) << run.err;
    // Tested before parsing, because parse throws on bad text and the message would then lack the
    // program's output.
    ASSERT_TRUE(nlohmann::json::accept(run.out)) << run.out;
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << "one line";
    auto json = nlohmann::json::parse(run.out);
    // Compares the texts shown, not numbers, so digits and padding count too. Fields the case does
    // not list are not looked at.
    for (const FieldText &t : c.expected)
        EXPECT_EQ(json.at(Key(t.id)), t.text) << Key(t.id);
    EXPECT_EQ(json.at("bitrate_ok"), c.bitrateColour == COLOUR_OK);
    EXPECT_EQ(json.at("size_ok"), c.sizeColour == COLOUR_OK);
    // A typed size is recognised by the case's trigger, in step with OptionsFor, which lets that
    // trigger through.
    EXPECT_EQ(json.at("size_source"), c.trigger == IDC_SIZE_KB ? "typed" : "presets");
    EXPECT_EQ(json.at("length"), c.byDuration ? "duration" : "frames");
    EXPECT_EQ(json.at("a_by"), c.aBySize ? "kb" : "kbps");
    EXPECT_EQ(json.at("frame_overhead"), c.frameOverhead);

    // Drops the leading --json that OptionsFor put there; the other options stay as they were, so
    // both runs calculate the same thing.
    args->erase(args->begin()); // without --json: the bit rate alone
    CliRun plain = RunCli(*args);
    EXPECT_EQ(plain.out, json.at("bitrate").get<std::string>() + "\n");
    EXPECT_EQ(plain.status, run.status);
}

// Each test takes the case's own name, which Google Test needs to be unique in the suite and made
// of letters and digits, without spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, SharedCase, ::testing::ValuesIn(RECALC_CASES),
                         [](const auto &info) { return std::string(info.param.name); });

// Holds the set of key names, and the values that one mixed command line gives. A key added to the
// program's object fails this test until it is listed here as well.
TEST(Cli, EveryKeyOfTheJsonObject)
{
    CliRun run = RunCli({"--json", "--mode", "divx", "--b-kb", "700", "--duration", "5:00"});
    EXPECT_EQ(run.status, 0);
    auto json = nlohmann::json::parse(run.out);
    std::vector<std::string> keys;
    for (auto &item : json.items())
        keys.push_back(item.key());
    // Grouped by meaning for the reader; both lists are sorted before they are compared, so the
    // order here has no effect.
    const std::vector<std::string> expected = {
        "size", "multiplier", "divisor", "size_kb", "bitrate", "fps", "hours", "minutes",
        "seconds", "frames", "a_tracks", "a_kbps", "a_kb", "a_interleave", "a_delay",
        "b_tracks", "b_kbps", "b_kb", "b_interleave", "b_delay", "a_format", "b_format",
        "bitrate_ok", "size_ok", "size_source", "length", "a_by", "b_by", "frame_overhead",
        "mode", "container", "muxer", "streams", "values"};
    std::vector<std::string> sorted = expected;
    std::sort(keys.begin(), keys.end());
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(keys, sorted);
    EXPECT_EQ(json.at("mode"), "divx");
    // No option asks for the frame overhead here: choosing the divx mode has switched it on.
    EXPECT_EQ(json.at("frame_overhead"), true);
    // Giving --b-kb is what makes group B count by size, though the group has no tracks and so
    // adds nothing to the values.
    EXPECT_EQ(json.at("b_by"), "kb");
    EXPECT_EQ(json.at("b_kb"), "700");
    EXPECT_EQ(json.at("hours"), "0");
    EXPECT_EQ(json.at("minutes"), "5");
    // The seconds keep the two digits of "5:00" as typed, while the hours, which were left out,
    // are filled in as a plain 0.
    EXPECT_EQ(json.at("seconds"), "00");
    // 5 minutes are 300 seconds, and at the start-up rate of 25 frames per second that makes 7500
    // frames.
    EXPECT_EQ(json.at("frames"), "7500");
    EXPECT_EQ(json.at("container"), nullptr);
    EXPECT_EQ(json.at("values").at("overhead_parts_kb"), nullptr);
    // DivX: 24 bytes per frame; audio A's one track: a 24-byte chunk per frame.
    EXPECT_EQ(json.at("values").at("overhead_kb"), 7500 * 24 / 1024.0 + 7500 * 24 / 1024.0);
    // 192 kbps over 300 seconds, in KB of 1024 bytes: 1 KB per second is 8.192 kbps, so the audio
    // takes 57600 / 8.192 = 7031.25 KB.
    EXPECT_EQ(json.at("values").at("a_kb"), 192 * 300 / 8.192);
    EXPECT_EQ(json.at("values").at("b_kb"), 0); // no track
}

// Without its line break, which the two tests that use it add themselves.
const char TRY_HELP[] = "Try 'ondrel-cli --help' for more information.";

// Each line: the arguments, what the first line on standard error begins with,
// and whether the line pointing to --help follows it (an argument that is no
// option at all); no other line may.
TEST(Cli, UsageErrors)
{
    const struct {
        std::vector<std::string> args;
        std::string message;
        bool tryHelp;
    } errors[] = {
        {{"--fpss", "25"}, "ondrel-cli: --fpss: unknown option; did you mean '--fps'?\n", true},
        {{"--hlep"}, "ondrel-cli: --hlep: unknown option; did you mean '--help'?\n", true},
        {{"--hepl"}, "ondrel-cli: --hepl: unknown option; did you mean '--help'?\n", true}, // a swap
        {{"--verisons"}, "ondrel-cli: --verisons: unknown option; did you mean '--version'?\n", true},
        {{"--jsno=1"}, "ondrel-cli: --jsno: unknown option; did you mean '--json'?\n", true},
        {{"--frame-overheads"},
         "ondrel-cli: --frame-overheads: unknown option; did you mean '--frame-overhead'?\n", true},
        {{"--hxyz"}, "ondrel-cli: --hxyz: unknown option\n", true},      // three edits from --help
        {{"--a-kbs", "1"}, "ondrel-cli: --a-kbs: unknown option\n", true}, // near --a-kbps and --a-kb
        {{"--HELP"}, "ondrel-cli: --HELP: unknown option\n", true},       // names as spelled
        {{"-x"}, "ondrel-cli: -x: unknown option\n", true},
        {{"--json", "-xh"}, "ondrel-cli: -x: unknown option\n", true},
        {{"-H"}, "ondrel-cli: -H: unknown option\n", true},
        {{"25"}, "ondrel-cli: unexpected argument '25'\n", true},
        {{"--fps", "25", "extra"}, "ondrel-cli: unexpected argument 'extra'\n", true},
        {{"--", "--fps"}, "ondrel-cli: unexpected argument '--fps'\n", true},
        {{"-"}, "ondrel-cli: unexpected argument '-'\n", true},
        {{"--a-k", "1"}, "ondrel-cli: --a-k: ambiguous option", false},
        {{"--fps"}, "ondrel-cli: --fps: missing value", false},
        {{"--json=yes"}, "ondrel-cli: --json: takes no value", false},
        {{"--fps", "25", "--fps", "30"}, "ondrel-cli: --fps: given twice", false},
        {{"-h", "-h"}, "Usage: ", false}, // help at the first; nothing else is read
        {{"--fps", "25x"}, "ondrel-cli: --fps: not a number or A/B: '25x'", false},
        {{"--fps="}, "ondrel-cli: --fps: not a number or A/B: ''", false},
        {{"--fps", "inf"}, "ondrel-cli: --fps: not a number or A/B: 'inf'", false},
        {{"--fps", "0x10"}, "ondrel-cli: --fps: not a number or A/B: '0x10'", false},
        {{"--fps", std::string(64, '1')}, "ondrel-cli: --fps: not a number", false},
        {{"--fps", "25/0"}, "ondrel-cli: --fps: B of A/B is zero: '25/0'", false},
        {{"--fps", "25/000"}, "ondrel-cli: --fps: B of A/B is zero: '25/000'", false},
        {{"--fps", "1.5/2"}, "ondrel-cli: --fps: not a number or A/B: '1.5/2'", false},
        {{"--fps", "/2"}, "ondrel-cli: --fps: not a number or A/B: '/2'", false},
        {{"--fps", "25/"}, "ondrel-cli: --fps: not a number or A/B: '25/'", false},
        {{"--fps", "-25/1"}, "ondrel-cli: --fps: not a number or A/B: '-25/1'", false},
        {{"--fps", "1/2/3"}, "ondrel-cli: --fps: not a number or A/B: '1/2/3'", false},
        {{"--fps", std::string(64, '1') + "/1"}, "ondrel-cli: --fps: not a number or A/B", false},
        {{"--fps", "25k"}, "ondrel-cli: --fps: not a number or A/B: '25k'", false},
        {{"--a-kbps", "128kk"}, "ondrel-cli: --a-kbps: not a number of kbps: '128kk'", false},
        {{"--b-kbps", "128M"}, "ondrel-cli: --b-kbps: not a number of kbps: '128M'", false},
        {{"--bitrate", "k"}, "ondrel-cli: --bitrate: not a number of kbps: 'k'", false},
        {{"--bitrate", "2500 k"}, "ondrel-cli: --bitrate: not a number of kbps: '2500 k'", false},
        {{"--a-kb", "128k"}, "ondrel-cli: --a-kb: not a number: '128k'", false},
        {{"--size-kb", "700MB"}, "ondrel-cli: --size-kb: not a number: '700MB'", false},
        {{"--frames", "1.5"}, "ondrel-cli: --frames: not 1 to 63 decimal digits: '1.5'", false},
        {{"--a-tracks", "-1"}, "ondrel-cli: --a-tracks: not 1 to 63 decimal digits: '-1'", false},
        {{"--size", "D9"}, "ondrel-cli: --size: " NOT_A_SIZE ": 'D9'", false},
        {{"--size", "700mb"}, "ondrel-cli: --size: mb is no unit (units: " SIZE_UNITS "; b is a bit)", false},
        {{"--size", "700Mb"}, "ondrel-cli: --size: Mb is no unit (units: " SIZE_UNITS "; b is a bit)", false},
        {{"--size", "700kb"}, "ondrel-cli: --size: kb is no unit (units: " SIZE_UNITS "; b is a bit)", false},
        {{"--size", "700gb"}, "ondrel-cli: --size: gb is no unit (units: " SIZE_UNITS "; b is a bit)", false},
        {{"--size", "700XB"}, "ondrel-cli: --size: " NOT_A_SIZE ": '700XB'", false},
        {{"--size", "700  MB"}, "ondrel-cli: --size: " NOT_A_SIZE ": '700  MB'", false},
        {{"--size", " 700MB"}, "ondrel-cli: --size: " NOT_A_SIZE ": ' 700MB'", false},
        {{"--size", "MB"}, "ondrel-cli: --size: " NOT_A_SIZE ": 'MB'", false},
        {{"--size", "1eMB"}, "ondrel-cli: --size: " NOT_A_SIZE ": '1eMB'", false},
        {{"--size", "1e999KB"}, "ondrel-cli: --size: a size that is not finite: '1e999KB'", false},
        {{"--size", "1e308 GiB"}, "ondrel-cli: --size: a size that is not finite: '1e308 GiB'", false},
        {{"--duration", "1:2:3:4"}, "ondrel-cli: --duration: not a duration [[H:]M:]S: '1:2:3:4'", false},
        {{"--a-format", "wma"},
         "ondrel-cli: --a-format: not mp3-cbr, mp3-vbr, ac3, aac, eac3, opus or flac: 'wma'", false},
        {{"--a-format", "mp3"},
         "ondrel-cli: --a-format: not mp3-cbr, mp3-vbr, ac3, aac, eac3, opus or flac: 'mp3'", false},
        {{"--mode", "h264"}, "ondrel-cli: --mode: not xvid or divx: 'h264'", false},
        {{"--b-file", "no-such-file.wav"},
         "ondrel-cli: --b-file: 'no-such-file.wav': No such file or directory\n", false},
        {{"--a-file", "."}, "ondrel-cli: --a-file: '.': is a directory\n", false},
        {{"--frames", "1", "--hours", "1"}, "ondrel-cli: --hours: conflicts with --frames", false},
        {{"--seconds", "5", "--frames", "1"}, "ondrel-cli: --frames: conflicts with --seconds", false},
        {{"--duration", "5", "--minutes", "1"}, "ondrel-cli: --minutes: conflicts with --duration", false},
        {{"--divisor", "2", "--size-kb", "1"}, "ondrel-cli: --size-kb: conflicts with --divisor", false},
        {{"--bitrate", "1000", "--size", "1 CD"}, "ondrel-cli: --size: conflicts with --bitrate", false},
        {{"--size-kb", "1", "--bitrate", "1"}, "ondrel-cli: --bitrate: conflicts with --size-kb", false},
        {{"--b-kbps", "1", "--b-kb", "1"}, "ondrel-cli: --b-kb: conflicts with --b-kbps", false},
        {{"--frame-overhead", "--no-frame-overhead"},
         "ondrel-cli: --no-frame-overhead: conflicts with --frame-overhead", false},
        // Control characters never reach the terminal: C0, DEL, and C1 in UTF-8.
        {{"--size", "\x1b]2;x\a"}, "ondrel-cli: --size: " NOT_A_SIZE ": '\\033]2;x\\007'\n", false},
        {{"--mode", "x\ny\x7f"}, "ondrel-cli: --mode: not xvid or divx: 'x\\012y\\177'\n", false},
        {{"--mode", "\u009b31m\u00e9"}, "ondrel-cli: --mode: not xvid or divx: '\\302\\23331m\u00e9'\n",
         false},
        {{"--\x1b[2J"}, "ondrel-cli: --\\033[2J: unknown option\n", true},
        {{"\x1b[2J"}, "ondrel-cli: unexpected argument '\\033[2J'\n", true},
    };
    for (const auto &e : errors) {
        CliRun run = RunCli(e.args);
        SCOPED_TRACE(::testing::PrintToString(e.args));
        if (e.message == "Usage: ") {
            EXPECT_EQ(run.status, 0);
            EXPECT_EQ(run.out.rfind(e.message, 0), 0u);
            continue;
        }
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err.rfind(e.message, 0), 0u) << run.err;
        std::string last = run.err.substr(run.err.find('\n') + 1);
        EXPECT_EQ(last, e.tryHelp ? std::string(TRY_HELP) + "\n" : "") << run.err;
    }
}

// Each line: the arguments (with --json), then the JSON texts they give.
TEST(Cli, InputPeopleType)
{
    using Texts = std::map<std::string, std::string>;
    // A row names just the keys that matter to it. The sizes are in KB of 1024 bytes: 700MB is
    // 700,000,000 / 1024 = 683593.75, while 700MiB is 700 x 1024 = 716800.
    const struct {
        std::vector<std::string> args;
        Texts texts;
    } runs[] = {
        // 1024-based units in any case; 1000-based and KB exactly so spelled.
        {{"--size", "700MiB"}, {{"size", "716800"}, {"size_kb", "716800.000"}, {"bitrate", "890.612"}}},
        {{"--size", "700 mib"}, {{"size", "716800"}}},
        {{"--size", "1.5GIB"}, {{"size", "1572864"}}},
        {{"--size", "2048kib"}, {{"size", "2048"}}},
        {{"--size", "700MB"}, {{"size", "683593.75"}, {"size_kb", "683593.750"}}},
        {{"--size", "4.7GB"}, {{"size", "4589843.75"}}},
        {{"--size", "4.7 GB"}, {{"size", "4589843.75"}}},
        {{"--size", "3 kB"}, {{"size", "2.9296875"}}},
        {{"--size", "700KB"}, {{"size", "700"}, {"bitrate", "-196"}}},
        {{"--size", "0.1KB"}, {{"size", "0.10000000000000001"}}}, // %.17g
        {{"--size", "-1e3 KB"}, {{"size", "-1000"}}},
        {{"--size", "700"}, {{"size", "700"}, {"bitrate", "-196"}}},
        // Still the preset: multiplier and divisor scale it, the source stays.
        {{"--size", "700MB", "--divisor", "2"},
         {{"size_kb", "341796.875"}, {"size_source", "presets"}}},
        {{"--size", "700MB", "--multiplier", "2"}, {{"size_kb", "1367187.500"}}},
        // Names in any case.
        {{"--size", "1 cd"}, {{"size", "  716800       1 CD"}}},
        {{"--size", "d5"}, {{"size", "4589843.7    D5"}}},
        {{"--size", "d5/3"}, {{"size", "1529947.9    D5/3"}}},
        {{"--size", "1529947.9    d5/3"}, {{"size", "1529947.9    D5/3"}}},
        {{"--a-format", "AC3"}, {{"a_format", "ac3"}}},
        {{"--a-format", "Mp3-Vbr"}, {{"a_format", "mp3-vbr"}, {"a_interleave", "1"}}},
        {{"--b-format", "MP3-CBR"}, {{"b_format", "mp3-cbr"}}},
        {{"--mode", "XviD"}, {{"mode", "xvid"}, {"frame_overhead", "false"}}},
        {{"--mode", "DivX"}, {{"mode", "divx"}, {"frame_overhead", "true"}}},
        // A/B frames per second.
        {{"--fps", "24000/1001"}, {{"fps", "23.976023976023978"}}},
        {{"--fps", "30000/1001"}, {{"fps", "29.970029970029969"}}},
        {{"--fps", "25/1"}, {{"fps", "25"}, {"bitrate", "2124.188"}}},
        {{"--fps", "0/1"}, {{"fps", "0"}, {"bitrate", "nan"}}},
        {{"--fps", "50/2"}, {{"fps", "25"}}},
        {{"--fps", "23.976"}, {{"fps", "23.976"}}},
        // kbps as ffmpeg writes them.
        {{"--a-kbps", "128k"}, {{"a_kbps", "128"}, {"bitrate", "2188.188"}}},
        {{"--a-kbps", "128K"}, {{"a_kbps", "128"}}},
        {{"--b-kbps", "96.5k"}, {{"b_kbps", "96.5"}}},
        {{"--bitrate", "2500k"}, {{"size_kb", "1777675.703"}, {"bitrate", "2500.000"}}},
        {{"--bitrate", "2500"}, {{"size_kb", "1777675.703"}}},
        // The parts of a duration left out are 0.
        {{"--minutes", "45"},
         {{"hours", "0"}, {"minutes", "45"}, {"seconds", "0"}, {"frames", "67500"}, {"length", "duration"}}},
        {{"--hours", "2"},
         {{"hours", "2"}, {"minutes", "0"}, {"seconds", "0"}, {"frames", "180000"}, {"bitrate", "1543.941"}}},
        {{"--seconds", "90"}, {{"hours", "0"}, {"minutes", "0"}, {"seconds", "90"}, {"frames", "2250"}}},
        {{"--hours", "1", "--seconds", "5"}, {{"hours", "1"}, {"minutes", "0"}, {"seconds", "5"}}},
        {{"--duration", "45:00"}, {{"hours", "0"}, {"minutes", "45"}, {"seconds", "00"}}},
        {{"--frames", "1000"}, {{"frames", "1000"}, {"length", "frames"}}},
    };
    for (const auto &r : runs) {
        std::vector<std::string> args = r.args;
        // Added here rather than in the rows, so that the table shows what a user would type.
        args.push_back("--json");
        CliRun run = RunCli(args);
        SCOPED_TRACE(::testing::PrintToString(args));
        ASSERT_TRUE(nlohmann::json::accept(run.out)) << run.out << run.err;
        auto json = nlohmann::json::parse(run.out);
        for (const auto &[key, text] : r.texts) {
            const auto &value = json.at(key);
            // Strings are compared without their quotes and other values by their JSON text, so
            // the table can say "true" for a Boolean.
            EXPECT_EQ(value.is_string() ? value.get<std::string>() : value.dump(), text) << key;
        }
        // The expected status is taken from the result itself. 700KB, for example, gives a bit
        // rate of -196, which is red, and the run must then exit with 1 though the row says
        // nothing about it.
        bool red = json.at("bitrate_ok") == false;
        EXPECT_EQ(run.status, red ? 1 : 0);
    }
}

// When standard output cannot take the output, that is the failure, whatever
// was asked: help, version, a blue or a red result.
TEST(Cli, WriteErrorsExitThree)
{
    // The empty braces are a run without arguments, which prints the start-up result. --size 700
    // stands for the red results, and --bitrate for the reverse calculation.
    const std::vector<std::string> runs[] = {
        {"--help"}, {"-h"}, {"--version"}, {}, {"--json"}, {"--size", "700"}, {"--bitrate", "1000"},
    };
    for (const auto &args : runs) {
        // /dev/full can be opened for writing, but each write to it fails with "No space left on
        // device", as on a full disk.
        CliRun run = RunCli(args, "/dev/full");
        SCOPED_TRACE(::testing::PrintToString(args));
        // 3 must win over the status the run would have had, 1 for the red result among them.
        EXPECT_EQ(run.status, 3);
        const std::string WRITE_ERROR = "ondrel-cli: write error: No space left on device\n";
        // Keeps the subtraction in the next statement from going below zero, which for an unsigned
        // size would wrap round.
        ASSERT_GE(run.err.size(), WRITE_ERROR.size());
        // The end alone is compared, since a red result puts its reason on standard error before
        // the write error.
        EXPECT_EQ(run.err.substr(run.err.size() - WRITE_ERROR.size()), WRITE_ERROR) << "the last line";
    }
}

// Each line: the arguments of a red result, and the one line on standard error
// that says why: the first cause that applies.
// Each typed size as the command line takes it: its KB in the JSON, or the
// refusal as a usage error with the reason word for word.
TEST(Cli, TypedSizes)
{
    for (const TypedSize &t : TYPED_SIZES) {
        SCOPED_TRACE(std::string("'") + t.text + "'");
        CliRun run = RunCli({"--json", "--size", t.text});
        if (std::isnan(t.kb)) {
            EXPECT_EQ(run.status, 2);
            EXPECT_EQ(run.err, std::string("ondrel-cli: --size: ") + t.reason + ": '" + t.text + "'\n");
            continue;
        }
        ASSERT_NE(run.status, 2) << run.err;
        // Three decimals, the tie the runtime's to round.
        double kb = std::stod(nlohmann::json::parse(run.out).at("size_kb").get<std::string>());
        EXPECT_TRUE(kb == t.kb || std::abs(kb - t.kb) <= 0.0005 + 1e-9) << kb;
    }
}

// Each line: the arguments of a red result, and the one line on standard error
// that says why: the first cause that applies.
TEST(Cli, WhyARedResultIsRed)
{
    // Rows with two causes fix which is named. By duration, a length of zero comes before a frame
    // rate of zero; by frames it is the other way round. Likewise a divisor of zero comes before
    // an interleave of zero.
    const struct {
        std::vector<std::string> args;
        std::string reason;
    } runs[] = {
        {{"--frames", "0"}, "the length is zero"},
        {{"--duration", "0"}, "the length is zero"},
        {{"--duration", "0", "--fps", "0"}, "the length is zero"},
        {{"--fps", "0"}, "the frame rate is zero"},
        {{"--fps", "0/7"}, "the frame rate is zero"},
        {{"--frames", "0", "--fps", "0"}, "the frame rate is zero"},
        {{"--seconds", "-5"}, "the length is negative"},
        {{"--fps", "-25"}, "the length is negative"},
        // By duration the frame rate only counts the frames: zero counts none.
        {{"--fps", "0", "--duration", "1:30:00", "--size", "700"},
         "the audio and overhead (126562.500 KB) exceed the target (700.000 KB)"},
        {{"--divisor", "0"}, "the divisor is zero"},
        {{"--divisor", "0", "--a-interleave", "0"}, "the divisor is zero"},
        {{"--a-interleave", "0"}, "audio A has tracks and an interleave of zero"},
        {{"--b-tracks", "2", "--b-interleave", "0"}, "audio B has tracks and an interleave of zero"},
        {{"--size-kb", "1e999"}, "the target size is not finite"},
        {{"--multiplier", "1e308", "--size", "1e308"}, "the target size is not finite"},
        {{"--a-kbps", "1e308"}, "the bit rate is not finite"},
        {{"--size", "700"},
         std::string("the audio and overhead (") + Tie("129726.562", "129726.563") +
             " KB) exceed the target (700.000 KB)"},
        {{"--size", "700MB", "--a-tracks", "8"},
         "the audio and overhead (1037812.500 KB) exceed the target (683593.750 KB)"},
        {{"--size", "-1"}, std::string("the audio and overhead (") + Tie("129726.562", "129726.563") +
                               " KB) exceed the target (-1.000 KB)"},
        {{"--bitrate", "-1"}, std::string("the audio and overhead (") + Tie("129726.562", "129726.563") +
                                  " KB) exceed the target (129067.383 KB)"},
        {{"--frames", "1", "--size", "1e6"}, "the bit rate is above 64000 kbps"},
        {{"--bitrate", "64000.5"}, "the bit rate is above 64000 kbps"},
    };
    // The start-up audio is 126562.5 KB and its overhead 135000 x 24 / 1024 = 3164.0625 KB,
    // together 129726.5625: an exact tie at three decimals, which C runtimes round either way,
    // hence Tie in the rows. Eight tracks make 8 x 129726.5625 = 1037812.5.
    for (const auto &r : runs) {
        CliRun run = RunCli(r.args);
        SCOPED_TRACE(::testing::PrintToString(r.args));
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "ondrel-cli: " + r.reason + "\n");
        // Red is a result and not a refusal: the number goes to standard output as usual, and the
        // reason to standard error.
        EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << "the result is still printed";
    }
    // The same zero frame rate as in the table, but with the larger start-up target: no frames are
    // counted, the audio fits, and so there is nothing to report.
    EXPECT_EQ(RunCli({"--fps", "0", "--duration", "1:30:00"}).err, "") << "blue: nothing said";
}

// The values behind the texts: S, T, N and how the target splits, as JSON
// numbers that read back to the doubles; null where not finite.
TEST(Cli, JsonValues)
{
    // The float must be kept. It differs from 8.192 by about 5 parts in 10^8, and the rate below
    // is checked to 1 part in 10^9, so the exact constant would fail.
    const double KB_PER_SECOND_TO_KBPS = double(8.192f); // the dialog's single-precision constant
    // A is 192 kbps over 5400 seconds: 1036800 / 8.192 = 126562.5 KB, exact in a double, which
    // lets the rows compare without a tolerance.
    const double S = 1529947.9, A = 126562.5;                // the start-up target and audio
    const double FRAME = 0.0234375, VBR_CHUNK = 0.03515625;  // 24 and 36 bytes in KB
    using Values = std::map<std::string, std::optional<double>>;
    // An empty optional stands for a JSON null. The interleave rows differ on purpose: an ac3
    // track with 25 writes one chunk per 25 frames, while mp3-vbr keeps a chunk for each frame,
    // whatever was asked.
    const struct {
        std::vector<std::string> args;
        Values values;
    } runs[] = {
        {{}, {{"size_kb", S}, {"seconds", 5400}, {"frames", 135000}, {"a_kb", A}, {"b_kb", 0},
              {"overhead_kb", 135000 * FRAME}}},
        {{"--mode", "divx"}, {{"overhead_kb", 2 * 135000 * FRAME}}},
        {{"--a-interleave", "25"}, {{"overhead_kb", 135000 * FRAME / 25}}},
        {{"--a-format", "mp3-vbr", "--a-interleave", "25"}, {{"overhead_kb", 135000 * VBR_CHUNK}}},
        {{"--a-tracks", "3", "--b-tracks", "2", "--b-kb", "1000"},
         {{"a_kb", 3 * A}, {"b_kb", 2000}, {"overhead_kb", 5 * 135000 * FRAME}}},
        {{"--duration", "1:30:00", "--fps", "23.976"},
         {{"seconds", 5400}, {"frames", 5400 * 23.976}, {"overhead_kb", 5400 * 23.976 * FRAME}}},
        {{"--size", "700MB", "--divisor", "2"}, {{"size_kb", 700e6 / 1024 / 2}}},
        {{"--size-kb", "1e999"}, {{"size_kb", std::nullopt}, {"video_kb", std::nullopt},
                                  {"bitrate_kbps", std::nullopt}}},
        {{"--fps", "0", "--frames", "100"}, {{"seconds", std::nullopt}, {"frames", 100}}},
    };
    for (const auto &r : runs) {
        std::vector<std::string> args = r.args;
        args.push_back("--json");
        CliRun run = RunCli(args);
        SCOPED_TRACE(::testing::PrintToString(args));
        // ordered_json keeps the keys as the program wrote them. The plain json type sorts them,
        // and the comparison of their order below would then say nothing.
        auto values = nlohmann::ordered_json::parse(run.out).at("values");
        std::vector<std::string> keys;
        for (auto &item : values.items())
            keys.push_back(item.key());
        EXPECT_EQ(keys, (std::vector<std::string>{"size_kb", "seconds", "frames", "a_kb", "b_kb",
                                                  "added_kb", "overhead_kb", "video_kb",
                                                  "bitrate_kbps", "overhead_parts_kb",
                                                  "uncertainty_kb"}));
        EXPECT_TRUE(values.at("overhead_parts_kb").is_null()); // no container
        EXPECT_TRUE(values.at("uncertainty_kb").is_null());    // nor its bound
        for (const auto &[key, value] : r.values) {
            // The sign of an infinity or a NaN is lost in JSON, so a null is all that can be
            // checked.
            if (value)
                EXPECT_EQ(values.at(key), *value) << key;
            else
                EXPECT_TRUE(values.at(key).is_null()) << key;
        }
        // Without a finite rate there is no sum to test. The rows with --size-kb 1e999 and with a
        // frame rate of zero end here.
        if (values.at("bitrate_kbps").is_null())
            continue;
        // The parts add up to the target, and the video's part gives the rate.
        double sizeKb = values.at("size_kb"), video = values.at("video_kb");
        // added_kb is left out of the sum, as no row here adds a track beside the groups.
        double parts = double(values.at("a_kb")) + double(values.at("b_kb")) +
                       double(values.at("overhead_kb")) + video;
        // The tolerance is relative to the target, since adding the four parts again in another
        // order may differ in the last bits.
        EXPECT_NEAR(parts, sizeKb, 1e-9 * sizeKb);
        double rate = values.at("bitrate_kbps");
        EXPECT_NEAR(video * KB_PER_SECOND_TO_KBPS / double(values.at("seconds")), rate, 1e-9 * rate);
        char text[64];
        std::snprintf(text, sizeof text, "%.3f", rate);
        // The text shown must be the JSON number rounded to three decimals. The output is parsed
        // afresh because bitrate lies outside values.
        EXPECT_EQ(nlohmann::json::parse(run.out).at("bitrate"), text);
    }
}

TEST(Cli, AcceptsWhatTheDialogAccepts)
{
    // The start-up video part is 1529947.9 - 126562.5 - 3164.0625 KB, which over 5400 seconds
    // gives 2124.188 kbps. Divx counts 24 bytes a frame once more, 3164.0625 KB or 4.8 kbps, hence
    // 2119.388.
    const struct {
        std::vector<std::string> args;
        std::string out;
    } runs[] = {
        {{}, "2124.188\n"},
        {{"--a-format", "mp3-vbr", "--a-interleave", "24"}, "2121.788\n"}, // the pass forces 1
        {{"--mode", "divx"}, "2119.388\n"},
        {{"--mode=divx", "--no-frame-overhead"}, "2124.188\n"},
        {{"--no-frame", "--mode", "divx"}, "2124.188\n"}, // the mode first, whatever the order
        {{"--mul", "1", "--fp", "25"}, "2124.188\n"},  // abbreviations
        {{"--size", "1529947.9    D5/3"}, "2124.188\n"},
        {{"--size", "  716800       1 CD", "--fps", "23.976"}, "846.268\n"},
        {{"--size", "1 CD", "--fps", "23.976"}, "846.268\n"},
        {{"--hours", "2", "--minutes", "30"}, "1195.793\n"}, // 2, 30 and 0
        {{"--duration", "2:30:0.000"}, "1195.793\n"},
        {{"--hours", "1", "--minutes", "30", "--seconds", "-5", "--"}, "2126.339\n"},
        {{"--fps", "0"}, "nan\n"}, // infinities come from arithmetic only
    };
    for (const auto &r : runs) {
        CliRun run = RunCli(r.args);
        SCOPED_TRACE(::testing::PrintToString(r.args));
        // No --json here, so the whole of standard output is the one number and its line break.
        EXPECT_EQ(run.out, r.out);
        // The row that prints nan is the one red result of the table.
        EXPECT_EQ(run.status, r.out == "nan\n" ? 1 : 0);
    }
}

TEST(Cli, HelpAndVersion)
{
    // The version comes from the same header the program is built with, so a new release needs no
    // change here.
    const std::string VERSION = "ondrel-cli " ONDREL_VERSION_TEXT "\n"
                                "Copyright (c) 2026 the Ondrel developers\n"
                                "Released under the MIT License.\n";
    // The last of the three is an abbreviation, which has to act as the full name does.
    for (const char *option : {"--version", "-V", "--vers"}) {
        CliRun version = RunCli({option});
        EXPECT_EQ(version.status, 0) << option;
        EXPECT_EQ(version.out, VERSION) << option;
    }
    CliRun help = RunCli({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    // Samples of the text, not all of it: options, a start-up value in brackets, tool versions and
    // terms that a user has to find there.
    for (const char *option : {"--size SIZE", "--b-file PATH", "--no-frame-overhead", "--json",
                               "[25.000]", "ffmpeg", "-h, --help", "-V, --version", "24000/1001",
                               "--container NAME", "--b-sample-rate HZ",
                               "ffmpeg 5.1 and mkvmerge 74", "--mux (--muxer)", "values.uncertainty_kb",
                               "empty chunk"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    // Walks through the help line by line, with start at the beginning of each. No line may be
    // wider than 80 characters, so that a terminal of that width does not wrap it.
    size_t start = 0;
    for (size_t end; (end = help.out.find('\n', start)) != std::string::npos; start = end + 1)
        EXPECT_LE(end - start, 80u) << help.out.substr(start, end - start);
    // After the loop start lies behind the last line break. That is the text's size exactly when
    // nothing follows the break.
    EXPECT_EQ(start, help.out.size()) << "ends with a line break";

    // The same help from every switch that asks for it; "/?" is the help
    // switch of Windows programs only.
    const struct {
        std::vector<std::string> args;
        bool windowsOnly;
    } switches[] = {{{"-h"}, false}, {{"--he"}, false}, {{"--fps", "30", "-h"}, false},
                    {{"/?"}, true}, {{"--fps", "30", "/?"}, true}};
    // All output is compared with the --help run above, so a switch that printed a shorter help
    // would fail.
    for (const auto &s : switches) {
        CliRun run = RunCli(s.args);
        SCOPED_TRACE(::testing::PrintToString(s.args));
        // A native build reads "/?" as a stray argument, which is a usage error with the pointer
        // to --help.
        if (s.windowsOnly && !UnderWine()) {
            EXPECT_EQ(run.status, 2);
            EXPECT_EQ(run.err, "ondrel-cli: unexpected argument '/?'\n" + std::string(TRY_HELP) + "\n");
            continue;
        }
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, help.out);
        EXPECT_EQ(run.err, "");
    }
}

// --bitrate V prints the size S that gives V; that size typed with --size-kb
// then gives V back, to within the rounding of the two printed texts.
TEST(Cli, ReverseRoundTrip)
{
    // The rate becomes 2124.188 x 5400 / 8.192 KB of video, with the single-precision constant,
    // plus 129726.5625 KB of audio and overhead. It is not quite the start-up size of 1529947.9
    // because 2124.188 is itself rounded.
    EXPECT_EQ(RunCli({"--bitrate", "2124.188"}).out, "1529948.078\n");
    // seconds repeats the length that the options give, for the tolerance below: 1:35:12 is 5712
    // seconds, and one frame at 16 frames per second is 0.0625.
    const struct {
        std::vector<std::string> args;
        double seconds;
    } inputs[] = {
        {{}, 5400},
        {{"--fps", "23.976", "--duration", "1:35:12", "--mode", "divx"}, 5712},
        {{"--frames", "1", "--fps", "16", "--a-tracks", "2", "--b-tracks", "1", "--b-kb", "1e5"},
         0.0625},
    };
    for (const auto &in : inputs) {
        // The last two lie on both sides of the limit of 64000 kbps: 70000 is red in either
        // direction, and still has to come back as the same rate.
        for (const char *V : {"0.5", "800.5", "2124.188", "63999", "70000"}) {
            std::vector<std::string> args = in.args;
            args.insert(args.end(), {"--bitrate", V});
            CliRun size = RunCli(args);
            // The next step cuts off the final line break, and size() - 1 of an empty text would
            // wrap round.
            ASSERT_FALSE(size.out.empty());
            std::vector<std::string> typed = in.args;
            typed.insert(typed.end(), {"--size-kb", size.out.substr(0, size.out.size() - 1), "--json"});
            CliRun forward = RunCli(typed);
            SCOPED_TRACE(::testing::PrintToString(typed));
            auto json = nlohmann::json::parse(forward.out);
            // The typed size must be shown again exactly as it was printed.
            EXPECT_EQ(json.at("size_kb").get<std::string>() + "\n", size.out);
            EXPECT_EQ(json.at("size_source"), "typed");
            double rate = std::atof(json.at("bitrate").get<std::string>().c_str());
            // Each printed text is off by up to 0.0005. For the size in KB that is 0.0005 x 8.192
            // / seconds in kbps, to which the rate's own 0.0005 is added: about 0.066 kbps for the
            // single frame of 0.0625 seconds, and hardly more than 0.0005 for 5400.
            double tolerance = 0.0005 * 8.192 / in.seconds + 0.0005;
            EXPECT_LE(std::fabs(rate - std::atof(V)), tolerance) << json.at("bitrate");
            EXPECT_EQ(forward.status, std::atof(V) <= 64000 ? 0 : 1);
            EXPECT_EQ(size.status, forward.status);
        }
    }
}

// A path as the command's runtime spells it.
std::string PathFor(const std::string &path)
{
    // The tests make their files with this system's calls, so they keep the Unix path for that and
    // use this form for the program's arguments and for messages that quote them.
    if (!UnderWine())
        return path;
    // Wine shows the root of the file system as drive Z:, so /tmp/a becomes Z:\tmp\a. The path
    // must be absolute for this to hold.
    std::string windows = "Z:" + path;
    std::replace(windows.begin(), windows.end(), '/', '\\');
    return windows;
}

// A red result's reason counts every stream the plan holds: added tracks,
// attached files and subtitles each make the part that exceeds the target,
// which is the target less the video's share (negative here).
TEST(Cli, ARedReasonCountsEveryStream)
{
    char dir[] = "/tmp/ondrel-cli-red.XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string font = std::string(dir) + "/font.ttf", srt = std::string(dir) + "/s.srt";
    std::ofstream(font, std::ios::binary) << std::string(300 * 1024, 'f');
    std::string events;
    for (int i = 0; i < 50; ++i)
        events += std::to_string(i + 1) + "\n00:00:" + (i < 10 ? "0" : "") + std::to_string(i) +
                  ",000 --> 00:00:" + (i < 10 ? "0" : "") + std::to_string(i) + ",500\n" +
                  std::string(1000, 'w') + "\n\n";
    std::ofstream(srt, std::ios::binary) << events;
    const struct {
        std::vector<std::string> args;
        double leastKb; // what the streams' payload alone makes, worked out by hand
        const char *what;
    } rows[] = {
        // 128 kbps for 60 s: 960000 bytes.
        {{"--a-tracks", "0", "--add-audio", "aac:128k"}, 937.5, "the streams and overhead"},
        {{"--a-tracks", "0", "--attach", PathFor(font)}, 300, "the streams and overhead"},
        // 50 events of 1000 bytes of text.
        {{"--a-tracks", "0", "--add-file", PathFor(srt)}, 50 * 1000 / 1024.0, "the streams and overhead"},
        // One group's AC3 at 192 kbps: 1440000 bytes, and the font.
        {{"--attach", PathFor(font)}, 1406.25 + 300, "the streams and overhead"},
        {{"--a-tracks", "1"}, 1406.25, "the audio and overhead"},
        {{"--a-tracks", "0"}, 0, "the overhead"},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(::testing::PrintToString(r.args));
        std::vector<std::string> args = {"--container", "mkv", "--duration", "1:00", "--size-kb", "1"};
        args.insert(args.end(), r.args.begin(), r.args.end());
        CliRun red = RunCli(args);
        EXPECT_EQ(red.status, 1);
        args.push_back("--json");
        auto values = nlohmann::json::parse(RunCli(args).out).at("values");
        double rest = values.at("size_kb").get<double>() - values.at("video_kb").get<double>();
        EXPECT_GT(rest, r.leastKb);
        char said[160];
        snprintf(said, sizeof said, "ondrel-cli: %s (%.3f KB) exceed%s the target (1.000 KB)\n", r.what,
                 rest, std::string(r.what) == "the overhead" ? "s" : "");
        EXPECT_EQ(red.err, said);
    }
}

TEST(Cli, FileSizesOfAnySizeAndName)
{
    // An array and not a pointer to a literal, since mkdtemp writes the name it chose over the six
    // X.
    char dir[] = "/tmp/ondrel-cli-test.XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    for (const auto &f : FILE_SIZES) {
        std::string path = std::string(dir) + "/" + f.name;
        int fd = open(path.c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        // Sets the length without writing data, so that files of many gigabytes take next to no
        // space or time.
        ASSERT_EQ(ftruncate(fd, off_t(f.bytes)), 0); // sparse
        close(fd);
        // An error text would also come from a red result, and the next check allows none, so the
        // target has to stay above the largest file of the table. One track in group B is enough
        // for its size to count.
        CliRun run = RunCli({"--json", "--size", "10GiB", "--b-tracks", "1", "--b-file", PathFor(path)});
        EXPECT_EQ(run.err, "") << f.name;
        auto json = nlohmann::json::parse(run.out);
        EXPECT_EQ(json.at("b_kb"), f.kb) << f.name;
        EXPECT_EQ(json.at("b_by"), "kb");
        unlink(path.c_str());
    }
    // rmdir removes an empty directory alone, which is why each file is unlinked at the end of its
    // round.
    rmdir(dir);
}
// --add-audio: a track beside the groups, counted as a group's track of its
// format and rate is, listed in "streams" in the order of the file; group A
// starts empty unless an option of its own is given; --ad is its prefix.
TEST(Cli, AddedAudioTracks)
{
    // Adds the same length and target to each command line and returns the parsed result. 135000
    // frames at the start-up 25 per second are 5400 seconds. Standard error must be empty, so
    // neither a warning nor a red result passes.
    auto run = [](std::vector<std::string> args) {
        args.insert(args.end(), {"--frames", "135000", "--size", "D5/3", "--json"});
        CliRun r = RunCli(args);
        EXPECT_EQ(r.err, "") << ::testing::PrintToString(args);
        return nlohmann::json::parse(r.out);
    };
    // The same two tracks by two routes: here both are added, below the AAC track sits in group B
    // and the AC3 track alone is added. Overhead and bit rate must come out equal to the last bit,
    // though "96k" is read by two different options.
    auto added = run({"--container", "mkv", "--add-audio", "aac:96k", "--ad", "ac3:640k@44100"});
    auto groups = run({"--container", "mkv", "--a-tracks", "0", "--b-tracks", "1", "--b-format",
                       "aac", "--b-kbps", "96k", "--add-audio", "ac3:640k@44100"});
    // No option of group A was given, so its start-up track is gone and the added tracks are all
    // there is.
    EXPECT_EQ(added.at("a_tracks"), "0");
    EXPECT_EQ(added.at("values").at("overhead_kb"), groups.at("values").at("overhead_kb"));
    EXPECT_EQ(added.at("values").at("bitrate_kbps"), groups.at("values").at("bitrate_kbps"));
    // 5400 s: 96 kbps are 63281.25 KB in 253125 frames of 1024 samples at
    // 48 kHz; 640 kbps 421875 KB in 5400 / (1536 / 44100) frames.
    const auto &v = added.at("values");
    EXPECT_EQ(v.at("added_kb"), 63281.25 + 421875);
    const auto &streams = added.at("streams");
    // The video and the two added tracks; a group without tracks has no entry.
    ASSERT_EQ(streams.size(), 3u);
    EXPECT_EQ(streams[0].at("kind"), "video");
    EXPECT_EQ(streams[0].at("kb"), v.at("video_kb"));
    EXPECT_EQ(streams[1].at("format"), "aac");
    EXPECT_EQ(streams[1].at("tracks"), 1);
    EXPECT_EQ(streams[1].at("kb"), 63281.25);
    EXPECT_EQ(streams[1].at("kbps"), 96);
    EXPECT_EQ(streams[1].at("packets"), 253125);
    EXPECT_EQ(streams[2].at("format"), "ac3");
    // 5400 seconds at 44100 samples per second do not fill a whole number of frames of 1536, so
    // the count is a fraction and compared as a double.
    EXPECT_DOUBLE_EQ(streams[2].at("packets").get<double>(), 5400 / (1536 / 44100.0));
    // The five parts make up the target. With added tracks, added_kb is a part of its own beside
    // the two groups.
    EXPECT_DOUBLE_EQ(v.at("size_kb").get<double>(),
                     v.at("a_kb").get<double>() + v.at("b_kb").get<double>() +
                         v.at("added_kb").get<double>() + v.at("overhead_kb").get<double>() +
                         v.at("video_kb").get<double>());
    // Giving --a-format keeps group A's track: the streams are the video, group A and the added
    // one.
    EXPECT_EQ(run({"--container", "mp4", "--a-format", "aac", "--add-audio", "opus:128k"})
                  .at("streams")
                  .size(),
              3u);
}

// --attach and --chapters: an attached file is a stream of its own, its
// bytes payload, laid out as Matroska's AttachedFile (hand-worked from files
// ffmpeg wrote: core/tests have the elements); chapters a part of the
// overhead. Each stream's share is the per-frame parts' sum.
TEST(Cli, AttachmentsAndChapters)
{
    char file[] = "/tmp/ondrel-font.XXXXXX"; // a name of 18 bytes, no type by its name
    int fd = mkstemp(file);
    ASSERT_GE(fd, 0);
    // The content has no meaning and the name no extension, so the program has to fall back on the
    // general type that is checked below.
    std::string data(5000, 'x');
    ASSERT_EQ(write(fd, data.data(), data.size()), (ssize_t)data.size());
    close(fd);
    // 250 frames at 25 per second are ten seconds. The rate is given and the size calculated from
    // it, so the result fits however much the attachments and headers take.
    auto run = [](std::vector<std::string> args) {
        args.insert(args.end(), {"--frames", "250", "--fps", "25", "--bitrate", "500", "--json"});
        CliRun r = RunCli(args);
        EXPECT_EQ(r.err, "") << ::testing::PrintToString(args);
        return nlohmann::json::parse(r.out);
    };
    auto mkv = run({"--container", "mkv", "--a-tracks", "0", "--attach", PathFor(file),
                    "--chapters", "5"});
    const auto &streams = mkv.at("streams");
    ASSERT_EQ(streams.size(), 2u);
    EXPECT_EQ(streams[1].at("kind"), "attachment");
    EXPECT_EQ(streams[1].at("format"), "application/octet-stream");
    EXPECT_EQ(streams[1].at("kb"), 5000 / 1024.0);
    // An attachment is neither played over time nor cut into packets, so both values are null and
    // not 0.
    EXPECT_TRUE(streams[1].at("kbps").is_null());
    EXPECT_TRUE(streams[1].at("packets").is_null());
    // FileName (3 + 18), FileMimeType (3 + 24), FileData (4 + 5000), FileUID
    // (11) in an AttachedFile of 4 + 5063 bytes; the Attachments' ID, size
    // and CRC-32 (4 + 2 + 6) around it.
    EXPECT_DOUBLE_EQ(streams[1].at("overhead_kb").get<double>() * 1024, 67);
    const auto &parts = mkv.at("values").at("overhead_parts_kb");
    // The 67 bytes that belong to the attached file and the 12 around the whole group, which are
    // in no stream's share.
    EXPECT_DOUBLE_EQ(parts.at("attachments").get<double>() * 1024, 79);
    EXPECT_DOUBLE_EQ(parts.at("chapters").get<double>() * 1024, 218);
    // The attached bytes count as payload beside the groups, just as an added audio track's do.
    EXPECT_EQ(mkv.at("values").at("added_kb"), 5000 / 1024.0);
    // The video is the one stream with frames here, so the blocks part is its share alone.
    EXPECT_DOUBLE_EQ(streams[0].at("overhead_kb").get<double>(), parts.at("blocks").get<double>());

    // The parts that each stream's frames make, and the shares' sum (the
    // Attachments' own elements are in no share).
    const struct {
        // perFrame names the overhead parts that grow with the frames in that container. Headers
        // and chapters are left out, as they belong to the file as a whole and not to a stream's
        // share.
        std::vector<std::string> args;
        std::vector<std::string> perFrame;
    } cases[] = {
        {{"--container", "avi", "--a-tracks", "2", "--add-audio", "aac:96k"},
         {"chunk_headers", "padding", "idx1", "opendml"}},
        {{"--container", "mkv", "--muxer", "mkvmerge", "--a-tracks", "3"}, {"blocks"}},
        {{"--container", "mp4", "--chapters", "3", "--add-audio", "aac:96k"},
         {"stts", "stsz", "chunks", "stss", "ctts"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        auto json = run(c.args);
        double shares = 0, perFrame = 0;
        // A group is one entry however many tracks it has, and its overhead is given per track,
        // hence the product. With three tracks in group A, its share counts three times.
        for (const auto &stream : json.at("streams"))
            shares += stream.at("overhead_kb").get<double>() * stream.at("tracks").get<double>();
        for (const auto &name : c.perFrame)
            perFrame += json.at("values").at("overhead_parts_kb").at(name).get<double>();
        EXPECT_NEAR(shares, perFrame, 1e-9 * perFrame);
    }
    // The dialog's own overheads are not split by stream, so without a container the share is
    // null.
    EXPECT_TRUE(run({"--a-kbps", "192"}).at("streams")[0].at("overhead_kb").is_null());

    // Whole messages, line break included. The attached file exists and can be read, so each
    // refusal comes from the combination of options and not from the file.
    const struct {
        std::vector<std::string> args;
        std::string message;
    } errors[] = {
        {{"--attach", PathFor(file)}, "ondrel-cli: --attach: needs --container\n"},
        {{"--chapters", "3"}, "ondrel-cli: --chapters: needs --container\n"},
        {{"--container", "mp4", "--attach", PathFor(file)},
         "ondrel-cli: --attach: mp4 takes no attachments, only mkv\n"},
        {{"--container", "avi", "--attach", PathFor(file)},
         "ondrel-cli: --attach: avi takes no attachments, only mkv\n"},
        {{"--container", "avi", "--chapters", "3"},
         "ondrel-cli: --chapters: avi takes no chapters, only mkv or mp4\n"},
        {{"--container", "mkv", "--chapters", "10000"},
         "ondrel-cli: --chapters: not 0 to 9999: '10000'\n"},
        {{"--container", "mkv", "--a-tracks", "63", "--attach", PathFor(file), "--attach",
          PathFor(file)},
         "ondrel-cli: --attach: more than 64 streams in all with --container\n"},
    };
    for (const auto &e : errors) {
        std::vector<std::string> args = e.args;
        // A length and a rate are given in all rows, which leaves the named option as the one
        // thing to complain about.
        args.insert(args.end(), {"--frames", "250", "--bitrate", "500"});
        CliRun r = RunCli(args);
        SCOPED_TRACE(::testing::PrintToString(args));
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, e.message);
    }
    unlink(file);
}

// With --container: what needs it, what it refuses, and what each container
// and format accept. Each line: the arguments and the one line on stderr.
TEST(Cli, ContainerUsageErrors)
{
    const struct {
        std::vector<std::string> args;
        std::string message;
    } errors[] = {
        {{"--muxer", "mkvmerge"}, "ondrel-cli: --muxer: needs --container\n"},
        {{"--keyint", "50"}, "ondrel-cli: --keyint: needs --container\n"},
        {{"--bframes", "0"}, "ondrel-cli: --bframes: needs --container\n"},
        {{"--a-sample-rate", "44100"}, "ondrel-cli: --a-sample-rate: needs --container\n"},
        {{"--b-sample-rate", "44100"}, "ondrel-cli: --b-sample-rate: needs --container\n"},
        {{"--b-format", "opus"}, "ondrel-cli: --b-format: needs --container: 'opus'\n"},
        {{"--container", "ogm"}, "ondrel-cli: --container: not avi, mkv, mp4, webm, ts or m2ts: 'ogm'\n"},
        {{"--vcodec", "hevc"}, "ondrel-cli: --vcodec: needs --container\n"},
        {{"--container", "mp4", "--vcodec", "mpeg2"},
         "ondrel-cli: --vcodec: not h264, hevc, vp9 or av1: 'mpeg2'\n"},
        // ffmpeg's WebM takes VP8, VP9 or AV1, and Opus or Vorbis; the
        // start-up video is H.264, group A's track AC3.
        {{"--container", "webm", "--duration", "1:00"},
         "ondrel-cli: --vcodec: ffmpeg writes no H.264 into webm: 'h264'\n"},
        {{"--container", "webm", "--vcodec", "HEVC"},
         "ondrel-cli: --vcodec: ffmpeg writes no HEVC into webm: 'hevc'\n"},
        {{"--container", "webm", "--vcodec", "vp9"},
         "ondrel-cli: --a-format: ffmpeg writes no AC3 into webm: 'ac3'\n"},
        {{"--container", "webm", "--vcodec", "av1", "--add-audio", "aac:96k"},
         "ondrel-cli: --add-audio: ffmpeg writes no AAC into webm: 'aac:96k'\n"},
        {{"--container", "webm", "--vcodec", "vp9", "--a-format", "opus", "--b-tracks", "1",
          "--b-format", "mp3-vbr"},
         "ondrel-cli: --b-format: ffmpeg writes no MP3 into webm: 'mp3-vbr'\n"},
        {{"--container", "webm", "--muxer", "mkvmerge", "--vcodec", "vp9"},
         "ondrel-cli: --muxer: mkvmerge writes mkv only: 'mkvmerge'\n"},
        {{"--container", "mkv", "--muxer", "vlc"},
         "ondrel-cli: --muxer: not ffmpeg or mkvmerge: 'vlc'\n"},
        {{"--container", "mp4", "--muxer", "mkvmerge"},
         "ondrel-cli: --muxer: mkvmerge writes mkv only: 'mkvmerge'\n"},
        {{"--container", "avi", "--keyint", "0"},
         "ondrel-cli: --keyint: not a keyframe interval: '0'\n"},
        {{"--container", "avi", "--keyint", "2.5"},
         "ondrel-cli: --keyint: not 1 to 63 decimal digits: '2.5'\n"},
        {{"--container", "avi", "--bframes", "17"}, "ondrel-cli: --bframes: not 0 to 16: '17'\n"},
        {{"--container", "avi", "--a-sample-rate", "22050"},
         "ondrel-cli: --a-sample-rate: not a sample rate of ac3: '22050'\n"},
        {{"--container", "mkv", "--b-format", "opus", "--b-sample-rate", "44100"},
         "ondrel-cli: --b-sample-rate: not a sample rate of opus: '44100'\n"},
        {{"--container", "mkv", "--a-format", "mp3-cbr", "--a-sample-rate", "8000"},
         "ondrel-cli: --a-sample-rate: not a sample rate of mp3-cbr: '8000'\n"},
        {{"--container", "avi", "--a-format", "Opus"},
         "ondrel-cli: --a-format: ffmpeg writes no Opus into avi: 'opus'\n"},
        {{"--container", "mp4", "--b-format", "flac"},
         "ondrel-cli: --b-format: ffmpeg 5.1 writes no FLAC into mp4: 'flac'\n"},
        {{"--container", "mkv", "--mode", "divx"},
         "ondrel-cli: --mode: has no meaning with --container\n"},
        {{"--frame-overhead", "--container", "mp4"},
         "ondrel-cli: --frame-overhead: has no meaning with --container\n"},
        {{"--container", "mp4", "--no-frame-overhead"},
         "ondrel-cli: --no-frame-overhead: has no meaning with --container\n"},
        {{"--container", "avi", "--a-interleave", "2"},
         "ondrel-cli: --a-interleave: has no meaning with --container\n"},
        {{"--container", "avi", "--b-interleave", "2"},
         "ondrel-cli: --b-interleave: has no meaning with --container\n"},
        {{"--mu", "x"}, "ondrel-cli: --mu: ambiguous option\n"},
        {{"--add-audio", "aac:96k"}, "ondrel-cli: --add-audio: needs --container\n"},
        {{"--container", "mkv", "--add-audio", "aac"},
         "ondrel-cli: --add-audio: not FORMAT:KBPS[@HZ]: 'aac'\n"},
        {{"--container", "mkv", "--add-audio", "ogg:96k"},
         "ondrel-cli: --add-audio: FORMAT not mp3-cbr, mp3-vbr, ac3, aac, eac3, opus or flac: "
         "'ogg:96k'\n"},
        {{"--container", "mkv", "--add-audio", "\x1b[2J:96k"},
         "ondrel-cli: --add-audio: FORMAT not mp3-cbr, mp3-vbr, ac3, aac, eac3, opus or flac: "
         "'\\033[2J:96k'\n"},
        {{"--container", "mkv", "--add-audio", "aac:fast"},
         "ondrel-cli: --add-audio: KBPS not a number of kbps: 'aac:fast'\n"},
        {{"--container", "mkv", "--add-audio", "ac3:640k@48k"},
         "ondrel-cli: --add-audio: HZ not 1 to 63 decimal digits: 'ac3:640k@48k'\n"},
        {{"--container", "mkv", "--add-audio", "ac3:640k@22050"},
         "ondrel-cli: --add-audio: 22050 Hz is not a sample rate of ac3: 'ac3:640k@22050'\n"},
        {{"--container", "avi", "--add-audio", "opus:128k"},
         "ondrel-cli: --add-audio: ffmpeg writes no Opus into avi: 'opus:128k'\n"},
        {{"--container", "mp4", "--b-tracks", "63", "--add-audio", "aac:96k", "--add-audio",
          "aac:64k"},
         "ondrel-cli: --add-audio: more than 64 audio tracks in all with --container: "
         "'aac:64k'\n"},
    };
    for (const auto &e : errors) {
        CliRun run = RunCli(e.args);
        SCOPED_TRACE(::testing::PrintToString(e.args));
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, e.message);
    }
}

// Bytes of hand-made audio files: frame headers as the formats define them.
using Bytes = std::vector<unsigned char>;

// Adds the second run of bytes to the end of the first, in place.
void Append(Bytes *b, const Bytes &more) { b->insert(b->end(), more.begin(), more.end()); }

// Zero times gives an empty file's worth of bytes.
Bytes Repeat(const Bytes &frame, int times)
{
    Bytes all;
    for (int i = 0; i < times; ++i)
        Append(&all, frame);
    return all;
}

// Joins two runs of bytes. The left one is taken by value and extended, so constants such as
// MP3_FRAME can stand on either side and stay as they are.
Bytes operator+(Bytes a, const Bytes &b)
{
    Append(&a, b);
    return a;
}

// Fills the header up to the frame's full size. The default 0x55 occurs in none of the sync
// patterns used below, so a reader that searches for the next frame cannot find a false one in the
// filler.
Bytes Frame(Bytes header, size_t bytes, unsigned char fill = 0x55)
{
    header.resize(bytes, fill);
    return header;
}

// AC3 at 48 kHz, 192 kbps (frmsizecod 20): 768 bytes. E-AC3 (bsid 16), six
// blocks, frmsiz 511: 1024 bytes.
const Bytes AC3_48K = Frame({0x0B, 0x77, 0, 0, 20, 8 << 3}, 768);
// The size field counts words of two bytes less one: (511 + 1) x 2 = 1024. With the same first two
// bytes as AC3, the bsid of 16 is what tells the two formats apart.
const Bytes EAC3_48K = Frame({0x0B, 0x77, 0x01, 0xFF, 0x30, 16 << 3}, 1024);
// MP3: MPEG-1 layer III, 128 kbps at 44.1 kHz: 417 bytes, 418 padded.
const Bytes MP3_FRAME = Frame({0xFF, 0xFB, 0x90, 0x00}, 417);
// A frame holds 144 x bit rate / sample rate bytes, cut to a whole number: 417.96 gives 417 at 128
// kbps, and 522.4 gives 522 at 160 kbps. The padding bit in the third byte adds one.
const Bytes MP3_PADDED = Frame({0xFF, 0xFB, 0x92, 0x00}, 418);
const Bytes MP3_160K = Frame({0xFF, 0xFB, 0xA0, 0x00}, 522);

// Puts each kind of tag around five audio frames, in the order they take in real files. A reader
// has to leave out all but those five, 3 x 417 + 2 x 418 = 2087 bytes.
Bytes Mp3WithTags()
{
    // The last four bytes are the tag's size with seven bits in each: 1, 0 means 1 x 128 + 0. The
    // size leaves out this header of ten bytes.
    Bytes file = {'I', 'D', '3', 3, 0, 0, 0, 0, 1, 0}; // 128 bytes of ID3v2 frames
    file.resize(10 + 128, 0);
    // A normal frame by its header that carries stream data in place of sound. "Xing" stands
    // behind the 4 header bytes and the 32 bytes of side information that an MPEG-1 stereo frame
    // has, at offset 36.
    Bytes xing = MP3_FRAME;
    std::memcpy(&xing[36], "Xing", 4);
    Append(&file, xing);
    Append(&file, Repeat(MP3_FRAME, 3));
    Append(&file, Repeat(MP3_PADDED, 2));
    Bytes ape(40, 0); // 8 bytes of items, then the footer
    std::memcpy(&ape[8], "APETAGEX", 8);
    // The size field lies 12 bytes into the footer, which starts at byte 8 here.
    ape[8 + 12] = 40; // items and footer
    Append(&file, ape);
    // This tag is found by its place, the last 128 bytes of a file, so it has to be appended last.
    Bytes id3v1 = {'T', 'A', 'G'};
    id3v1.resize(128, ' ');
    Append(&file, id3v1);
    return file;
}

// ADTS AAC LC at 48 kHz (rate index 3), no CRC: a 7-byte header and 293
// bytes of frame.
Bytes AdtsFrame(unsigned char rateIndex = 3)
{
    // The length counts the header too and has 13 bits, spread over three bytes: 300 gives 0 in
    // the first, 300 >> 3 = 37 in the second, and the low three bits, 4, at the top of the third.
    unsigned length = 300;
    // The rate index sits in the middle of the third byte. Index 3 is 48 kHz, and
    // AudioFilesWithAContainer passes 12 to get 7350 Hz.
    return Frame({0xFF, 0xF1, (unsigned char)(0x40 | rateIndex << 2),
                  (unsigned char)(0x80 | (length >> 11)),
                  (unsigned char)(length >> 3), (unsigned char)(((length & 7) << 5) | 0x1F), 0xFC},
                 length);
}

// A FLAC frame of 4608 samples at 44.1 kHz, 16-bit stereo, of `bytes` in
// all: its header with the CRC-8, filler, and the CRC-16 over the frame.
Bytes FlacFrame(unsigned char number, size_t bytes)
{
    // The frame number ends the header here. It fits one byte as long as it is below 128; above
    // that the format uses a longer coding.
    Bytes frame = {0xFF, 0xF8, 0x59, 0x18, number};
    // The CRC-8 covers the five header bytes and uses the polynomial 0x07. It must be worked out
    // before the filler is added, since its own place is directly behind the header.
    unsigned crc8 = 0;
    for (unsigned char c : frame) {
        crc8 ^= c;
        for (int bit = 0; bit < 8; ++bit)
            crc8 = (crc8 & 0x80) ? ((crc8 << 1) ^ 0x07) & 0xFF : (crc8 << 1) & 0xFF;
    }
    frame.push_back((unsigned char)crc8);
    // Leaves two bytes free for the CRC-16, so that the frame has exactly the size asked for. The
    // size must be at least 8: six bytes of header and two of checksum.
    frame.resize(bytes - 2, 0x5A);
    unsigned crc16 = 0;
    for (unsigned char c : frame) {
        // Takes the high bit first, with the polynomial 0x8005 and a start value of 0, over all
        // bytes before the checksum, the CRC-8 included.
        crc16 ^= unsigned(c) << 8;
        for (int bit = 0; bit < 8; ++bit)
            crc16 = (crc16 & 0x8000) ? ((crc16 << 1) ^ 0x8005) & 0xFFFF : (crc16 << 1) & 0xFFFF;
    }
    // High byte first, as FLAC stores its numbers.
    frame.push_back((unsigned char)(crc16 >> 8));
    frame.push_back((unsigned char)crc16);
    return frame;
}

// FLAC at 44.1 kHz in blocks of 4608; STREAMINFO says 0 samples, as an
// encoder writing to a pipe leaves it; 5000 bytes of frames in 3 frames.
Bytes Flac()
{
    // 0x80 marks the one metadata block as the last, of type 0 and 34 bytes long. The two 0x1200
    // are the smallest and largest block size, both 4608.
    Bytes file = {'f', 'L', 'a', 'C', 0x80, 0, 0, 34, 0x12, 0x00, 0x12, 0x00, 0, 0, 0, 0, 0, 0,
                  0x0A, 0xC4, 0x42, 0xF0, 0, 0, 0, 0};
    // Marker, block header and the 34 bytes of the block make 42; the part of the block not given
    // above becomes zero. The payload that the test expects is the frames alone, 5000 bytes.
    file.resize(4 + 4 + 34, 0);
    return file + FlacFrame(0, 1667) + FlacFrame(1, 1667) + FlacFrame(2, 1666);
}

// An Ogg page of packets under 255 bytes, with its CRC-32 (polynomial
// 0x04C11DB7, the checksum field taken as zero).
Bytes OggPage(const std::vector<Bytes> &packets, unsigned char sequence, uint32_t serial = 7)
{
    // A fixed header of 27 bytes. Bytes 14 to 17 hold the stream's serial number, low byte first,
    // and the last byte the number of segments, which limits a page to 255 packets here.
    Bytes page = {'O', 'g', 'g', 'S', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, (unsigned char)serial,
                  (unsigned char)(serial >> 8), (unsigned char)(serial >> 16),
                  (unsigned char)(serial >> 24), sequence, 0, 0, 0, 0, 0, 0, 0,
                  (unsigned char)packets.size()};
    // One length byte per packet. That is enough below 255 bytes; a length of 255 would mean that
    // the packet goes on in the next segment.
    for (const Bytes &p : packets)
        page.push_back((unsigned char)p.size());
    for (const Bytes &p : packets)
        Append(&page, p);
    // Runs over the complete page while its checksum field still holds zero, so the result can be
    // written in afterwards. It takes the high bit first and starts from 0.
    uint32_t crc = 0;
    for (unsigned char c : page) {
        crc ^= uint32_t(c) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    // The checksum goes into bytes 22 to 25, low byte first.
    for (int i = 0; i < 4; ++i)
        page[22 + i] = (unsigned char)(crc >> (8 * i));
    return page;
}

// Version 1, two channels, 0x138 = 312 samples to skip at the start, and an input rate of 0xBB80 =
// 48000 Hz. These 19 bytes make a page of 27 + 1 + 19 = 47, a number the offsets in
// HostileAudioFiles rest on.
const Bytes OPUS_HEAD = {'O', 'p', 'u', 's', 'H', 'e', 'a', 'd', 1, 2, 0x38, 1, 0x80, 0xBB, 0, 0, 0, 0, 0};
// A vendor text of no length and no comments: 16 bytes, in a page of 44.
const Bytes OPUS_TAGS = {'O', 'p', 'u', 's', 'T', 'a', 'g', 's', 0, 0, 0, 0, 0, 0, 0, 0};

// Opus in Ogg: the two header packets, then 20 ms CELT packets of 200 bytes.
Bytes OggOpus(int packets, uint32_t serial = 7)
{
    // Each header packet gets a page of its own, as Ogg Opus asks, and all the audio packets share
    // the third page, so there can be at most 255 of them.
    Bytes file = OggPage({OPUS_HEAD}, 0, serial);
    Append(&file, OggPage({OPUS_TAGS}, 1, serial));
    Append(&file, OggPage(std::vector<Bytes>(packets, Frame({0xF8}, 200)), 2, serial));
    return file;
}

// --a-file with a container: the format, rate and payload from the frames.
// Each line: the file, the container, and the format and a_kb that result.
TEST(Cli, AudioFilesWithAContainer)
{
    char dir[] = "/tmp/ondrel-cli-streams.XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    // kb is the payload that counts: ten frames of 768 bytes are 7.500 KB. The same AAC file gives
    // 8 x 300 = 2400 bytes in AVI, which keeps the ADTS headers, and 8 x 293 = 2344 in MP4, which
    // drops them.
    const struct {
        const char *name;
        Bytes bytes;
        const char *container, *format, *kb;
    } files[] = {
        {"a.ac3", Repeat(AC3_48K, 10), "avi", "ac3", "7.500"},
        {"a.eac3", Repeat(EAC3_48K, 4), "mkv", "eac3", "4.000"},
        {"tags.mp3", Mp3WithTags(), "mp4", "mp3-cbr", "2.038"}, // 3 x 417 + 2 x 418
        {"vbr.mp3", Repeat(MP3_FRAME, 2) + Repeat(MP3_160K, 2), "mkv", "mp3-vbr", "1.834"},
        {"adts.aac", Repeat(AdtsFrame(), 8), "avi", "aac", "2.344"},  // headers kept
        {"adts2.aac", Repeat(AdtsFrame(), 8), "mp4", "aac", "2.289"}, // headers dropped
        {"a.flac", Flac(), "mkv", "flac", "4.883"},
        {"a.opus", OggOpus(6), "mkv", "opus", "1.172"},
    };
    for (const auto &f : files) {
        std::string path = std::string(dir) + "/" + f.name;
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the program opens the file.
        std::ofstream(path, std::ios::binary)
            .write((const char *)f.bytes.data(), std::streamsize(f.bytes.size()));
        // The files last well under a second, so against a video of one second none is far enough
        // off for the warning about lengths, and standard error stays empty.
        CliRun run = RunCli({"--json", "--container", f.container, "--a-file", PathFor(path),
                             "--duration", "1", "--size-kb", "1000"});
        SCOPED_TRACE(f.name);
        ASSERT_EQ(run.err, "");
        auto json = nlohmann::json::parse(run.out);
        EXPECT_EQ(json.at("a_format"), f.format);
        EXPECT_EQ(json.at("a_kb"), f.kb);
        unlink(path.c_str());
    }
    // What the frames say wins over nothing, and refuses a different claim.
    std::string ac3 = std::string(dir) + "/claim.ac3";
    // A single frame is enough to settle the format and the sample rate that the rows below
    // contradict.
    std::ofstream(ac3, std::ios::binary).write((const char *)AC3_48K.data(), 768);
    std::string wav = std::string(dir) + "/a.wav";
    std::ofstream(wav, std::ios::binary) << "RIFF....WAVEfmt ";
    std::string low = std::string(dir) + "/7350.aac";
    // Two frames of 300 bytes, the 600 written in the next statement. A header can name 7350 Hz,
    // but the program does not take it as a rate of aac.
    Bytes lowRate = Repeat(AdtsFrame(12), 2);
    std::ofstream(low, std::ios::binary).write((const char *)lowRate.data(), 600);
    // The paths go through PathFor in the messages as well, because the program quotes the
    // argument as it was given.
    const struct {
        std::vector<std::string> args;
        std::string message;
    } errors[] = {
        {{"--a-file", PathFor(ac3), "--a-format", "aac"},
         "ondrel-cli: --a-format: the file is ac3: 'aac'\n"},
        {{"--a-file", PathFor(ac3), "--a-sample-rate", "44100"},
         "ondrel-cli: --a-sample-rate: the file is at 48000 Hz: '44100'\n"},
        {{"--a-file", PathFor(low)},
         "ondrel-cli: --a-file: '" + PathFor(low) + "': 7350 Hz is not a sample rate of aac\n"},
        {{"--b-file", PathFor(wav)},
         "ondrel-cli: --b-file: '" + PathFor(wav) +
             "': " + NoFrame() + "\n"},
    };
    // Neither a length nor a size is given: a fault of the audio file comes before the demand for
    // them.
    for (const auto &e : errors) {
        std::vector<std::string> args = {"--container", "mkv"};
        args.insert(args.end(), e.args.begin(), e.args.end());
        CliRun run = RunCli(args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, e.message);
    }
    unlink(ac3.c_str());
    unlink(wav.c_str());
    unlink(low.c_str());
    rmdir(dir);
}

// --add-file: an audio stream or subtitles by content, each a stream of the
// file after the --add-audio tracks. The subtitles' payload as ffmpeg 5.1
// and mkvmerge 74 stored these events (their blocks of 23, 18 and 8 bytes,
// mkvmerge's first 24 with CR LF; ffmpeg's mov_text samples of 2, 25, 2,
// 35, 10 and 2 bytes).
TEST(Cli, AddedFiles)
{
    char dir[] = "/tmp/ondrel-cli-added.XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    // Writes a file into the test's directory and returns its path in this system's form. The
    // bytes come as a std::string, so they may contain zeros.
    auto write = [&](const char *name, const std::string &bytes) {
        std::string path = std::string(dir) + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    };
    // Three events, with a gap before the first and the second, and none before the third. MP4
    // fills a gap with an empty sample and ends the track with one: empty, text, empty, text,
    // text, empty, the six packets expected below.
    std::string srt = write("a.srt", "1\n00:00:01,000 --> 00:00:02,500\nHello there\nsecond line\n\n"
                                     "2\n00:00:04,000 --> 00:00:06,000\n<i>Italic</i> text\n\n"
                                     "3\n00:00:06,000 --> 00:00:07,250\nAdjacent\n\n");
    Bytes frames = Repeat(AC3_48K, 10);
    std::string ac3 = write("b.ac3", std::string(frames.begin(), frames.end()));
    // The length of 13 has to be given, as the literal would otherwise end at its first zero byte.
    // It is one PGS segment without content.
    std::string sup = write("c.sup", std::string("PG\0\0\0\0\0\0\0\0\x80\0\0", 13));
    std::string wav = write("d.wav", "RIFF....WAVEfmt ");
    // Runs with ten seconds and a fixed target, and checks standard error before it returns the
    // JSON. The expected warning depends on the arguments: it is due just when the AC3 file is
    // among them.
    auto run = [&](std::vector<std::string> args) {
        args.insert(args.end(), {"--duration", "10", "--size-kb", "10000", "--json"});
        CliRun r = RunCli(args);
        // The AC3 file's 10 frames last 0.3 s, and say so.
        const std::string warning =
            std::find(args.begin(), args.end(), PathFor(ac3)) == args.end()
                ? ""
                : "ondrel-cli: warning: --add-file '" + PathFor(ac3) + "' lasts 0:00:00.3, the video 0:00:10.0\n";
        EXPECT_EQ(r.err, warning) << ::testing::PrintToString(args);
        return nlohmann::json::parse(r.out);
    };
    // The expected bytes are written as sums of the blocks or samples, in the order of the events,
    // so a wrong one can be found.
    const struct {
        std::vector<std::string> muxer;
        double subtitleBytes, packets;
    } rows[] = {{{"--container", "mkv"}, 23 + 18 + 8, 3},
                {{"--container", "mkv", "--muxer", "mkvmerge"}, 24 + 18 + 8, 3},
                {{"--container", "mp4"}, 2 + 25 + 2 + 35 + 10 + 2, 6}};
    for (const auto &row : rows) {
        auto args = row.muxer;
        // Added audio comes first in the stream list and the files follow in the order given. The
        // second file uses the abbreviated option.
        args.insert(args.end(), {"--add-audio", "aac:96k", "--add-file", PathFor(srt),
                                 "--add-f", PathFor(ac3)});
        auto json = run(args);
        SCOPED_TRACE(::testing::PrintToString(row.muxer));
        EXPECT_EQ(json.at("a_tracks"), "0");
        const auto &streams = json.at("streams");
        ASSERT_EQ(streams.size(), 4u);
        EXPECT_EQ(streams[1].at("format"), "aac");
        EXPECT_EQ(streams[2].at("kind"), "subtitle");
        EXPECT_EQ(streams[2].at("format"), "srt");
        // The byte count is divided by 1024 in the same way as in the program's KB, and such a
        // quotient is exact in a double.
        EXPECT_EQ(streams[2].at("kb"), row.subtitleBytes / 1024);
        EXPECT_EQ(streams[2].at("packets"), row.packets);
        EXPECT_EQ(streams[3].at("kind"), "audio");
        EXPECT_EQ(streams[3].at("format"), "ac3");
        EXPECT_EQ(streams[3].at("kb"), 7.5);
        EXPECT_EQ(streams[3].at("packets"), 10);
        // 96 kbps over ten seconds are 960 / 8.192 = 117.1875 KB. To this come the subtitle's
        // bytes and the AC3 file's 7680, which are 7.5 KB.
        EXPECT_EQ(json.at("values").at("added_kb"), 117.1875 + row.subtitleBytes / 1024 + 7.5);
    }
    // The SRT track's headers, as the muxers' files of it alone showed them:
    // ffmpeg's Matroska its TrackEntry (52) and DURATION tag (54); mkvmerge's
    // its TrackEntry (49), 37 bytes more of Void and its statistics tags (315
    // and the digits of 40 bps, 3 frames and 50 bytes); ffmpeg's MP4 its trak
    // (tkhd 92, edts 36, mdhd 32, hdlr 48, nmhd 12, dinf 36, stsd 100, and
    // the box headers of trak, mdia, minf and stbl).
    const struct {
        std::vector<std::string> muxer;
        double bytes;
    } headers[] = {{{"--container", "mkv"}, 52 + 54},
                   {{"--container", "mkv", "--muxer", "mkvmerge"}, 49 + 37 + 315 + 2 + 1 + 2},
                   {{"--container", "mp4"}, 92 + 36 + 32 + 48 + 12 + 36 + 100 + 4 * 8}};
    for (const auto &h : headers) {
        auto args = h.muxer;
        // The AC3 file is in both runs, so its headers cancel out and the difference is the
        // subtitle track's alone.
        args.insert(args.end(), {"--add-file", PathFor(ac3)});
        auto without = run(args);
        args.insert(args.end(), {"--add-file", PathFor(srt)});
        auto with = run(args);
        // Header sizes are whole bytes, and a whole number over 1024 has an exact double, so the
        // difference can be compared without a tolerance.
        EXPECT_EQ(with.at("values").at("overhead_parts_kb").at("headers").get<double>() -
                      without.at("values").at("overhead_parts_kb").at("headers").get<double>(),
                  h.bytes / 1024)
            << ::testing::PrintToString(h.muxer);
    }
    // Beside audio, where ffmpeg writes the empty samples between events
    // follows its interleaving: the bound says so, and only then.
    for (bool subtitles : {false, true}) {
        // Zero B-frames take away the uncertainty that MP4's ctts table has otherwise; what
        // remains can come from the subtitles alone.
        std::vector<std::string> args = {"--container", "mp4", "--bframes", "0", "--add-audio",
                                         "aac:96k"};
        if (subtitles)
            args.insert(args.end(), {"--add-file", PathFor(srt)});
        double bound = run(args).at("values").at("uncertainty_kb").get<double>();
        EXPECT_EQ(bound > 0, subtitles) << bound;
    }
    // Here a length and a size follow in each run, so the message is about the file or the
    // container and nothing else.
    const struct {
        std::vector<std::string> args;
        std::string message;
    } errors[] = {
        {{"--add-file", PathFor(srt)}, "ondrel-cli: --add-file: needs --container\n"},
        {{"--container", "webm", "--vcodec", "vp9", "--add-file", PathFor(srt)},
         "ondrel-cli: --add-file: '" + PathFor(srt) + "': ffmpeg's webm takes WebVTT only; choose mkv\n"},
        {{"--container", "avi", "--add-file", PathFor(srt)},
         "ondrel-cli: --add-file: '" + PathFor(srt) + "': avi takes no subtitles; choose mkv or mp4\n"},
        {{"--container", "mp4", "--add-file", PathFor(sup)},
         "ondrel-cli: --add-file: '" + PathFor(sup) +
             "': ffmpeg's mp4 takes no PGS, only text as mov_text; choose mkv\n"},
        {{"--container", "mkv", "--add-file", PathFor(wav)},
         "ondrel-cli: --add-file: '" + PathFor(wav) +
             "': neither an audio stream (ADTS AAC, AC3, E-AC3, MP3, FLAC or Ogg Opus) nor "
             "subtitles (SRT, ASS/SSA or PGS)\n"},
        {{"--container", "mkv", "--add-file", PathFor(std::string(dir) + "/none.srt")},
         "ondrel-cli: --add-file: '" + PathFor(std::string(dir) + "/none.srt") +
             "': No such file or directory\n"},
    };
    for (const auto &e : errors) {
        std::vector<std::string> args = e.args;
        args.insert(args.end(), {"--duration", "10", "--size-kb", "10000"});
        CliRun r = RunCli(args);
        SCOPED_TRACE(::testing::PrintToString(e.args));
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, e.message);
    }
    for (const std::string &path : {srt, ac3, sup, wav})
        unlink(path.c_str());
    rmdir(dir);
}

// Damaged and hostile files through the command line: each row's file, its
// arguments (after --container), and the exit status and whole standard
// error that result. @ in an argument stands for the file's path.
TEST(Cli, HostileAudioFiles)
{
    char dir[] = "/tmp/ondrel-cli-hostile.XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    Bytes ac3 = Repeat(AC3_48K, 32);
    // 10 x 768 = 7680 is where the eleventh frame starts. Without its first sync byte the reader
    // has to search on to the next frame, and reports the 768 bytes between.
    ac3[10 * 768] = 0; // one sync byte of frame 10
    // Rewrites the length in a valid header: setting all 13 bits of the field gives 8191, far past
    // the end of the file.
    Bytes adts = AdtsFrame();
    adts[3] |= 3;      // a length of 8191 bytes ...
    adts[4] = 0xFF;
    adts[5] |= 0xE0;
    adts.resize(100);  // ... in a file of 100
    // STREAMINFO: 2^36 - 1 samples at 1 Hz, and no frame after it.
    Bytes flacClaim = {'f', 'L', 'a', 'C', 0x80, 0, 0, 34, 0x12, 0, 0x12, 0, 0, 0, 0, 0, 0, 0,
                       0, 0, 0x1F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    // The 42 bytes of marker and metadata, then 100 zeros in which no frame can be found. The
    // claimed number of samples must not be taken for a length.
    flacClaim.resize(142, 0);
    // Two valid header pages, then four pages of 255 packets with no bytes in them: correct as
    // Ogg, but without anything to count.
    Bytes emptyPackets = OggPage({OPUS_HEAD}, 0) + OggPage({OPUS_TAGS}, 1);
    for (unsigned char page = 2; page < 6; ++page)
        Append(&emptyPackets, OggPage(std::vector<Bytes>(255), page));
    // Two streams as ffmpeg interleaves them, serials at and above 2^31.
    Bytes twoStreams = OggPage({OPUS_HEAD}, 0, 0x80000000u) + OggPage({OPUS_HEAD}, 0, 0xC0000001u) +
                       OggPage({OPUS_TAGS}, 1, 0x80000000u) + OggPage({OPUS_TAGS}, 1, 0xC0000001u);
    // Pages of 47 and 44 bytes, then two audio pages of 27 + 6 + 6 x 200; the
    // first fails its checksum.
    Bytes badCrc = OggOpus(6) + OggPage(std::vector<Bytes>(6, Frame({0xF8}, 200)), 3);
    // Changes one bit in the third page. That page starts at byte 47 + 44 = 91, and byte 100 of it
    // lies in the packets, behind 33 bytes of header. The checksum fails, and the whole page of 27
    // + 6 + 1200 = 1233 bytes is skipped.
    badCrc[47 + 44 + 100] ^= 1;
    // Longer than the 64 KiB in which a first frame is looked for, so the search ends before the
    // file does.
    Bytes junk(70000, 0x42);
    // No audio, with one AC3 header 500 bytes before the end: a frame the end
    // cuts off is no evidence of a stream away from the audio's start.
    // Junk between the ID3v2 tag and the Xing frame: dropped, and said.
    Bytes mp3Junk = Mp3WithTags();
    // The tag's header and its 128 bytes end at byte 138, which is the position that the warning
    // names.
    mp3Junk.insert(mp3Junk.begin() + 10 + 128, 100, 0x42);
    Bytes lateSync(20000, 0x42);
    // 500 of a frame's 768 bytes at the very end, so the header is whole but the frame is not.
    std::copy(AC3_48K.begin(), AC3_48K.begin() + 500, lateSync.end() - 500);
    const std::string d = dir;
    // A row with bytes is written as a file before the run. A row without them names something
    // that exists already: a directory, a device, or the FIFO and the link made below.
    const struct {
        std::string name; // a file made from bytes, or a path as it is
        Bytes bytes;
        std::vector<std::string> args;
        int status;
        std::string err; // "@" for the path as given
    } rows[] = {
        {"sync.ac3", ac3, {"mkv"}, 0,
         "ondrel-cli: warning: --a-file: '@': 768 bytes skipped at byte 7680\n"},
        {"cut.aac", adts, {"mkv"}, 0,
         "ondrel-cli: warning: --a-file: '@': a frame at byte 0 cut off after 100 bytes\n"},
        {"claim.flac", flacClaim, {"mkv"}, 2,
         "ondrel-cli: --a-file: '@': no FLAC frame in the 64 KiB after its metadata at byte 42\n"},
        {"empty.opus", emptyPackets, {"mkv"}, 2,
         "ondrel-cli: --a-file: '@': Ogg Opus headers and no audio packet\n"},
        {"two.opus", twoStreams, {"mkv"}, 2,
         "ondrel-cli: --a-file: '@': a second Ogg stream at byte 47; one stream only\n"},
        {"crc.opus", badCrc, {"mp4"}, 0,
         "ondrel-cli: warning: --a-file: '@': 1233 bytes skipped at byte 91\n"},
        {"x.bin", junk, {"mkv"}, 2,
         "ondrel-cli: --a-file: '@': " + NoFrame() + "\n"},
        {"junk.mp3", mp3Junk, {"mkv"}, 0,
         "ondrel-cli: warning: --a-file: '@': 100 bytes skipped at byte 138\n"},
        {"late.bin", lateSync, {"mkv"}, 2,
         "ondrel-cli: --a-file: '@': " + NoFrame() + "\n"},
        {"a.flac", Flac(), {"mp4"}, 2, "ondrel-cli: --a-file: '@': ffmpeg 5.1 writes no FLAC into mp4\n"},
        {"a.opus", OggOpus(6, 0x80000000u), {"avi"}, 2,
         "ondrel-cli: --a-file: '@': ffmpeg writes no Opus into avi\n"},
        {"a*b?.ac3", Repeat(AC3_48K, 4), {"avi"}, 0, ""},
        {d, {}, {"mkv"}, 2, "ondrel-cli: --a-file: '@': is a directory\n"},
        {"/dev/zero", {}, {"mkv"}, 2, "ondrel-cli: --a-file: '@': not a regular file\n"},
        {"fifo", {}, {"mkv"}, 2, "ondrel-cli: --a-file: '@': not a regular file\n"},
        {"loop", {}, {"mkv"}, 2, "ondrel-cli: --a-file: '@': Too many levels of symbolic links\n"},
        {"/proc/sys/vm/compact_memory", {}, {"mkv"}, 2,
         "ondrel-cli: --a-file: '@': Permission denied\n"}, // write-only, for root too
        {"a.ac3", Repeat(AC3_48K, 4), {"avi", "--a-tracks", "2147483647"}, 2,
         "ondrel-cli: --a-tracks: more than 64 audio tracks with --container: '2147483647'\n"},
        {"a.ac3", Repeat(AC3_48K, 4), {"mkv", "--a-tracks", "64", "--b-tracks", "1"}, 2,
         "ondrel-cli: --b-tracks: more than 64 audio tracks in all with --container: '1'\n"},
    };
    // Nobody writes to this FIFO, so a program that simply opened it for reading would wait for
    // ever. The run has to end with a refusal.
    ASSERT_EQ(mkfifo((d + "/fifo").c_str(), 0644), 0);
    // A link to itself: following it ends in the system's error for too many links.
    ASSERT_EQ(symlink("loop", (d + "/loop").c_str()), 0);
    for (const auto &r : rows) {
        // A name with a leading slash is taken as it is, which covers the directory itself and the
        // paths under /dev and /proc.
        std::string path = r.name[0] == '/' ? r.name : d + "/" + r.name;
        if (!r.bytes.empty())
            std::ofstream(path, std::ios::binary)
                .write((const char *)r.bytes.data(), std::streamsize(r.bytes.size()));
        std::string given = PathFor(path);
        // A copy of the row's text, as both the differences under Wine and the path are put in
        // before the comparison.
        std::string err = r.err;
        int status = r.status;
        // Named differences of ondrel-cli.exe. Windows: no name holds * or ?,
        // which its directory lookup reads as wildcards. Wine: it lists a
        // FIFO and a device under Z: as files of no bytes, and a symbolic
        // link loop as no file.
        if (UnderWine()) {
            // The name with wildcards is a good file natively and a usage error here, so the
            // status changes along with the message. In the two other cases both builds refuse,
            // with different words.
            if (r.name.find('*') != std::string::npos) {
                status = 2;
                err = "ondrel-cli: --a-file: '@': a path may not contain * or ?\n";
            } else if (r.name == "fifo" || r.name == "/dev/zero") {
                err = "ondrel-cli: --a-file: '@': " + NoFrame() + "\n";
            } else if (r.name == "loop") {
                err = "ondrel-cli: --a-file: '@': No such file or directory\n";
            }
        }
        // Puts the path in for each @. The path must not hold an @ itself, or the loop would go on
        // replacing it; mkdtemp and the names above use none.
        for (size_t at; (at = err.find('@')) != std::string::npos;)
            err.replace(at, 1, given);
        std::vector<std::string> args = {"--container"};
        args.insert(args.end(), r.args.begin(), r.args.end());
        // One second and a fixed size complete the command line. The longest file, 32 frames of 32
        // ms, is within a second of that, so no warning about lengths mixes into the expected
        // text.
        args.insert(args.end(), {"--a-file", given, "--duration", "1", "--size-kb", "1000"});
        CliRun run = RunCli(args);
        SCOPED_TRACE(::testing::PrintToString(args));
        EXPECT_EQ(run.status, status);
        EXPECT_EQ(run.err, err);
        // Removes just what this round wrote; the FIFO and the link follow after the loop, and the
        // paths outside the directory are left alone.
        if (!r.bytes.empty())
            unlink(path.c_str());
    }
    unlink((d + "/fifo").c_str());
    unlink((d + "/loop").c_str());
    rmdir(dir);
}

// With a container, its model replaces the dialog's overheads; --bitrate gives
// the size that the forward run turns back into that rate; the JSON names
// the container and adds up its parts.
TEST(Cli, ContainerRuns)
{
    // There and back for each container: the first run turns 1000 kbps into a size, the second
    // turns that size back into a rate.
    for (const char *container : {"avi", "mkv", "mp4"}) {
        std::vector<std::string> args = {"--container", container, "--duration", "1:00",
                                         "--b-tracks", "1", "--b-format", "aac"};
        std::vector<std::string> reverse = args;
        reverse.insert(reverse.end(), {"--bitrate", "1000"});
        CliRun size = RunCli(reverse);
        SCOPED_TRACE(container);
        ASSERT_EQ(size.status, 0) << size.err;
        // The point, three digits and the line break are five characters, so the position of the
        // point plus 5 is the length of the whole output.
        EXPECT_EQ(size.out.find('.') + 5, size.out.size()); // 3 decimals and the newline
        std::vector<std::string> forward = args;
        forward.insert(forward.end(), {"--size-kb", size.out.substr(0, size.out.size() - 1), "--json"});
        auto json = nlohmann::json::parse(RunCli(forward).out);
        // The size is rounded to 0.0005 KB, which over 60 seconds is less than 0.0001 kbps; the
        // rest of the tolerance is for the rate's own three decimals.
        EXPECT_NEAR(std::atof(json.at("bitrate").get<std::string>().c_str()), 1000, 0.001);
        EXPECT_EQ(json.at("container"), container);
        EXPECT_EQ(json.at("muxer"), "ffmpeg");
        // The dialog's overhead switch has no part in a run with a container and is shown as off.
        EXPECT_EQ(json.at("frame_overhead"), false);
        const auto &values = json.at("values");
        double parts = 0;
        // Goes over whatever parts the container has, since AVI, Matroska and MP4 each name their
        // own.
        for (const auto &part : values.at("overhead_parts_kb").items())
            parts += part.value().get<double>();
        EXPECT_NEAR(parts, values.at("overhead_kb").get<double>(), 1e-9);
        EXPECT_GT(values.at("overhead_kb").get<double>(), 0);
    }
    // Names are accepted in any case and shown in small letters. 100 frames in a whole CD give a
    // rate far above the limit, so this run is red; its JSON is complete all the same.
    auto json = nlohmann::json::parse(
        RunCli({"--json", "--container", "MKV", "--muxer", "mkvmerge", "--frames", "100", "--size",
                "1 CD"}).out);
    EXPECT_EQ(json.at("muxer"), "mkvmerge");
    EXPECT_EQ(json.at("streams").at(0).at("format"), "h264");
    // The video's format in its stream; WebM with its formats alone.
    for (const char *video : {"hevc", "vp9", "av1"}) {
        json = nlohmann::json::parse(RunCli({"--json", "--container", "mkv", "--vcodec", video,
                                             "--frames", "100", "--size", "1 CD"}).out);
        EXPECT_EQ(json.at("streams").at(0).at("kind"), "video");
        EXPECT_EQ(json.at("streams").at(0).at("format"), video);
    }
    // This run has to be blue, hence its length: 150000 frames are 6000 seconds, and 716800 KB
    // over that time are about 979 kbps in all.
    CliRun webm = RunCli({"--json", "--container", "webm", "--vcodec", "VP9", "--a-format", "opus",
                          "--frames", "150000", "--size", "1 CD"});
    ASSERT_EQ(webm.status, 0) << webm.err;
    json = nlohmann::json::parse(webm.out);
    EXPECT_EQ(json.at("container"), "webm");
    EXPECT_EQ(json.at("streams").at(0).at("format"), "vp9");
    EXPECT_EQ(json.at("streams").at(1).at("format"), "opus");
}

// Whether this ondrel-cli reads source files: a build without FFmpeg's
// libraries (ondrel-cli.exe) refuses --source and --streams.
bool ReadsSources()
{
    // The answer is worked out at the first call and then kept, so the program is started once for
    // it. A build with the libraries asks for --source, and any other reply counts as a build
    // without them.
    static const bool reads = RunCli({"--streams"}).err == "ondrel-cli: --streams: needs --source\n";
    return reads;
}

// With --container, the length and the target size must be given (the
// dialog's start-up values stand for no real file); a usage error of the
// options themselves comes first. Each line: the arguments after
// --container, and the line on stderr ("" for a run).
TEST(Cli, ContainerNeedsLengthAndSize)
{
    // The hint names --source just where the build has it, so the expected text follows the build.
    const std::string noLength =
        ReadsSources() ? "ondrel-cli: --container: needs the length: --duration, --frames or --source\n"
                       : "ondrel-cli: --container: needs the length: --duration or --frames\n";
    const std::string noSize =
        "ondrel-cli: --container: needs the target size: --size, --size-kb or --bitrate\n";
    // The two rows with a wrong option, --keyint 0 and Opus in AVI, lack the length and the size
    // as well and still have to report the option. --divisor alone does not count as a target
    // size.
    const struct {
        std::vector<std::string> args;
        std::string err;
    } rows[] = {
        {{"mkv"}, noLength},
        {{"mkv", "--size", "1 CD"}, noLength},
        {{"mp4", "--fps", "25", "--bitrate", "900"}, noLength},
        {{"mkv", "--duration", "1:00"}, noSize},
        {{"avi", "--frames", "1500"}, noSize},
        {{"mp4", "--seconds", "60", "--divisor", "2"}, noSize}, // still the start-up preset
        {{"mkv", "--keyint", "0"}, "ondrel-cli: --keyint: not a keyframe interval: '0'\n"},
        {{"avi", "--a-format", "opus"}, "ondrel-cli: --a-format: ffmpeg writes no Opus into avi: 'opus'\n"},
        {{"mkv", "--minutes", "1", "--size-kb", "10000"}, ""},
        {{"avi", "--frames", "1500", "--bitrate", "900"}, ""},
    };
    for (const auto &r : rows) {
        std::vector<std::string> args = {"--container"};
        args.insert(args.end(), r.args.begin(), r.args.end());
        CliRun run = RunCli(args);
        SCOPED_TRACE(::testing::PrintToString(args));
        EXPECT_EQ(run.status, r.err.empty() ? 0 : 2);
        EXPECT_EQ(run.err, r.err);
        // Output and error exclude each other in this table: a run that works prints a result and
        // no message, a refused one the reverse.
        EXPECT_EQ(run.out.empty(), !r.err.empty());
    }
}

// An audio file whose frames last longer or shorter than the video by more
// than max(1 s, 1 %): a warning, and the same result and status. AC3 at
// 48 kHz: 1536 samples (32 ms) a frame.
TEST(Cli, AudioFileLengthAgainstTheVideo)
{
    char dir[] = "/tmp/ondrel-cli-lengths.XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string d = dir;
    // The rows lie on both sides of the limit. 100 frames are 3.2 seconds, and 1.0 off is still
    // allowed while 1.1 is not. For 200 seconds, one per cent is the larger bound, about 2
    // seconds: 1.5 passes and 2.5 does not.
    const struct {
        int frames;
        std::vector<std::string> args; // the length, and which group's file
        std::string warning;
    } rows[] = {
        {100, {"--duration", "4.2", "--a-file"}, ""}, // 3.2 s: 1.0 s off
        {100, {"--duration", "4.3", "--a-file"},
         "ondrel-cli: warning: --a-file lasts 0:00:03.2, the video 0:00:04.3\n"},
        {100, {"--frames", "50", "--fps", "25", "--b-tracks", "1", "--b-file"},
         "ondrel-cli: warning: --b-file lasts 0:00:03.2, the video 0:00:02.0\n"},
        {938, {"--duration", "1:30:00", "--a-file"},
         "ondrel-cli: warning: --a-file lasts 0:00:30.0, the video 1:30:00.0\n"},
        {100, {"--hours", "1152921504606846976", "--a-file"},
         "ondrel-cli: warning: --a-file lasts 0:00:03.2, the video 1152921504606846976:00:00.0\n"},
        {6250, {"--duration", "3:18.5", "--a-file"}, ""}, // 200 s: 1.5 s off, under 1 %
        {6250, {"--duration", "3:17.5", "--a-file"},
         "ondrel-cli: warning: --a-file lasts 0:03:20.0, the video 0:03:17.5\n"},
    };
    for (const auto &r : rows) {
        // Named after its number of frames. The file is removed at the end of each round, so rows
        // with the same number do not meet.
        std::string path = d + "/" + std::to_string(r.frames) + ".ac3";
        Bytes bytes = Repeat(AC3_48K, r.frames);
        std::ofstream(path, std::ios::binary)
            .write((const char *)bytes.data(), std::streamsize(bytes.size()));
        std::vector<std::string> args = {"--container", "mkv", "--bitrate", "1000"};
        args.insert(args.end(), r.args.begin(), r.args.end());
        // Goes last because the row's options end with --a-file or --b-file, which takes this path
        // as its value.
        args.push_back(PathFor(path));
        CliRun run = RunCli(args);
        SCOPED_TRACE(::testing::PrintToString(args));
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, r.warning);
        args.push_back("--json");
        CliRun json = RunCli(args);
        // With --bitrate the plain run prints the size, so that is the text to find in the JSON. A
        // warning must not change it.
        EXPECT_EQ(nlohmann::json::parse(json.out).at("size_kb").get<std::string>() + "\n", run.out);
        unlink(path.c_str());
    }
    rmdir(dir);
}

// --first-pass: a log's frames fill the length and its ctts leaves no
// uncertainty; a log that does not fit the length, or is none, is said.
TEST(Cli, FirstPassLogs)
{
    char dir[] = "/tmp/ondrel-cli-first-pass.XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string d = dir;
    // 149 frames of libx264 with B-frames, coded I P b b b, P b b b, ...
    std::string log = "#options: 320x180 fps=25/1 bframes=3 b_pyramid=2 open_gop=0 keyint=250 "
                      "keyint_min=25\n";
    for (int i = 0; i < 149; ++i) {
        int group = (i + 3) / 4 * 4, place = (i + 3) % 4;
        int in = i == 0 ? 0 : place == 0 ? group : group - 4 + place;
        log += "in:" + std::to_string(in) + " out:" + std::to_string(i) + " type:" +
               (i == 0 ? "I" : place == 0 ? "P" : "b") +
               " dur:2 cpbdur:2 q:30 aq:30 tex:20000 mv:1000 misc:300 imb:1 pmb:1 smb:1 d:- ref:0 ;\n";
    }
    const struct {
        std::string name, text;
    } files[] = {{"x264.log", log}, {"empty.log", ""}, {"mpeg4.log", "in:0 out:0 type:1 q:2 itex:0;\n"},
                 {"cut.log", log.substr(0, log.find("in:7 ")) + "in:7 out:7 type:b tex:1\n"}};
    for (const auto &f : files)
        std::ofstream(d + "/" + f.name, std::ios::binary) << f.text;
    const std::string x264 = PathFor(d + "/x264.log");
    const struct {
        std::vector<std::string> args;
        int status;
        std::string err;
    } rows[] = {
        {{"--container", "mp4", "--first-pass", x264}, 0, ""},
        {{"--container", "mp4", "--first-pass", x264, "--frames", "149"}, 0, ""},
        {{"--container", "mp4", "--first-pass", x264, "--duration", "6.9"}, 0, ""},
        {{"--container", "mp4", "--first-pass", x264, "--duration", "7.1"}, 0,
         "ondrel-cli: warning: --first-pass: '" + x264 +
             "': its 149 frames (0:00:06.0) are the length, not the 0:00:07.1 given\n"},
        {{"--container", "mp4", "--first-pass", x264, "--minutes", "1", "--fps", "30"}, 0,
         "ondrel-cli: warning: --first-pass: '" + x264 +
             "': its 149 frames (0:00:05.0) are the length, not the 0:01:00.0 given\n"},
        {{"--container", "mp4", "--first-pass", x264, "--frames", "150"}, 2,
         "ondrel-cli: --first-pass: '" + x264 + "': 149 frames, the length 150\n"},
        {{"--first-pass", x264}, 2, "ondrel-cli: --first-pass: needs --container\n"},
        {{"--container", "mp4", "--first-pass", x264, "--bframes", "2"}, 2,
         "ondrel-cli: --bframes: conflicts with --first-pass\n"},
        {{"--container", "mkv", "--first-pass", PathFor(d + "/empty.log")}, 2,
         "ondrel-cli: --first-pass: '" + PathFor(d + "/empty.log") +
             "': an empty log: libx265 ignores ffmpeg's -pass; give it -x265-params "
             "pass=1:stats=FILE\n"},
        {{"--container", "mkv", "--first-pass", PathFor(d + "/mpeg4.log")}, 2,
         "ondrel-cli: --first-pass: '" + PathFor(d + "/mpeg4.log") +
             "': not a first-pass log of libx264 (-passlogfile) or libx265 "
             "(-x265-params pass=1:stats=FILE)\n"},
        {{"--container", "mkv", "--first-pass", PathFor(d + "/cut.log")}, 2,
         "ondrel-cli: --first-pass: '" + PathFor(d + "/cut.log") +
             "': line 10: not a frame's statistics (in:, out:, type:, tex:, mv:, misc:)\n"},
    };
    for (const auto &r : rows) {
        std::vector<std::string> args = r.args;
        args.insert(args.end(), {"--bitrate", "1000", "--a-tracks", "0"});
        CliRun run = RunCli(args);
        SCOPED_TRACE(::testing::PrintToString(args));
        EXPECT_EQ(run.status, r.status);
        EXPECT_EQ(run.err, r.err);
    }
    // The ctts: offsets 0, then 3 -1 -1 -1 for each group of four: 1 + 2 * 37
    // runs; the frames the log gives.
    auto values = nlohmann::json::parse(
        RunCli({"--json", "--container", "mp4", "--first-pass", x264, "--bitrate", "1000"}).out)
                      .at("values");
    EXPECT_EQ(values.at("frames").get<double>(), 149);
    // A duration given, near the log's or far from it, counts the log's frames.
    for (const char *duration : {"6.9", "7.1", "1:00:00"})
        EXPECT_EQ(nlohmann::json::parse(RunCli({"--json", "--container", "mp4", "--first-pass", x264,
                                                "--bitrate", "1000", "--duration", duration}).out)
                      .at("values"), values) << duration;
    EXPECT_EQ(values.at("overhead_parts_kb").at("ctts").get<double>() * 1024, 16 + 8 * (1 + 2 * 37));
    EXPECT_EQ(values.at("overhead_parts_kb").at("stss").get<double>() * 1024, 16 + 4);
    EXPECT_EQ(values.at("uncertainty_kb").get<double>(), 0);
    EXPECT_GT(nlohmann::json::parse(RunCli({"--json", "--container", "mp4", "--frames", "149",
                                            "--bitrate", "1000"}).out)
                  .at("values").at("uncertainty_kb").get<double>(), 0);
    for (const auto &f : files)
        unlink((d + "/" + f.name).c_str());
    rmdir(dir);
}

// --resolution: the JSON's bits per pixel and frame, from the rate it shows;
// none without a resolution.
TEST(Cli, BitsPerPixel)
{
    // pixels and fps repeat what the options say, so the test can work out the value by itself.
    // The row with 65535x1 has the largest width that is allowed.
    const struct {
        std::vector<std::string> args;
        double pixels, fps;
    } rows[] = {
        {{"--resolution", "640x480"}, 640 * 480, 25},
        {{"--resolution", "1920X1080", "--fps", "24000/1001", "--size", "1 CD"}, 1920 * 1080,
         24000 / 1001.0},
        {{"--resolution", "65535x1", "--container", "mp4", "--duration", "1:00", "--size", "10MB"},
         65535, 25},
    };
    for (const auto &r : rows) {
        std::vector<std::string> args = r.args;
        args.push_back("--json");
        CliRun run = RunCli(args);
        SCOPED_TRACE(::testing::PrintToString(args));
        ASSERT_EQ(run.status, 0) << run.err;
        auto values = nlohmann::json::parse(run.out).at("values");
        double kbps = values.at("bitrate_kbps");
        // Bits per second over pixels per second, from the unrounded rate in the JSON, so the two
        // agree far beyond the digits shown.
        EXPECT_NEAR(values.at("bpp").get<double>(), kbps * 1000 / (r.pixels * r.fps), 1e-12);
    }
    // The start-up rate, 2124.188 kbps, over 640 x 480 pixels 25 times a second.
    auto values = nlohmann::json::parse(RunCli({"--json", "--resolution", "640x480"}).out).at("values");
    // 2124188 / (307200 x 25) = 0.276587.
    EXPECT_NEAR(values.at("bpp").get<double>(), 0.27659, 1e-5);
    // A frame rate of zero leaves nothing to divide by, and the value has to be null.
    EXPECT_TRUE(nlohmann::json::parse(RunCli({"--json", "--resolution", "640x480", "--fps", "0"}).out)
                    .at("values").at("bpp").is_null());
    // Two kinds of refusal. A text of the wrong form, which includes a number of six digits, gets
    // the first message, and a well-formed number out of range the second.
    const struct {
        std::string value, reason;
    } errors[] = {
        {"640", "not WIDTHxHEIGHT in pixels, as in 1920x1080"},
        {"640x", "not WIDTHxHEIGHT in pixels, as in 1920x1080"},
        {"x480", "not WIDTHxHEIGHT in pixels, as in 1920x1080"},
        {"640x480x2", "not WIDTHxHEIGHT in pixels, as in 1920x1080"},
        {"-640x480", "not WIDTHxHEIGHT in pixels, as in 1920x1080"},
        {"123456x1", "not WIDTHxHEIGHT in pixels, as in 1920x1080"},
        {"0x480", "not 1 to 65535 pixels each"},
        {"65536x1", "not 1 to 65535 pixels each"},
    };
    for (const auto &e : errors) {
        CliRun run = RunCli({"--resolution", e.value});
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, "ondrel-cli: --resolution: " + e.reason + ": '" + e.value + "'\n");
    }
}

// Runs a command to its end; true when it exits 0.
bool Run(const std::vector<std::string> &command)
{
    std::string line;
    // Each word is put in single quotes, so spaces and shell characters pass through unchanged. A
    // word must not contain a single quote itself.
    for (const std::string &word : command)
        line += "'" + word + "' ";
    // The command's own output is dropped, so a failure shows as false alone and the caller has to
    // say what failed. Within a TEST body this function is called as ::Run, because testing::Test
    // has a member named Run that would hide it.
    return std::system((line + ">/dev/null 2>&1").c_str()) == 0;
}

// Returns what a shell command writes to standard output. Its exit status is not looked at: the
// callers parse the text as JSON, which throws on an empty or broken one.
std::string Output(const std::string &command)
{
    std::string text;
    FILE *pipe = popen(command.c_str(), "r");
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        text.append(buffer, n);
    pclose(pipe);
    return text;
}

// Three-second sources that ffmpeg and mkvmerge write: one video, three audio
// tracks of different formats, a subtitle and an attached font where the
// container takes them.
struct Source {
    // The file's name in the test's directory, without a path; streams is the number it must hold,
    // attachments included.
    std::string name;
    size_t streams;
};

// A PGS file of two display sets, as a disc's subtitle stream holds them:
// one that shows an 8x2 bitmap at 0.5 s, one that clears it at 2 s.
static void WritePgs(const std::string &path)
{
    std::string out;
    // Writes one segment: "PG", the time, an unused second time, the type and the payload's
    // length, high bytes first, 13 bytes in all. The clock has 90000 ticks a second, so 0.5
    // seconds are 45000.
    auto segment = [&](double seconds, int type, const std::vector<int> &payload) {
        unsigned pts = (unsigned)(seconds * 90000);
        std::vector<int> header = {'P', 'G', int(pts >> 24), int(pts >> 16 & 255), int(pts >> 8 & 255),
                                   int(pts & 255), 0, 0, 0, 0, type, int(payload.size() >> 8),
                                   int(payload.size() & 255)};
        for (int b : header)
            out += (char)b;
        for (int b : payload)
            out += (char)b;
    };
    // One window with the number 0, at 10, 10 and 8 by 2 pixels large. Both display sets use the
    // same one.
    const std::vector<int> window = {1, 0, 0, 10, 0, 10, 0, 8, 0, 2};
    // The picture is 1 x 256 + 64 = 320 pixels wide and 240 high, the size of the test video. The
    // end of the list puts one object at 10, 10.
    segment(0.5, 0x16, {1, 64, 0, 240, 0x10, 0, 0, 0x80, 0, 0, 1, 0, 0, 0, 0, 0, 10, 0, 10});
    segment(0.5, 0x17, window);
    segment(0.5, 0x14, {0, 0, 1, 235, 128, 128, 255});
    // The 24 is the length of what follows it: 4 bytes of width and height, and two lines of 10
    // bytes.
    std::vector<int> object = {0, 0, 0, 0xC0, 0, 0, 24, 0, 8, 0, 2};
    for (int line = 0; line < 2; ++line) {
        // Eight pixels of colour 1, one byte each. A zero pair ends the line.
        object.insert(object.end(), 8, 1);
        object.insert(object.end(), {0, 0});
    }
    segment(0.5, 0x15, object);
    // Type 0x80 closes a display set and has no payload.
    segment(0.5, 0x80, {});
    // The same picture without an object, which clears the screen.
    segment(2.0, 0x16, {1, 64, 0, 240, 0x10, 0, 1, 0, 0, 0, 0});
    segment(2.0, 0x17, window);
    segment(2.0, 0x80, {});
    std::ofstream(path, std::ios::binary) << out;
}

std::vector<Source> MakeSources(const std::string &d)
{
    // The directory's name goes into the sh -c lines without quotes, so it must hold no space or
    // shell character. The names that mkdtemp makes from the tests' patterns meet this.
    const std::string ffmpeg = "ffmpeg -v error -y ";
    const std::string inputs =
        "-f lavfi -i testsrc2=size=320x240:rate=24000/1001 -f lavfi -i sine=f=440:sample_rate=48000 "
        "-f lavfi -i sine=f=300:sample_rate=44100 ";
    // The first sine is mapped twice, to be encoded as AC3 and as AAC, and the second sine is the
    // third track. Each container picks that track's encoder itself. The language, title and
    // forced flag are there for the JSON to show.
    const std::string streams =
        "-t 3 -map 0:v -map 1:a -map 1:a -map 2:a -c:v libx264 -preset ultrafast -g 24 "
        "-c:a:0 ac3 -c:a:1 aac -metadata:s:a:0 language=eng -metadata:s:a:1 language=ger "
        "-metadata:s:a:2 title=Commentary -disposition:a:2 forced ";
    // These small inputs have to be on disk before the commands run; each stream is a temporary
    // and closed at the end of its statement.
    std::ofstream(d + "/sub.srt") << "1\n00:00:00,500 --> 00:00:01,500\nHello\n\n"
                                     "2\n00:00:02,000 --> 00:00:02,800\nWorld\n";
    std::ofstream(d + "/font.ttf") << std::string(3000, 'F');
    WritePgs(d + "/sub.sup");
    bool made =
        Run({"sh", "-c", ffmpeg + inputs + streams + "-c:a:2 libopus " + d + "/base.mkv"}) &&
        Run({"mkvmerge", "-q", "-o", d + "/source.mkv", d + "/base.mkv", "--language", "0:fre",
             d + "/sub.srt", d + "/sub.sup", "--attachment-mime-type", "application/x-truetype-font",
             "--attach-file", d + "/font.ttf"}) &&
        Run({"sh", "-c", ffmpeg + inputs + "-i " + d + "/sub.srt " + streams +
                             "-map 3:s -c:a:2 libmp3lame -c:s mov_text -metadata:s:s:0 language=fre " +
                             d + "/source.mp4"}) &&
        Run({"sh", "-c", ffmpeg + inputs + streams + "-c:a:2 mp2 " + d + "/source.ts"}) &&
        // AVI's index, as MP4's, holds every packet
        Run({"sh", "-c", ffmpeg + "-i " + d + "/source.mkv -map 0:v -map 0:a -c copy -c:a:2 libmp3lame "
                             "-bsf:v h264_mp4toannexb -r:v 24000/1001 " + d + "/source.avi"});
    EXPECT_TRUE(made) << "ffmpeg or mkvmerge failed in " << d;
    // The Matroska file has one video, three audio, two subtitle streams and the font; MP4 one
    // subtitle and no font; MPEG-TS and AVI the video and audio alone. On a failure the list is
    // returned all the same.
    return {{"source.mkv", 7}, {"source.mp4", 5}, {"source.ts", 4}, {"source.avi", 4}};
}

// --streams against ffprobe's own view of the same file: each stream's kind,
// codec, tags and flags, and its packets and their bytes as ffprobe counts
// them (an attachment: its data's bytes); the table shows the same rows.
TEST(Cli, SourceStreamsAsFfprobeCountsThem)
{
    if (!ReadsSources())
        GTEST_SKIP() << "built without FFmpeg's libraries";
    char dir[] = "/tmp/ondrel-cli-source.XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string d = dir;
    for (const Source &source : MakeSources(d)) {
        std::string path = d + "/" + source.name;
        SCOPED_TRACE(source.name);
        // ffprobe reads the packets of all streams in one go and serves as the independent count.
        auto probe = nlohmann::json::parse(
            Output("ffprobe -v error -show_streams -show_packets -of json '" + path + "'"));
        // For each stream index the number of packets and the sum of their bytes. ffprobe writes
        // sizes as JSON strings, which is why they are converted.
        std::map<int, std::pair<unsigned long long, unsigned long long>> counts;
        for (const auto &packet : probe.at("packets")) {
            auto &count = counts[packet.at("stream_index").get<int>()];
            count.first += 1;
            count.second += std::stoull(packet.at("size").get<std::string>());
        }
        CliRun run = RunCli({"--source", path, "--streams", "--json"});
        ASSERT_EQ(run.status, 0) << run.err;
        auto streams = nlohmann::json::parse(run.out).at("streams");
        // Both counts must be the expected one, or the loop below would compare unequal lists by
        // position.
        ASSERT_EQ(streams.size(), source.streams);
        ASSERT_EQ(probe.at("streams").size(), source.streams);
        std::map<std::string, int> kinds;
        for (size_t i = 0; i < streams.size(); ++i) {
            const auto &mine = streams[i], &theirs = probe.at("streams")[i];
            SCOPED_TRACE(i);
            // Gives ffprobe's tag, or null when the stream has no such tag, which is also how the
            // program shows a missing one.
            auto tag = [&](const char *key) {
                return theirs.contains("tags") && theirs.at("tags").contains(key)
                           ? nlohmann::json(theirs.at("tags").at(key))
                           : nlohmann::json(nullptr);
            };
            EXPECT_EQ(mine.at("index"), theirs.at("index"));
            EXPECT_EQ(mine.at("kind"), theirs.at("codec_type"));
            EXPECT_EQ(mine.at("codec"), theirs.at("codec_name"));
            EXPECT_EQ(mine.at("language"), tag("language"));
            EXPECT_EQ(mine.at("default"), theirs.at("disposition").at("default") == 1);
            EXPECT_EQ(mine.at("forced"), theirs.at("disposition").at("forced") == 1);
            ++kinds[mine.at("kind")];
            // ffprobe lists no packets for an attachment, so it is checked against the file that
            // was attached: 3000 bytes, with the file name as its title.
            if (mine.at("kind") == "attachment") {
                EXPECT_EQ(mine.at("packets"), 0);
                EXPECT_EQ(mine.at("bytes"), 3000); // font.ttf
                EXPECT_EQ(mine.at("title"), "font.ttf");
                continue;
            }
            EXPECT_EQ(mine.at("title"), tag("title"));
            // Indexed by position, which the check of "index" above has shown to be the same as
            // ffprobe's.
            EXPECT_EQ(mine.at("packets"), counts[int(i)].first);
            EXPECT_EQ(mine.at("bytes"), counts[int(i)].second);
            EXPECT_GT(mine.at("packets"), 1);
            // A subtitle stream ends with its last event and not after three seconds, so its
            // length and rate are not compared.
            if (mine.at("kind") == "subtitle")
                continue;
            // Three seconds, give or take a frame and the audio's priming.
            EXPECT_NEAR(mine.at("seconds").get<double>(), 3, 0.1);
            // Follows from the two values beside it, bytes x 8 / seconds / 1000, and so needs no
            // other source.
            EXPECT_NEAR(mine.at("kbps").get<double>(),
                        mine.at("bytes").get<double>() * 8 / mine.at("seconds").get<double>() / 1000,
                        1e-9);
        }
        EXPECT_EQ(kinds["video"], 1);
        EXPECT_EQ(kinds["audio"], 3);
        if (source.name == "source.mkv") { // MP4 and MPEG-TS keep neither
            EXPECT_EQ(streams[3].at("title"), "Commentary");
            EXPECT_EQ(streams[3].at("forced"), true);
        }

        // The table: a heading and a row per stream, each count ending in
        // the column of its heading.
        CliRun table = RunCli({"--source", path, "--streams"});
        EXPECT_EQ(table.status, 0);
        std::vector<std::string> lines;
        for (size_t start = 0, end; (end = table.out.find('\n', start)) != std::string::npos;
             start = end + 1)
            lines.push_back(table.out.substr(start, end - start));
        ASSERT_EQ(lines.size(), source.streams + 1);
        // One past the last letter of each heading, 7 letters for packets and 5 for bytes. The
        // numbers are aligned to the right and must end in that column.
        size_t packetsEnd = lines[0].find("packets") + 7, bytesEnd = lines[0].find("bytes") + 5;
        for (size_t i = 0; i < streams.size(); ++i) {
            std::string packets = std::to_string(streams[i].at("packets").get<unsigned long long>());
            std::string bytes = std::to_string(streams[i].at("bytes").get<unsigned long long>());
            // Takes as many characters as the number has, up to the heading's end, and one more:
            // the space behind shows that no digit follows.
            EXPECT_EQ(lines[i + 1].substr(packetsEnd - packets.size(), packets.size() + 1), packets + " ");
            EXPECT_EQ(lines[i + 1].substr(bytesEnd - bytes.size(), bytes.size() + 1), bytes + " ");
            EXPECT_EQ(lines[i + 1].find(streams[i].at("kind").get<std::string>()), lines[0].find("kind"));
        }

        // The first video stream fills the length, rate and resolution left
        // out; those given stay.
        auto json = nlohmann::json::parse(
            RunCli({"--source", path, "--json", "--container", "mkv", "--size", "10MB"}).out);
        EXPECT_EQ(json.at("frames"), std::to_string(counts[0].first));
        EXPECT_EQ(json.at("fps"), "23.976023976023978"); // 24000/1001
        EXPECT_EQ(json.at("length"), "frames");
        double kbps = json.at("values").at("bitrate_kbps");
        // The picture size of 320 x 240 and the rate come from the source, and bpp could not be
        // calculated without them.
        EXPECT_NEAR(json.at("values").at("bpp").get<double>(),
                    kbps * 1000 / (320 * 240 * 24000 / 1001.0), 1e-12);
        // The same source with all three given: the options win, and the length is counted by
        // duration again.
        json = nlohmann::json::parse(RunCli({"--source", path, "--json", "--fps", "25", "--duration",
                                             "10", "--resolution", "640x480"}).out);
        EXPECT_EQ(json.at("fps"), "25");
        EXPECT_EQ(json.at("seconds"), "10");
        EXPECT_EQ(json.at("length"), "duration");
        kbps = json.at("values").at("bitrate_kbps");
        EXPECT_NEAR(json.at("values").at("bpp").get<double>(), kbps * 1000 / (640 * 480 * 25), 1e-12);
        unlink(path.c_str());
    }
    for (const char *name : {"base.mkv", "sub.srt", "font.ttf"})
        unlink((d + "/" + name).c_str());
    rmdir(dir);
}

// A file's bytes as the file system counts them.
double FileBytes(const std::string &path)
{
    struct stat info;
    // A file that is missing gives -1, which lies too far from a predicted size to pass the
    // comparison.
    return stat(path.c_str(), &info) == 0 ? double(info.st_size) : -1;
}

// --keep against the files that ffmpeg and mkvmerge write: a new video (its
// real rate through --bitrate) and the kept streams of each test source.
// Each prediction lies within max(4096 B, 0.02 %) of the file, and the kept
// streams move it from the video alone's by at most 128 B each: their
// packets, headers and tags are counted, not guessed.
TEST(Cli, KeptStreamsAsTheMuxersWriteThem)
{
    if (!ReadsSources())
        GTEST_SKIP() << "built without FFmpeg's libraries";
    char dir[] = "/tmp/ondrel-cli-keep.XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string d = dir, video = d + "/video.mp4";
    MakeSources(d);
    ASSERT_TRUE(::Run({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                     "testsrc2=size=320x240:rate=24000/1001,noise=alls=10:allf=t", "-frames:v", "72",
                     "-c:v", "libx264", "-preset", "ultrafast", "-g", "24", "-b:v", "900k", video}));
    auto packets = nlohmann::json::parse(
        Output("ffprobe -v error -select_streams v -show_packets -of json '" + video + "'")).at("packets");
    double videoBytes = 0;
    for (const auto &packet : packets)
        videoBytes += std::stod(packet.at("size").get<std::string>());
    ASSERT_EQ(packets.size(), 72u);
    const std::string kbps = std::to_string(videoBytes * 8 / (72 * 1001 / 24000.0) / 1000);
    const struct {
        std::string source;
        std::vector<std::string> keep;  // --keep's values
        std::string container, muxer;
        std::vector<std::string> tracks; // ffmpeg's maps of the source, or mkvmerge's options
        std::vector<std::string> codecs; // of the streams after the video, in the JSON
        int kept;
    } rows[] = {
        {"source.mkv", {}, "mkv", "ffmpeg", {}, {}, 0},
        {"source.mkv", {"all"}, "mkv", "ffmpeg", {"-map", "1:a", "-map", "1:s", "-map", "1:t"},
         {"ac3", "aac", "opus", "subrip", "hdmv_pgs_subtitle", "ttf"}, 6},
        {"source.mkv", {}, "mkv", "mkvmerge", {"-A", "-S", "-M"}, {}, 0},
        {"source.mkv", {"a", "s:fre,t"}, "mkv", "mkvmerge", {"-s", "4"}, {"ac3", "aac", "opus", "subrip", "ttf"},
         5},
        {"source.mkv", {"s"}, "mkv", "mkvmerge", {"-A", "-M"}, {"subrip", "hdmv_pgs_subtitle"}, 2},
        {"source.mkv", {}, "mp4", "ffmpeg", {}, {}, 0},
        {"source.mkv", {"a:eng,a:1", "s:fre"}, "mp4", "ffmpeg",
         {"-map", "1:a:0", "-map", "1:a:1", "-map", "1:s:0", "-c:s", "mov_text"}, {"ac3", "aac", "subrip"}, 3},
        {"source.mp4", {"a"}, "mkv", "ffmpeg", {"-map", "1:a"}, {"ac3", "aac", "mp3"}, 3},
        {"source.mp4", {"all"}, "mp4", "ffmpeg", {"-map", "1:a", "-map", "1:s"},
         {"ac3", "aac", "mp3", "mov_text"}, 4},
        {"source.ts", {"a"}, "mkv", "mkvmerge", {"-S", "-M"}, {"ac3", "aac", "mp2"}, 3},
        {"source.ts", {"a:1"}, "mkv", "ffmpeg", {"-map", "1:a:1"}, {"aac"}, 1}, // ADTS: no configuration
        {"source.ts", {"a:2", "a:0,a:1"}, "mp4", "ffmpeg", {"-map", "1:a:2", "-map", "1:a:0", "-map", "1:a:1"},
         {"mp2", "ac3", "aac"}, 3}, // in the order given
    };
    std::map<std::string, double> alone; // the video alone's error, by container and muxer
    for (const auto &r : rows) {
        const std::string source = d + "/" + r.source, out = d + "/out." + r.container;
        SCOPED_TRACE(r.source + " " + ::testing::PrintToString(r.keep) + " " + r.muxer + " " + r.container);
        std::vector<std::string> mux = {"ffmpeg", "-v", "error", "-y", "-i", video, "-i", source,
                                        "-map", "0:v", "-c", "copy"};
        if (r.muxer == "mkvmerge")
            mux = {"mkvmerge", "-q", "-o", out, video, "-D"};
        mux.insert(mux.end(), r.tracks.begin(), r.tracks.end());
        mux.push_back(r.muxer == "mkvmerge" ? source : out);
        ASSERT_TRUE(::Run(mux));
        std::vector<std::string> args = {"--source", source, "--container", r.container, "--muxer", r.muxer,
                                         "--bitrate", kbps, "--keyint", "24", "--bframes", "0", "--json"};
        for (const std::string &keep : r.keep)
            args.insert(args.end(), {"--keep", keep});
        CliRun run = RunCli(args);
        ASSERT_EQ(run.status, 0) << run.err;
        auto json = nlohmann::json::parse(run.out);
        double error = json.at("values").at("size_kb").get<double>() * 1024 - FileBytes(out);
        EXPECT_LE(std::fabs(error), std::max(4096.0, 0.0002 * FileBytes(out))) << error;
        std::vector<std::string> codecs;
        for (size_t i = 1; i < json.at("streams").size(); ++i)
            codecs.push_back(json.at("streams")[i].at("format"));
        EXPECT_EQ(codecs, r.codecs);
        const std::string key = r.container + r.muxer;
        if (r.kept == 0) {
            alone[key] = error;
        } else if (alone.count(key)) {
            EXPECT_LE(std::fabs(error - alone[key]), 128.0 * r.kept) << error << " alone " << alone[key];
        }
        unlink(out.c_str());
    }

    // What --keep refuses: choices that read as none or match nothing, and
    // streams the container cannot take.
    const std::string mkv = d + "/source.mkv", ts = d + "/source.ts";
    const struct {
        std::vector<std::string> args;
        std::string err;
    } errors[] = {
        {{"--keep", "a", "--container", "mkv"}, "ondrel-cli: --keep: needs --source\n"},
        {{"--source", mkv, "--keep", "a"}, "ondrel-cli: --keep: needs --container\n"},
        {{"--source", mkv, "--keep", "x", "--container", "mkv"},
         "ondrel-cli: --keep: not none, a, s, t, all, a:N, s:N, a:LANG or s:LANG: 'x'\n"},
        {{"--source", mkv, "--keep", "a,,s", "--container", "mkv"},
         "ondrel-cli: --keep: not none, a, s, t, all, a:N, s:N, a:LANG or s:LANG: 'a,,s'\n"},
        {{"--source", mkv, "--keep", "t:0", "--container", "mkv"},
         "ondrel-cli: --keep: not none, a, s, t, all, a:N, s:N, a:LANG or s:LANG: 't:0'\n"},
        {{"--source", mkv, "--keep", "a,a:3", "--container", "mkv"},
         "ondrel-cli: --keep: the source has no audio stream 3: 'a,a:3'\n"},
        {{"--source", mkv, "--keep", "s:ger", "--container", "mkv"},
         "ondrel-cli: --keep: the source has no subtitle stream in ger: 's:ger'\n"},
        {{"--source", ts, "--keep", "t", "--container", "mkv"},
         "ondrel-cli: --keep: the source has no attachment stream: 't'\n"},
        {{"--source", mkv, "--keep", "s", "--container", "avi"},
         "ondrel-cli: --keep: ffmpeg's avi takes no subrip subtitle: stream 4\n"},
        {{"--source", mkv, "--keep", "a", "--container", "avi"},
         "ondrel-cli: --keep: ffmpeg's avi takes no opus audio: stream 3\n"},
        {{"--source", mkv, "--keep", "a:0,t", "--container", "mp4"},
         "ondrel-cli: --keep: ffmpeg's mp4 takes no ttf attachment: stream 6\n"},
        {{"--source", mkv, "--keep", "s", "--container", "mp4"},
         "ondrel-cli: --keep: ffmpeg's mp4 takes no hdmv_pgs_subtitle subtitle: stream 5\n"},
    };
    for (const auto &e : errors) {
        std::vector<std::string> args = e.args;
        args.insert(args.end(), {"--duration", "3", "--size", "1MB"});
        CliRun run = RunCli(args);
        SCOPED_TRACE(::testing::PrintToString(args));
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, e.err);
    }
    // The source alone: group A starts empty, as with --keep, unless an
    // --a-* option is given.
    auto streams = [&](std::vector<std::string> args) {
        args.insert(args.end(), {"--source", mkv, "--container", "mkv", "--size", "1MB", "--json"});
        return nlohmann::json::parse(RunCli(args).out).at("streams").size();
    };
    EXPECT_EQ(streams({}), 1u);
    EXPECT_EQ(streams({"--a-kbps", "96"}), 2u);
    EXPECT_EQ(streams({"--keep", "a:0"}), 2u);
    for (const char *name : {"base.mkv", "sub.srt", "font.ttf", "source.mkv", "source.mp4", "source.ts",
                             "source.avi", "video.mp4"})
        unlink((d + "/" + name).c_str());
    rmdir(dir);
}

// Each audio stream beside the video is held to its length as --a-file is:
// a warning past max(1 s, 1 %), the same status. 100 AC3 frames last 3.2 s,
// as a file, as --add-file and as the source's track 0:1 beside 108 frames
// of video at 25 fps.
TEST(Cli, StreamLengthsAgainstTheVideo)
{
    char dir[] = "/tmp/ondrel-cli-stream-lengths.XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string d = dir, ac3 = d + "/100.ac3", source = d + "/source.mkv";
    Bytes bytes = Repeat(AC3_48K, 100);
    std::ofstream(ac3, std::ios::binary).write((const char *)bytes.data(), std::streamsize(bytes.size()));
    // Without the libraries the rows that use this file are skipped below, so it is not made.
    if (ReadsSources()) {
        ASSERT_TRUE(::Run({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=64x64:rate=25",
                           "-i", ac3, "-map", "0:v", "-map", "1:a", "-frames:v", "108", "-c:v", "libx264",
                           "-preset", "ultrafast", "-c:a", "copy", source}));
    }
    // The source's 108 frames last 4.32 seconds, 1.12 more than the audio, so keeping its track
    // without a --duration gives a warning, while 4.2 seconds do not. A file given twice is
    // reported twice, and kept streams come before added files.
    const struct {
        std::vector<std::string> args; // the length, and the stream
        std::string warning;
        bool fromSource;
    } rows[] = {
        {{"--duration", "4.3", "--a-file", PathFor(ac3)},
         "ondrel-cli: warning: --a-file lasts 0:00:03.2, the video 0:00:04.3\n", false},
        {{"--duration", "4.2", "--add-file", PathFor(ac3)}, "", false},
        {{"--duration", "4.3", "--add-file", PathFor(ac3)},
         "ondrel-cli: warning: --add-file '" + PathFor(ac3) + "' lasts 0:00:03.2, the video 0:00:04.3\n", false},
        {{"--duration", "1:30:00", "--add-file", PathFor(ac3), "--add-file", PathFor(ac3)},
         "ondrel-cli: warning: --add-file '" + PathFor(ac3) + "' lasts 0:00:03.2, the video 1:30:00.0\n"
         "ondrel-cli: warning: --add-file '" + PathFor(ac3) + "' lasts 0:00:03.2, the video 1:30:00.0\n", false},
        {{"--source", source, "--keep", "a", "--duration", "4.2"}, "", true},
        {{"--source", source, "--keep", "a"},
         "ondrel-cli: warning: --keep 0:1 lasts 0:00:03.2, the video 0:00:04.3\n", true},
        {{"--source", source, "--keep", "a", "--add-file", PathFor(ac3), "--duration", "2:00"},
         "ondrel-cli: warning: --keep 0:1 lasts 0:00:03.2, the video 0:02:00.0\n"
         "ondrel-cli: warning: --add-file '" + PathFor(ac3) + "' lasts 0:00:03.2, the video 0:02:00.0\n", true},
    };
    for (const auto &r : rows) {
        if (r.fromSource && !ReadsSources())
            continue;
        // The size is calculated from the rate, so the result is blue at any length and standard
        // error holds the warnings alone.
        std::vector<std::string> args = {"--container", "mkv", "--bitrate", "1000"};
        args.insert(args.end(), r.args.begin(), r.args.end());
        CliRun run = RunCli(args);
        SCOPED_TRACE(::testing::PrintToString(args));
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, r.warning);
        EXPECT_FALSE(run.out.empty());
    }
    unlink(ac3.c_str());
    unlink(source.c_str());
    rmdir(dir);
}

// --a-file of files other than bare streams: with FFmpeg's libraries, the
// first audio stream's packets as ffprobe counts them, their ADTS headers
// (7 bytes each, as ffmpeg writes them into MPEG-TS) dropped where the
// container drops them; a stream of no group's format, and a file without
// audio, refused. Without the libraries the refusal says how to extract the
// track.
TEST(Cli, AudioFilesOfAnyKind)
{
    char dir[] = "/tmp/ondrel-cli-anyaudio.XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string d = dir;
    // adtsBytes is what each packet loses in a container that drops ADTS headers: 7 in the MPEG-TS
    // file, and 0 where the source stores its packets without them.
    const struct {
        std::string name, codec; // the file, and its audio's encoder ("" for none)
        double adtsBytes;        // per packet
        std::string err;         // the refusal, "" for none
    } rows[] = {
        {"a.mka", "aac", 0, ""},
        {"a.m4a", "aac", 0, ""},
        {"b.mka", "ac3", 0, ""},
        {"a.ts", "aac", 7, ""},
        {"a.wav", "pcm_s16le", 0,
         "its first audio stream is pcm_s16le, no format of a group: keep it with --source and --keep"},
        {"v.mp4", "", 0, "no audio stream"},
    };
    for (const auto &r : rows) {
        const std::string path = d + "/" + r.name;
        SCOPED_TRACE(r.name);
        std::vector<std::string> make = {"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                                         "sine=d=3:sample_rate=48000"};
        // The row without an encoder makes a file with video alone, to test the refusal.
        if (r.codec.empty())
            make = {"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=d=1", "-c:v", "libx264",
                    "-preset", "ultrafast"};
        else
            make.insert(make.end(), {"-c:a", r.codec});
        make.push_back(path);
        ASSERT_TRUE(::Run(make));
        auto probe = nlohmann::json::parse(
            Output("ffprobe -v error -select_streams a -show_packets -of json '" + path + "'"));
        // The file without audio may come without a packet list, so an empty array stands in for
        // it and both sums stay 0.
        double packets = 0, bytes = 0;
        for (const auto &packet : probe.value("packets", nlohmann::json::array())) {
            packets += 1;
            bytes += std::stod(packet.at("size").get<std::string>());
        }
        for (const char *container : {"mkv", "avi"}) {
            CliRun run = RunCli({"--container", container, "--duration", "3", "--bitrate", "500",
                                 "--a-file", PathFor(path), "--json"});
            std::string err = r.err;
            // Without the libraries the files other than these two hold no frame that the built-in
            // reader would find, and all get the same refusal.
            if (!ReadsSources()) {
                // The frame reader alone: MPEG-TS packets hold whole ADTS frames.
                if (r.name == "a.ts" || r.name == "v.mp4")
                    continue;
                err = NoFrame();
            }
            if (!err.empty()) {
                EXPECT_EQ(run.status, 2);
                EXPECT_EQ(run.err, "ondrel-cli: --a-file: '" + PathFor(path) + "': " + err + "\n");
                continue;
            }
            ASSERT_EQ(run.status, 0) << run.err;
            auto stream = nlohmann::json::parse(run.out).at("streams").at(1);
            // AVI keeps the headers and Matroska drops them: the 7 bytes per packet are taken off
            // for the second alone.
            double stored = bytes - (std::string(container) == "avi" ? 0 : r.adtsBytes * packets);
            EXPECT_EQ(stream.at("format"), r.codec);
            EXPECT_EQ(stream.at("packets").get<double>(), packets);
            // 0.0005 KB is about half a byte, so a difference of a single byte fails.
            EXPECT_NEAR(stream.at("kb").get<double>(), stored / 1024, 0.0005);
        }
        unlink(path.c_str());
    }
    rmdir(dir);
}

// What --source and --streams refuse: files FFmpeg cannot read, and
// --streams alone; a build without the libraries refuses both.
TEST(Cli, SourceUsageErrors)
{
    char dir[] = "/tmp/ondrel-cli-nosource.XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string d = dir, text = d + "/notes.txt";
    std::ofstream(text) << "not a film\n";
    const std::string given = PathFor(text);
    const std::string none = "this build reads no source file: it has no FFmpeg libraries";
    const struct {
        std::vector<std::string> args;
        std::string err, errWithout; // from a build with FFmpeg's libraries, and without
    } rows[] = {
        {{"--source", given}, "ondrel-cli: --source: '" + given + "': no format that FFmpeg reads, or cut or damaged in its headers\n",
         "ondrel-cli: --source: " + none + "\n"},
        {{"--source", PathFor(d)}, "ondrel-cli: --source: '" + PathFor(d) + "': is a directory\n",
         "ondrel-cli: --source: " + none + "\n"},
        {{"--streams"}, "ondrel-cli: --streams: needs --source\n", "ondrel-cli: --streams: " + none + "\n"},
        {{"--streams", "--source", given}, "ondrel-cli: --source: '" + given + "': no format that FFmpeg reads, or cut or damaged in its headers\n",
         "ondrel-cli: --streams: " + none + "\n"},
    };
    for (const auto &r : rows) {
        CliRun run = RunCli(r.args);
        SCOPED_TRACE(::testing::PrintToString(r.args));
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, ReadsSources() ? r.err : r.errWithout);
    }
    // ondrel-cli.exe is built without the libraries.
    if (UnderWine()) {
        EXPECT_FALSE(ReadsSources());
    }
    unlink(text.c_str());
    rmdir(dir);
}

// Container command lines, drawn at random once and kept: each must give the
// same output, to the last bit of every value, natively, in ondrel-cli.exe
// and in the WebAssembly build, whose C libraries differ in the last bit of
// their exp and pow.
const char *const CONTAINER_LINES[] = {
    "--container mkv --muxer mkvmerge --frames 30260 --fps 24000/1001 --keyint 436 --bframes 1 "
    "--size '1 CD' --a-tracks 0",
    "--container mkv --muxer mkvmerge --duration 0:01:37 --fps 23.976 --keyint 300 --bframes 8 "
    "--size 8GB --a-tracks 1 --a-format mp3-vbr --a-sample-rate 44100 --a-kbps 64 --b-tracks 0",
    "--container mp4 --duration 0:05:45 --fps 24 --keyint 300 --bframes 0 --size 8GB "
    "--a-tracks 2 --a-format ac3 --a-sample-rate 48000 --a-kbps 64 --b-tracks 1 --b-format opus "
    "--b-sample-rate 48000 --b-kbps 256",
    "--container mkv --muxer mkvmerge --duration 1:42:20 --fps 24000/1001 --keyint 436 "
    "--bframes 1 --size 350MB --a-tracks 3 --a-format flac --a-sample-rate 48000 --a-kbps 128k "
    "--b-tracks 0",
    "--container mkv --duration 2:52:33 --fps 60000/1001 --keyint 1000 --bframes 0 --size '2 CD' "
    "--a-tracks 0 --b-tracks 2 --b-format mp3-cbr --b-sample-rate 32000 --b-kb 148105",
    "--container mkv --muxer mkvmerge --frames 236062 --fps 23.976 --keyint 600 --bframes 3 "
    "--size 350MB --a-tracks 3 --a-format mp3-vbr --a-sample-rate 48000 --a-kbps 640 "
    "--b-tracks 0",
    "--container mp4 --frames 143094 --fps 30000/1001 --keyint 1000 --bframes 0 --size 1.4GB "
    "--a-tracks 1 --a-format aac --a-sample-rate 48000 --a-kbps 320 --b-tracks 2 "
    "--b-format mp3-cbr --b-sample-rate 48000 --b-kb 361293",
    "--container avi --duration 2:03:34 --fps 24 --keyint 12 --bframes 3 --size '1 CD' "
    "--a-tracks 2 --a-format aac --a-sample-rate 48000 --a-kbps 192 --b-tracks 2 --b-format eac3 "
    "--b-sample-rate 48000 --b-kb 241640",
    "--container mkv --muxer mkvmerge --frames 27232 --fps 30000/1001 --keyint 600 --bframes 2 "
    "--size 700MB --a-tracks 0 --b-tracks 2 --b-format mp3-vbr --b-sample-rate 44100 "
    "--b-kbps 256",
    "--container mp4 --duration 2:44:51 --fps 29.97 --keyint 12 --bframes 2 --size 8GB "
    "--a-tracks 1 --a-format aac --a-sample-rate 44100 --a-kbps 448 --b-tracks 0",
    "--container mkv --muxer mkvmerge --frames 165575 --fps 30000/1001 --keyint 250 --bframes 8 "
    "--size D5/3 --a-tracks 1 --a-format opus --a-sample-rate 48000 --a-kbps 448 --b-tracks 0",
    "--container mkv --duration 1:51:28 --fps 23.976 --keyint 1 --bframes 3 --size 1.4GB "
    "--a-tracks 0 --b-tracks 0",
    "--container mp4 --frames 178653 --fps 25 --keyint 24 --bframes 16 --size 1.4GB --a-tracks 0 "
    "--b-tracks 2 --b-format opus --b-sample-rate 48000 --b-kbps 448",
    "--container mkv --duration 1:16:57 --fps 24000/1001 --keyint 50 --bframes 0 --size 350MB "
    "--a-tracks 2 --a-format flac --a-sample-rate 44100 --a-kbps 640 --b-tracks 2 --b-format ac3 "
    "--b-sample-rate 32000 --b-kbps 256",
    "--container mkv --muxer mkvmerge --frames 243939 --fps 50 --keyint 24 --bframes 8 "
    "--size '1 CD' --a-tracks 2 --a-format flac --a-sample-rate 96000 --a-kbps 448 --b-tracks 1 "
    "--b-format eac3 --b-sample-rate 44100 --b-kbps 320",
    "--container mkv --duration 0:32:23 --fps 24000/1001 --keyint 1000 --bframes 16 "
    "--size '2 CD' --a-tracks 1 --a-format eac3 --a-sample-rate 44100 --a-kbps 64 --b-tracks 1 "
    "--b-format flac --b-sample-rate 44100 --b-kbps 640",
    "--container mp4 --frames 211696 --fps 24000/1001 --keyint 120 --bframes 2 --size 4.7GiB "
    "--a-tracks 3 --a-format mp3-vbr --a-sample-rate 44100 --a-kbps 448 --b-tracks 2 "
    "--b-format eac3 --b-sample-rate 44100 --b-kbps 96",
    "--container mkv --frames 31627 --fps 30000/1001 --keyint 1 --bframes 1 --size 100MB "
    "--a-tracks 1 --a-format opus --a-sample-rate 48000 --a-kbps 192 --b-tracks 0",
    "--container avi --duration 2:06:20 --fps 25 --keyint 24 --bframes 3 --size '2 CD' "
    "--a-tracks 1 --a-format flac --a-sample-rate 44100 --a-kbps 320 --b-tracks 1 "
    "--b-format flac --b-sample-rate 96000 --b-kbps 640",
    "--container mp4 --duration 2:41:14 --fps 23.976 --keyint 436 --bframes 1 --size 4.7GiB "
    "--a-tracks 2 --a-format aac --a-sample-rate 44100 --a-kb 21717 --b-tracks 2 --b-format aac "
    "--b-sample-rate 44100 --b-kb 398556",
    "--container mkv --frames 106742 --fps 29.97 --keyint 1 --bframes 0 --size 4.7GiB "
    "--a-tracks 2 --a-format aac --a-sample-rate 48000 --a-kbps 320 --b-tracks 1 "
    "--b-format mp3-vbr --b-sample-rate 48000 --b-kbps 192",
    "--container mp4 --duration 1:52:23 --fps 24 --keyint 1 --bframes 8 --size 100MB "
    "--a-tracks 1 --a-format aac --a-sample-rate 48000 --a-kbps 320 --b-tracks 0",
    "--container mp4 --duration 1:40:24 --fps 23.976 --keyint 1 --bframes 0 --size 1.4GB "
    "--a-tracks 2 --a-format ac3 --a-sample-rate 32000 --a-kbps 192 --b-tracks 0",
    "--container mkv --duration 0:48:37 --fps 24 --keyint 600 --bframes 0 --size '2 CD' "
    "--a-tracks 2 --a-format aac --a-sample-rate 22050 --a-kbps 192 --b-tracks 0",
    "--container avi --duration 2:13:34 --fps 60000/1001 --keyint 250 --bframes 3 --size 700MB "
    "--a-tracks 1 --a-format aac --a-sample-rate 44100 --a-kb 285105 --b-tracks 1 --b-format ac3 "
    "--b-sample-rate 32000 --b-kbps 640",
    "--container mkv --frames 204750 --fps 30000/1001 --keyint 12 --bframes 3 --size 700MB "
    "--a-tracks 0 --b-tracks 0",
    "--container avi --duration 0:46:30 --fps 25 --keyint 600 --bframes 3 --size 700MB "
    "--a-tracks 3 --a-format eac3 --a-sample-rate 44100 --a-kb 340038 --b-tracks 0",
    "--container mkv --duration 2:46:43 --fps 24000/1001 --keyint 24 --bframes 1 --size D5/3 "
    "--a-tracks 2 --a-format mp3-cbr --a-sample-rate 48000 --a-kbps 64 --b-tracks 2 "
    "--b-format flac --b-sample-rate 44100 --b-kbps 640",
    "--container mp4 --duration 2:01:08 --fps 30000/1001 --keyint 1 --bframes 3 --size 100MB "
    "--a-tracks 3 --a-format eac3 --a-sample-rate 44100 --a-kbps 384 --b-tracks 0",
    "--container mp4 --frames 175887 --fps 25 --keyint 24 --bframes 2 --size 700MB --a-tracks 0 "
    "--b-tracks 0",
    "--container mkv --frames 153005 --fps 24000/1001 --keyint 1000 --bframes 8 --size 8GB "
    "--a-tracks 1 --a-format flac --a-sample-rate 44100 --a-kbps 448 --b-tracks 0",
    "--container avi --frames 157425 --fps 24000/1001 --keyint 1000 --bframes 1 --size '2 CD' "
    "--a-tracks 3 --a-format aac --a-sample-rate 44100 --a-kbps 448 --b-tracks 2 --b-format ac3 "
    "--b-sample-rate 48000 --b-kb 78426",
    "--container mkv --muxer mkvmerge --duration 1:29:13 --fps 30000/1001 --keyint 600 "
    "--bframes 2 --size 4.7GiB --a-tracks 0 --b-tracks 0",
    "--container mkv --duration 0:04:35 --fps 50 --keyint 1 --bframes 0 --size 350MB "
    "--a-tracks 0 --b-tracks 0",
    "--container mkv --muxer mkvmerge --frames 54139 --fps 24 --keyint 250 --bframes 3 "
    "--size '2 CD' --a-tracks 2 --a-format aac --a-sample-rate 48000 --a-kbps 320 --b-tracks 2 "
    "--b-format opus --b-sample-rate 48000 --b-kbps 96",
    "--container avi --frames 243095 --fps 50 --keyint 24 --bframes 0 --size 4.7GiB --a-tracks 2 "
    "--a-format ac3 --a-sample-rate 32000 --a-kbps 192 --b-tracks 0",
    "--container mkv --muxer mkvmerge --duration 2:40:51 --fps 29.97 --keyint 24 --bframes 3 "
    "--size 1.4GB --a-tracks 1 --a-format opus --a-sample-rate 48000 --a-kb 177163 --b-tracks 1 "
    "--b-format eac3 --b-sample-rate 48000 --b-kb 252493",
    "--container mkv --muxer mkvmerge --duration 0:49:26 --fps 24000/1001 --keyint 120 "
    "--bframes 1 --size '2 CD' --a-tracks 0 --b-tracks 0",
    "--container mkv --muxer mkvmerge --frames 232391 --fps 60000/1001 --keyint 1000 --bframes 0 "
    "--size 8GB --a-tracks 1 --a-format ac3 --a-sample-rate 48000 --a-kb 361323 --b-tracks 0",
    "--container mkv --frames 84342 --fps 29.97 --keyint 250 --bframes 3 --size 8GB --a-tracks 1 "
    "--a-format eac3 --a-sample-rate 44100 --a-kb 27983 --b-tracks 2 --b-format ac3 "
    "--b-sample-rate 32000 --b-kb 62143",
    // The video formats, and WebM.
    "--container mp4 --vcodec hevc --frames 164311 --fps 24000/1001 --keyint 97 --bframes 4 "
    "--size 4.7GiB --a-tracks 2 --a-format aac --a-sample-rate 48000 --a-kbps 160",
    "--container mkv --muxer mkvmerge --vcodec hevc --duration 1:58:07 --fps 23.976 --keyint 211 "
    "--size '2 CD' --a-tracks 1 --a-format ac3 --a-kbps 448",
    "--container avi --vcodec av1 --duration 0:44:10 --fps 25 --keyint 250 --size 350MB "
    "--a-tracks 1 --a-format mp3-cbr --a-sample-rate 44100 --a-kbps 128",
    "--container webm --vcodec av1 --frames 97413 --fps 30000/1001 --keyint 300 --size 700MB "
    "--a-tracks 1 --a-format opus --a-kbps 96 --add-audio opus:64k",
    "--container webm --vcodec vp9 --duration 2:11:40 --fps 24 --keyint 240 --size 1.4GB "
    "--a-tracks 2 --a-format opus --a-kbps 128",
};

// The line's words; a word in single quotes may hold spaces.
std::vector<std::string> Words(const char *line)
{
    // Splits a line as a shell would, as far as these lines need it: --size '1 CD' gives the two
    // words --size and 1 CD. any says that a word has begun, so that several spaces in a row make
    // no empty words.
    std::vector<std::string> words;
    std::string word;
    bool quoted = false, any = false;
    for (const char *p = line;; ++p) {
        // The quote itself is dropped and switches the meaning of a space. It also begins a word,
        // so a pair of quotes with nothing between gives an empty one.
        if (*p == '\'') {
            quoted = !quoted;
            any = true;
        } else if (*p && (quoted || *p != ' ')) {
            word += *p;
            any = true;
        } else if (any) {
            // Reached at a space outside quotes and at the closing zero. The loop runs on to that
            // zero, so the last word is stored before the function returns.
            words.push_back(word);
            word.clear();
            any = false;
        }
        if (!*p)
            return words;
    }
}

// Whether a shown text is the native one. The Windows runtime rounds an
// exact decimal tie away from zero where glibc rounds it to even: the last
// digit is then one more than the native even one (a tie rounded up to even
// has no other rounding).
bool SameShownText(const std::string &native, const std::string &text)
{
    if (text == native)
        return true;
#ifdef ONDREL_TIES_AWAY_FROM_ZERO
    // Accepts 129726.563 for a native 129726.562: all but the last digit are equal, the native one
    // is even, and the other is one more. An even digit plus one is at most 9, so no carry can
    // change the digits before it.
    size_t n = native.size();
    return n > 0 && text.size() == n && text.compare(0, n - 1, native, 0, n - 1) == 0 &&
           std::isdigit((unsigned char)native[n - 1]) && (native[n - 1] - '0') % 2 == 0 &&
           text[n - 1] == native[n - 1] + 1;
#else
    // Where ties are rounded alike, any difference in the text is an error.
    return false;
#endif
}

// The ondrel-cli the lines are compared with; empty when the command tested
// is that one.
std::string g_reference;

// Carries one of the lines above per test.
class ContainerLine : public ::testing::TestWithParam<const char *> {};

TEST_P(ContainerLine, SameBitsAsTheNativeBuild)
{
    if (g_reference.empty())
        GTEST_SKIP() << "the native build is the reference";
    std::vector<std::string> args = Words(GetParam());
    args.push_back("--json");
    CliRun run = RunCli(args);
    std::vector<std::string> command = g_command;
    g_command = {g_reference};
    CliRun native = RunCli(args);
    g_command = command;
    EXPECT_EQ(run.status, native.status);
    EXPECT_EQ(run.err, native.err);
    // Every stream and value as the same shortest text, so the same double.
    size_t values = native.out.find("\"streams\":");
    ASSERT_NE(values, std::string::npos) << native.out;
    ASSERT_GE(run.out.size(), values);
    EXPECT_EQ(run.out.substr(values), native.out.substr(values));
    auto json = nlohmann::json::parse(run.out), expected = nlohmann::json::parse(native.out);
    ASSERT_EQ(json.size(), expected.size());
    for (auto &item : expected.items()) {
        const auto &shown = json.at(item.key());
        if (item.value().is_string())
            EXPECT_TRUE(SameShownText(item.value(), shown)) << item.key() << ": " << shown;
        else
            EXPECT_EQ(shown, item.value()) << item.key();
    }
}

// More lines of the kind above, drawn from a fixed seed: a value's text is
// each target's own digits only if it is written alike everywhere.
std::vector<const char *> AllContainerLines()
{
    static const char *const CONTAINERS[] = {"avi", "mkv", "mkv --muxer mkvmerge", "mp4"};
    static const char *const RATES[] = {"24000/1001", "25", "30000/1001", "50", "60000/1001", "23.976"};
    static const char *const SIZES[] = {"700MB", "'1 CD'", "4.7GiB", "1.4GB", "350MB", "D5/3"};
    static const char *const FORMATS[] = {"ac3", "aac", "eac3", "mp3-cbr", "mp3-vbr", "opus", "flac"};
    static const int SAMPLE_RATES[] = {32000, 44100, 48000};
    static const int KBPS[] = {64, 96, 128, 192, 256, 384, 448, 640};
    static std::vector<std::string> drawn;
    std::mt19937 random(36);
    auto pick = [&](int n) { return (int)(random() % (unsigned)n); };
    for (int line = 0; line < 200; ++line) {
        int container = pick(4);
        std::string text = std::string("--container ") + CONTAINERS[container];
        if (pick(2))
            text += " --frames " + std::to_string(20000 + pick(230000));
        else
            text += " --duration " + std::to_string(pick(3)) + ":" + std::to_string(10 + pick(50)) +
                    ":" + std::to_string(10 + pick(50));
        text += std::string(" --fps ") + RATES[pick(6)] + " --keyint " + std::to_string(1 + pick(600)) +
                " --bframes " + std::to_string(pick(4)) + " --size " + SIZES[pick(6)];
        for (char group : {'a', 'b'}) {
            int tracks = pick(3);
            text += std::string(" --") + group + "-tracks " + std::to_string(tracks);
            if (tracks == 0)
                continue;
            // What the muxers take: Opus at 48 kHz, none in AVI, no FLAC in MP4.
            int format = pick(7);
            if ((container == 0 && format == 5) || (container == 3 && format == 6))
                format = pick(5);
            int rate = format == 5 ? 48000 : SAMPLE_RATES[pick(3)];
            text += std::string(" --") + group + "-format " + FORMATS[format] + " --" + group +
                    "-sample-rate " + std::to_string(rate);
            if (pick(2))
                text += std::string(" --") + group + "-kbps " + std::to_string(KBPS[pick(8)]);
            else
                text += std::string(" --") + group + "-kb " + std::to_string(10000 + pick(400000));
        }
        static const char *const ADDED[] = {"aac", "ac3", "mp3-cbr"};
        if (pick(2))
            text += std::string(" --add-audio ") + ADDED[pick(3)] + ":" + std::to_string(KBPS[1 + pick(3)]) + "k";
        if (container > 0 && pick(2))
            text += " --chapters " + std::to_string(1 + pick(40));
        drawn.push_back(text);
    }
    std::vector<const char *> lines(std::begin(CONTAINER_LINES), std::end(CONTAINER_LINES));
    for (const std::string &text : drawn)
        lines.push_back(text.c_str());
    return lines;
}

INSTANTIATE_TEST_SUITE_P(Lines, ContainerLine, ::testing::ValuesIn(AllContainerLines()));

// The model's own bound: with B-frames, MP4's ctts table holds 0.27 to 0.99
// entries of 8 bytes per frame, by how x264 placed them, so the bound is
// 0.72 x 8 / 1024 KB per frame; no other model has such a term. Each row: the
// arguments, and the KB of the bound per frame of the run.
TEST(Cli, UncertaintyOfTheModels)
{
    // 0.99 - 0.27 = 0.72 entries per frame between the two extremes; for 135000 frames that makes
    // 759.375 KB.
    const double CTTS_RANGE_KB = 0.72 * 8 / 1024;
    const struct {
        std::vector<std::string> args;
        double perFrame;
    } rows[] = {
        {{"--container", "mp4", "--frames", "135000", "--size", "D5/3"}, CTTS_RANGE_KB}, // 759.375 KB
        {{"--container", "mp4", "--bframes", "1", "--frames", "3600", "--size", "1 CD"}, CTTS_RANGE_KB},
        {{"--container", "mp4", "--bframes", "8", "--fps", "30000/1001", "--duration", "1:00",
          "--size", "50MB"},
         CTTS_RANGE_KB},
        {{"--container", "mp4", "--bframes", "0", "--frames", "135000", "--size", "D5/3"}, 0},
        {{"--container", "avi", "--frames", "135000", "--size", "D5/3"}, 0},
        {{"--container", "mkv", "--frames", "135000", "--size", "D5/3"}, 0},
        {{"--container", "mkv", "--muxer", "mkvmerge", "--frames", "135000", "--size", "D5/3"}, 0},
        // libx265's B-pyramid: 0.99 to 1 entry per frame; no B-frames in VP9.
        {{"--container", "mp4", "--vcodec", "hevc", "--frames", "135000", "--size", "D5/3"},
         0.01 * 8 / 1024},
        {{"--container", "mp4", "--vcodec", "vp9", "--frames", "135000", "--size", "D5/3"}, 0},
        {{"--container", "webm", "--vcodec", "av1", "--a-tracks", "0", "--frames", "135000",
          "--size", "D5/3"},
         0},
    };
    for (const auto &r : rows) {
        std::vector<std::string> args = r.args;
        args.push_back("--json");
        CliRun run = RunCli(args);
        SCOPED_TRACE(::testing::PrintToString(args));
        ASSERT_TRUE(nlohmann::json::accept(run.out)) << run.err;
        auto values = nlohmann::json::parse(run.out).at("values");
        // The number of frames is read from the run, as some rows give a duration: one minute at
        // 30000/1001 is a fraction over 1798 frames.
        double expected = r.perFrame * values.at("frames").get<double>();
        // The tolerance is relative, and for a bound of 0 it is 0 as well, so those rows must give
        // exactly zero.
        EXPECT_NEAR(values.at("uncertainty_kb").get<double>(), expected, 1e-12 * expected);
    }
    auto start = nlohmann::json::parse(
        RunCli({"--json", "--container", "mp4", "--frames", "135000", "--size", "D5/3"}).out);
    // Checks the first row's number again by its value, so that a mistake in the constant above
    // cannot hide.
    EXPECT_NEAR(start.at("values").at("uncertainty_kb").get<double>(), 759.375, 1e-9);
    // AV1 copied into MP4 has no sdtp, encoded into it one of 12 bytes and a
    // byte a frame.
    auto av1 = nlohmann::json::parse(RunCli({"--json", "--container", "mp4", "--vcodec", "av1",
                                             "--frames", "135000", "--size", "D5/3"}).out);
    EXPECT_NEAR(av1.at("values").at("uncertainty_kb").get<double>(), (12 + 135000) / 1024.0, 1e-9);
}

// Copied E-AC3 or FLAC in ffmpeg's AVI: a warning names the cause and what to
// choose instead; the exit status is the result's. Each row: the arguments
// (after --container; @ is an E-AC3 file), the status and standard error.
TEST(Cli, WarningOfAWastefulMuxer)
{
    char file[] = "/tmp/ondrel-cli-eac3.XXXXXX";
    // A name without an extension: the program has to recognise the E-AC3 frames by their content.
    int fd = mkstemp(file);
    ASSERT_GE(fd, 0);
    close(fd);
    Bytes eac3 = Repeat(EAC3_48K, 4);
    std::ofstream(file, std::ios::binary).write((const char *)eac3.data(), std::streamsize(eac3.size()));
    const std::string path = PathFor(file);
    const std::string EAC3 = "ffmpeg's avi writes an empty chunk per byte of eac3 it copies; "
                             "choose mkv or mp4, or another format";
    const std::string FLAC = "ffmpeg's avi writes an empty chunk per sample of flac it copies; "
                             "choose mkv, or another format";
    // The row with --frames 0 gets two lines, first the warning and then the reason for the red
    // result. In the row with the file, four frames of 32 ms are within a second of the video, so
    // no warning about lengths is added.
    const struct {
        std::vector<std::string> args;
        int status;
        std::string err;
    } rows[] = {
        // Two minutes of E-AC3 at 192 kbps: 69 MB of empty chunks.
        {{"avi", "--duration", "2:00", "--size", "100MB", "--a-format", "eac3"}, 0,
         "ondrel-cli: warning: --a-format: " + EAC3 + ": 'eac3'\n"},
        {{"avi", "--frames", "0", "--size", "100MB", "--a-format", "EAC3"}, 1,
         "ondrel-cli: warning: --a-format: " + EAC3 + ": 'eac3'\nondrel-cli: the length is zero\n"},
        {{"avi", "--duration", "2:00", "--size", "200MB", "--b-tracks", "1", "--b-format", "flac"},
         0, "ondrel-cli: warning: --b-format: " + FLAC + ": 'flac'\n"},
        {{"avi", "--seconds", "1", "--size", "1MB", "--a-file", path}, 0,
         "ondrel-cli: warning: --a-file: '" + path + "': " + EAC3 + "\n"},
        {{"avi", "--duration", "2:00", "--size", "100MB", "--a-format", "eac3", "--a-tracks", "0"},
         0, ""}, // no such stream
        {{"avi", "--duration", "2:00", "--size", "100MB", "--a-format", "ac3"}, 0, ""},
        {{"mkv", "--duration", "2:00", "--size", "100MB", "--a-format", "flac"}, 0, ""},
        {{"mp4", "--duration", "2:00", "--size", "100MB", "--a-format", "eac3"}, 0, ""},
    };
    for (const auto &r : rows) {
        std::vector<std::string> args = {"--container"};
        args.insert(args.end(), r.args.begin(), r.args.end());
        CliRun run = RunCli(args);
        SCOPED_TRACE(::testing::PrintToString(args));
        EXPECT_EQ(run.status, r.status);
        EXPECT_EQ(run.err, r.err);
        // A warning does not take the place of the result.
        EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << "the result is printed";
    }
    unlink(file);
}

// An m2ts plan over the rates of Blu-ray's players: a warning for the video
// past 40000 kbps, one for the whole file past 48000 (the video, eight
// tracks of 1000 kbps and the transport stream's few percent); the exit
// status the result's. ts has no such limits.
TEST(Cli, WarningsOfBluRaysRates)
{
    const std::string VIDEO = "ondrel-cli: warning: the video's rate of 45000 kbps is over the "
                              "40000 kbps of Blu-ray's players\n";
    const std::string WHOLE = "ondrel-cli: warning: the whole file's rate of ";
    const std::string OVER = " kbps is over the 48000 kbps of Blu-ray's players\n";
    const struct {
        std::vector<std::string> args;
        bool video, whole;
    } rows[] = {
        {{"m2ts", "--bitrate", "45000"}, true, false},
        {{"m2ts", "--bitrate", "40000"}, false, false},
        {{"m2ts", "--bitrate", "39000", "--a-tracks", "8", "--a-kbps", "1000"}, false, true},
        {{"m2ts", "--bitrate", "45000", "--a-tracks", "8", "--a-kbps", "1000"}, true, true},
        {{"ts", "--bitrate", "45000", "--a-tracks", "8", "--a-kbps", "1000"}, false, false},
    };
    for (const auto &r : rows) {
        std::vector<std::string> args = {"--container"};
        args.insert(args.end(), r.args.begin(), r.args.end());
        args.insert(args.end(), {"--duration", "1:00:00", "--fps", "24000/1001"});
        CliRun run = RunCli(args);
        SCOPED_TRACE(::testing::PrintToString(args));
        EXPECT_EQ(run.status, 0);
        std::string err = run.err;
        EXPECT_EQ(err.compare(0, VIDEO.size(), VIDEO) == 0, r.video) << err;
        if (r.video)
            err = err.substr(VIDEO.size());
        bool whole = err.compare(0, WHOLE.size(), WHOLE) == 0 && err.size() > OVER.size() &&
                     err.compare(err.size() - OVER.size(), OVER.size(), OVER) == 0;
        EXPECT_EQ(whole, r.whole) << err;
        if (!r.whole) {
            EXPECT_EQ(err, "");
        }
    }
}

// Long options may be abbreviated to any prefix that names one option. Each
// row: the shortest prefix that works today, worked out by hand from the
// options --help lists, and the option it means; every longer prefix then
// works too. An option added later must leave each row working (--chapters
// would take --c from --container). Given twice, the prefix and the name are
// one option; help and version act at the first.
TEST(Cli, AbbreviationsKeepTheirMeaning)
{
    char file[] = "/tmp/ondrel-cli-prefix.XXXXXX";
    // An empty file is enough: the rows that name it are refused for the repeated or missing
    // option.
    int fd = mkstemp(file);
    ASSERT_GE(fd, 0);
    close(fd);
    const std::string path = PathFor(file);
    // An @ as the value stands for the temporary file, and 0 marks a switch without a value. The
    // rows must follow the order in which --help lists the options, as the two lists are compared
    // as they are.
    const struct {
        const char *prefix, *name, *value; // 0 for a switch
    } rows[] = {
        {"--size", "size", "700"}, // --siz is also --size-kb
        {"--mul", "multiplier", "1"},
        {"--di", "divisor", "1"},
        {"--size-", "size-kb", "1"},
        {"--bi", "bitrate", "1"},
        {"--frames", "frames", "1"}, // --frame is also --frame-overhead
        {"--ho", "hours", "1"},
        {"--mi", "minutes", "1"},
        {"--se", "seconds", "1"},
        {"--du", "duration", "1"},
        {"--fp", "fps", "25"},
        {"--r", "resolution", "640x360"},
        {"--so", "source", "@"},
        {"--st", "streams", 0},
        {"--kee", "keep", "a"},
        {"--a-t", "a-tracks", "1"},
        {"--a-fo", "a-format", "ac3"},
        {"--a-i", "a-interleave", "1"},
        {"--a-kbp", "a-kbps", "1"},
        {"--a-kb", "a-kb", "1"}, // exact, though a prefix of --a-kbps
        {"--a-fi", "a-file", "@"},
        {"--a-s", "a-sample-rate", "48000"},
        {"--b-t", "b-tracks", "1"},
        {"--b-fo", "b-format", "ac3"},
        {"--b-i", "b-interleave", "1"},
        {"--b-kbp", "b-kbps", "1"},
        {"--b-kb", "b-kb", "1"},
        {"--b-fi", "b-file", "@"},
        {"--b-s", "b-sample-rate", "48000"},
        {"--frame-", "frame-overhead", 0},
        {"--n", "no-frame-overhead", 0},
        {"--mo", "mode", "xvid"},
        {"--c", "container", "avi"},
        {"--mux", "muxer", "ffmpeg"},
        {"--vc", "vcodec", "h264"},
        {"--k", "keyint", "250"},
        {"--bf", "bframes", "3"},
        {"--fi", "first-pass", "@"}, // --f, --fr stay ambiguous, --fp stays --fps
        {"--ad", "add-audio", "aac:96k"},
        {"--add-f", "add-file", "@"},
        {"--at", "attach", "@"},
        {"--ch", "chapters", "1"},
        {"--j", "json", 0},
        {"--he", "help", 0},
        {"--v", "version", 0},
    };
    // Every option --help lists has its row.
    std::vector<std::string> listed, named;
    std::string help = RunCli({"--help"}).out;
    // An option's line begins with two spaces and a dash. The name is what follows the first "--"
    // on from there, up to a space or line break, so a short form such as -h in front is passed
    // over.
    for (size_t at = 0; (at = help.find("\n  -", at)) != std::string::npos; ++at) {
        size_t name = help.find("--", at) + 2;
        listed.push_back(help.substr(name, help.find_first_of(" \n", name) - name));
    }
    for (const auto &r : rows)
        named.push_back(r.name);
    // An option added to the help without a row here fails at this point.
    EXPECT_EQ(named, listed);
    for (const auto &r : rows) {
        std::string value = r.value && std::string(r.value) == "@" ? path : r.value ? r.value : "";
        // The prefix and the full name follow each other in one command line. If both mean the
        // same option, the program has to say it was given twice; if the prefix meant another, the
        // message would be a different one.
        std::vector<std::string> args = {r.prefix, std::string("--") + r.name};
        if (r.value)
            args = {r.prefix, value, std::string("--") + r.name, value};
        CliRun run = RunCli(args);
        SCOPED_TRACE(::testing::PrintToString(args));
        // These act as soon as they are read, so the repetition is not noticed, and the output
        // must be that of the full name.
        if (std::string(r.name) == "help" || std::string(r.name) == "version") {
            EXPECT_EQ(run.status, 0);
            EXPECT_EQ(run.out, RunCli({std::string("--") + r.name}).out);
            continue;
        }
        EXPECT_EQ(run.status, 2);
        // These may be given several times, so the proof is another message: the full name in the
        // demand for --container.
        if (std::string(r.name).rfind("add-", 0) == 0 || std::string(r.name) == "attach") {
            // repeatable: never given twice
            EXPECT_EQ(run.err, std::string("ondrel-cli: --") + r.name + ": needs --container\n");
            continue;
        }
        if (std::string(r.name) == "keep") { // repeatable too
            EXPECT_EQ(run.err, "ondrel-cli: --keep: needs --source\n");
            continue;
        }
        // A build without the libraries refuses these two at their first appearance, which names
        // the option just as well.
        bool refused = !ReadsSources() && (std::string(r.name) == "source" || std::string(r.name) == "streams");
        EXPECT_EQ(run.err, std::string("ondrel-cli: --") + r.name +
                               (refused ? ": this build reads no source file: it has no FFmpeg libraries\n"
                                        : ": given twice\n"));
    }
    // A prefix kept for an older option beside a later one, with its value
    // after '=' too.
    EXPECT_EQ(RunCli({"--c=avi", "--container", "avi"}).err,
              "ondrel-cli: --container: given twice\n");
    // Prefixes that named --add-audio alone before --add-file keep their meaning.
    for (const char *prefix : {"--ad", "--add", "--add-", "--add-a"}) {
        CliRun run = RunCli({prefix, "aac:96k"});
        EXPECT_EQ(run.err, "ondrel-cli: --add-audio: needs --container\n") << prefix;
    }
    // Prefixes of several options, refused as usage errors.
    for (const char *prefix : {"--a", "--b", "--s", "--siz", "--frame", "--mu", "--h"}) {
        // The value of 1 behind the prefix must not matter: the prefix is refused before it is
        // read.
        CliRun run = RunCli({prefix, "1"});
        EXPECT_EQ(run.status, 2) << prefix;
        EXPECT_EQ(run.err, std::string("ondrel-cli: ") + prefix + ": ambiguous option\n");
    }
    unlink(file);
}
} // namespace

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Google Test's own options have been taken out of argv by now, so the reference is expected
    // in the first place that remains. sizeof counts the closing zero, hence the - 1 for the
    // comparison and for the start of the value.
    const char REFERENCE[] = "--reference=";
    int first = 1;
    if (argc > 1 && std::strncmp(argv[1], REFERENCE, sizeof REFERENCE - 1) == 0)
        g_reference = argv[first++] + sizeof REFERENCE - 1;
    // All that is left is the command, word by word, so it may consist of several words, as with
    // wine or node.
    for (int i = first; i < argc; ++i)
        g_command.push_back(argv[i]);
    // Without a command no test could start anything, so this ends with a usage message before any
    // test runs.
    if (g_command.empty()) {
        std::fprintf(stderr, "usage: %s [gtest options] [--reference=NATIVE_CLI] COMMAND...\n", argv[0]);
        return 2;
    }
    return RUN_ALL_TESTS();
}
