// Replays the random field scripts that ran through the page (written by
// random_scripts.py) over the page's binding natively, comparing after each
// step every field's text, enable state and choice, the colours, the caption,
// the bar and the address with what the page showed. The final state is then
// given to ondrel-cli as options, which must print the texts a pass over it
// shows.
//   web_replay_test SCRIPTS.json ONDREL-CLI
#include <cstdio>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/control_ids.h"
#include "web/page_results.h"
#include "web/page_state.h"

namespace {

using nlohmann::json;

const char *g_scripts;
const char BLUE[] = "rgb(0, 0, 192)";
const char *g_cli;

int IdOf(const std::string &name)
{
    for (const FieldInfo &f : FIELD_TABLE)
        if (name == PageName(f))
            return f.id;
    ADD_FAILURE() << "no field " << name;
    return 0;
}

// The page's state as the browser test reads it from the page.
json Snapshot(const PageState &page)
{
    json fields = json::object();
    for (const FieldInfo &info : FIELD_TABLE) {
        json f = json::object();
        switch (info.kind) {
        case FIELD_EDIT:
        case FIELD_COMBO:
        case FIELD_OUTPUT:
            f["text"] = PageText(page, info.id);
            break;
        case FIELD_RADIO:
        case FIELD_CHECK:
            f["checked"] = PageChecked(page, info.id);
            break;
        case FIELD_LIST:
            f["selection"] = PageSelection(page, info.id);
            break;
        case FIELD_MODE:
            f["pressed"] = PageChecked(page, info.id);
            break;
        }
        if (info.kind != FIELD_OUTPUT && info.kind != FIELD_MODE)
            f["enabled"] = PageEnabled(page, info.id);
        fields[PageName(info)] = f;
    }
    char text[PAGE_ADDRESS_SIZE];
    json state = {{"fields", fields}};
    PageColour(page, IDC_BITRATE, text, sizeof text);
    state["bitrateColour"] = text;
    PageColour(page, IDC_SIZE_KB, text, sizeof text);
    state["sizeColour"] = text;
    PageCaption(page, text, sizeof text);
    state["caption"] = text;
    // "video 91.521 %, audio 8.272 %, overhead 0.207 %", as the page labels its bar.
    BarSegment segments[MAX_SEGMENTS];
    std::string bar;
    for (int i = 0, count = PageSegments(page, segments); i < count; ++i) {
        char percent[FIELD_TEXT_SIZE];
        WriteSegmentPercent(page, segments[i], percent);
        bar += (i ? ", " : "") + std::string(segments[i].label) + " " + percent + " %";
    }
    state["bar"] = bar;
    WritePageAddress(page, text, sizeof text);
    state["address"] = text;
    return state;
}

void Apply(PageState *page, const json &event)
{
    if (event.contains("change"))
        ChangeText(page, IdOf(event["change"]), event["text"].get<std::string>().c_str());
    else if (event.contains("choose"))
        Choose(page, IdOf(event["choose"]), event["value"]);
    else
        PickFileSize(page, IdOf(event["pick"]), event["bytes"].get<double>());
}

// The command line's NUMBER: a number as a field reads it, and nothing else.
bool IsNumber(const std::string &s)
{
    const char *end = NumberEnd(s.c_str());
    return end != s.c_str() && *end == '\0';
}

// Its DIGITS: 1 to 63 decimal digits.
bool IsDigits(const std::string &s)
{
    return !s.empty() && s.size() < FIELD_TEXT_SIZE &&
           s.find_first_not_of("0123456789") == std::string::npos;
}

// ondrel-cli's options for the texts and choices a pass over this state reads,
// or false when a text is none the command line takes (it reads only numbers).
bool CliOptions(const PageState &page, std::vector<std::string> *args)
{
    bool takes = true;
    auto option = [&](int id, bool (*grammar)(const std::string &)) {
        std::string text = PageText(page, id);
        bool preset = false;
        for (int i = 0; id == IDC_SIZE_PRESET && i < PRESETS_SIZE.count; ++i)
            preset = preset || text == PresetEntry(PRESETS_SIZE, i);
        takes = takes && (preset || grammar(text));
        args->push_back(std::string("--") + FieldById(id)->name);
        args->push_back(text);
    };
    if (page.source == SIZE_FROM_PRESETS) {
        option(IDC_SIZE_PRESET, IsNumber);
        option(IDC_SIZE_MUL, IsNumber);
        option(IDC_SIZE_DIV, IsNumber);
    } else {
        option(IDC_SIZE_KB, IsNumber);
    }
    option(IDC_FPS, IsNumber);
    if (PageChecked(page, IDC_BY_FRAMES)) {
        option(IDC_FRAMES, IsDigits);
    } else {
        option(IDC_HOURS, IsDigits);
        option(IDC_MINUTES, IsDigits);
        option(IDC_SECONDS, IsNumber);
    }
    static const char *const FORMATS[] = {"mp3-cbr", "mp3-vbr", "ac3"};
    for (int g = 0; g < 2; ++g) {
        option(GroupFieldId(g, IDC_A_TRACKS), IsDigits);
        args->push_back(std::string("--") + FieldById(GroupFieldId(g, IDC_A_FORMAT))->name);
        args->push_back(FORMATS[PageSelection(page, GroupFieldId(g, IDC_A_FORMAT))]);
        option(GroupFieldId(g, IDC_A_IL_FRAMES), IsDigits);
        if (PageChecked(page, GroupFieldId(g, IDC_A_BY_SIZE)))
            option(GroupFieldId(g, IDC_A_SIZE), IsNumber);
        else
            option(GroupFieldId(g, IDC_A_RATE), IsNumber);
    }
    args->push_back(PageChecked(page, IDC_FRAME_OVERHEAD) ? "--frame-overhead" : "--no-frame-overhead");
    args->push_back("--json");
    return takes;
}

std::string Quoted(const std::string &s)
{
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

std::string RunCli(const std::vector<std::string> &args, int *status)
{
    std::string command = Quoted(g_cli);
    for (const std::string &a : args)
        command += " " + Quoted(a);
    command += " 2>/dev/null"; // why a result is red: not compared here
    FILE *out = popen(command.c_str(), "r");
    std::string output;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, out)) > 0;)
        output.append(buffer, n);
    *status = WEXITSTATUS(pclose(out));
    return output;
}

// The texts the command line shares with the page's fields: all but the
// presets', which it gives only while they are the size source.
bool SharedText(const FieldInfo &field)
{
    return (field.kind == FIELD_EDIT || field.kind == FIELD_COMBO || field.kind == FIELD_OUTPUT) &&
           field.presets != LIST_SIZE && field.presets != LIST_MULTIPLIER &&
           field.presets != LIST_DIVISOR;
}

TEST(WebReplay, ThePageShowsWhatItsBindingHoldsAfterEveryStep)
{
    std::ifstream in(g_scripts);
    ASSERT_TRUE(in) << g_scripts;
    json scripts = json::parse(in)["scripts"];
    ASSERT_GE(scripts.size(), 10u);
    int checkedByCli = 0;
    for (size_t s = 0; s < scripts.size(); ++s) {
        PageState page;
        StartPage(&page);
        int steps = 0;
        for (const json &step : scripts[s]) {
            for (const json &event : step["events"])
                Apply(&page, event);
            json state = Snapshot(page);
            ASSERT_EQ(state, step["state"]) << "script " << s << ", step " << steps << ": "
                                            << step["action"] << ", from the binding to the page: "
                                            << json::diff(state, step["state"]).dump();
            // A result not shown as valid always says why.
            char problem[512];
            PageProblem(page, problem, sizeof problem);
            EXPECT_TRUE(state["bitrateColour"] == BLUE || problem[0])
                << "script " << s << ", step " << steps << ": " << step["action"];
            ++steps;
        }

        // What the next pass shows, whatever the last step was.
        PageState refreshed = page;
        PagePass(&refreshed, 0);
        std::vector<std::string> args;
        if (!CliOptions(refreshed, &args))
            continue;
        int status;
        json printed = json::parse(RunCli(args, &status));
        bool blue = refreshed.results.bitrate.colour == COLOUR_OK;
        EXPECT_EQ(status, blue ? 0 : 1) << "script " << s;
        for (const FieldInfo &field : FIELD_TABLE) {
            if (!SharedText(field))
                continue;
            char key[FIELD_NAME_SIZE];
            WriteJsonKey(field, key);
            EXPECT_EQ(printed[key], PageText(refreshed, field.id)) << "script " << s << ": " << key;
        }
        EXPECT_EQ(printed["bitrate_ok"], blue);
        EXPECT_EQ(printed["size_ok"], refreshed.results.size.colour == COLOUR_OK);
        ++checkedByCli;
    }
    // A few scripts leave a text no option takes; most must reach the command line.
    EXPECT_GE(checkedByCli, (int)scripts.size() * 2 / 3);
    std::printf("%zu scripts replayed, %d of them checked through ondrel-cli\n", scripts.size(),
                checkedByCli);
}

} // namespace

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: web_replay_test SCRIPTS.json ONDREL-CLI\n");
        return 2;
    }
    g_scripts = argv[1];
    g_cli = argv[2];
    return RUN_ALL_TESTS();
}
