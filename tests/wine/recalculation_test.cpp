// The dialog's pass over the real Win32 controls: the shared cases, the order
// of its writes under the guard, and the floating-point environment it sets.
#include <cfenv>
#include <cmath>
#include <initializer_list>
#include <vector>

#include <gtest/gtest.h>

#include "core/preset_lists.h"
#include "shell/shell.h"
#include "template_dialog.h"

// Adds no state of its own; gtest makes a fresh fixture for each case, so a failing case does not
// stop the others.
class RecalcCaseTest : public ::testing::TestWithParam<RecalcCase> {};

TEST_P(RecalcCaseTest, ShowsTheSameAsTheCore)
{
    TemplateDialog fields;
    CheckCase(fields, GetParam());
}

// The case's name becomes the end of the test's name, as in
// Cases/RecalcCaseTest.ShowsTheSameAsTheCore/StartupExample. Names must therefore be unique and
// hold nothing but letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, RecalcCaseTest, ::testing::ValuesIn(RECALC_CASES),
                         [](const auto &info) { return std::string(info.param.name); });

namespace {
// What the pass did to each control, as the control sees it: a read of its
// text, check or selection, a text set, or a change of its enabled state,
// with what the pass held at that moment.
struct Event {
    int id;
    std::string what; // "read", "check?", "selection?", the text set, "enabled" or "disabled"
    // The id of the control g_writeGuard pointed to when the message arrived, or 0 when it was
    // null.
    int guardId;
    // The value of g_bitrateColour at that moment, stored with events of other controls too.
    COLORREF colour;
    bool enabled;
};

// Filled by LoggingProc and emptied by LoggedPass, so one pass's events do not run into the next.
std::vector<Event> g_events;
// Each replaced control with its former procedure, needed both to forward messages and to undo the
// replacement.
std::vector<std::pair<HWND, WNDPROC>> g_procs;

// Stands in for the procedure of every direct child during a logged pass. It records first and
// forwards afterwards, so an event shows the guard and colour as they were before the control
// acted on the message.
LRESULT CALLBACK LoggingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    int id = GetDlgCtrlID(window);
    int guard = g_writeGuard ? GetDlgCtrlID(g_writeGuard) : 0;
    bool enabled = IsWindowEnabled(window) != 0;
    switch (message) {
    case WM_GETTEXT:
        g_events.push_back({id, "read", guard, g_bitrateColour, enabled});
        break;
    case BM_GETCHECK:
        g_events.push_back({id, "check?", guard, g_bitrateColour, enabled});
        break;
    case CB_GETCURSEL:
        g_events.push_back({id, "selection?", guard, g_bitrateColour, enabled});
        break;
    case WM_SETTEXT:
        // The string is copied into the event, because the sender's buffer need not outlive the
        // message.
        g_events.push_back({id, (const char *)lParam, guard, g_bitrateColour, enabled});
        break;
    case WM_ENABLE:
        // WM_ENABLE carries the new state in wParam, so the event holds the state being entered.
        g_events.push_back({id, wParam ? "enabled" : "disabled", guard, g_bitrateColour, wParam != 0});
        break;
    }
    for (const auto &[w, proc] : g_procs)
        if (w == window)
            return CallWindowProcA(proc, window, message, wParam, lParam);
    return DefWindowProcA(window, message, wParam, lParam);
}

// The events of one pass over every control of the dialog.
std::vector<Event> LoggedPass(TemplateDialog &fields, int trigger)
{
    // Walks direct children and leaves out the edit inside a combo box. A combo's text read is
    // thus logged once, under the combo's id, even if the combo passes it on to its inner edit.
    for (HWND child = GetWindow(fields.dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        g_procs.push_back({child, (WNDPROC)SetWindowLongPtrA(child, GWLP_WNDPROC, (LONG_PTR)LoggingProc)});
    fields.pass(trigger);
    // The old procedures go back before the list is cleared; in the other order LoggingProc would
    // find no entry and fall through to DefWindowProcA.
    for (const auto &[window, proc] : g_procs)
        SetWindowLongPtrA(window, GWLP_WNDPROC, (LONG_PTR)proc);
    g_procs.clear();
    std::vector<Event> events;
    events.swap(g_events);
    return events;
}

// False for a combo box, whose class is ComboBox, even though it may contain an edit.
bool IsEdit(HWND window)
{
    char name[16] = {};
    GetClassNameA(window, name, sizeof name);
    return lstrcmpiA(name, "Edit") == 0;
}

// Whatever is not one of the three read markers is a write, including an empty text and a change
// of the enabled state.
bool IsWrite(const Event &e)
{
    return e.what != "read" && e.what != "check?" && e.what != "selection?";
}

struct Step {
    int id;
    const char *what; // nullptr: any text set
    // The id of the control the guard must name at this step, or 0 for no guard.
    int guard;
};

// The reads of each audio group: format, interleave, tracks, its kbps/KB
// choice, then its rate or size.
std::vector<Step> GroupReads(int format, int interleave, int tracks, int bySize, int rateOrSize)
{
    return {{format, "selection?", 0}, {interleave, "read", 0}, {tracks, "read", 0},
            {bySize, "check?", 0}, {rateOrSize, "read", 0}};
}

std::vector<Step> Join(std::initializer_list<std::vector<Step>> parts)
{
    std::vector<Step> all;
    for (const auto &part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}
} // namespace

// Every read comes before the first write, in the pass's order, and only of
// the fields the choices make inputs; the writes follow in order, the two
// results under the guard, every other edit written while disabled.
TEST(DialogPass, ReadsThenWritesInOrderWithTheGuardAroundTheResults)
{
    // A is variable-rate here, so its interleave is set to 1 and disabled. The run is 1 h 30 min,
    // 5400 s; one frame at 25 fps lasts 1000 / 25 = 40 ms; 192 kbps over 5400 s is 129600000
    // bytes, which divided by 1024 gives 126562.500 KB.
    const std::vector<Step> presets = Join({
        {{IDC_SIZE_PRESET, "read", 0}, {IDC_SIZE_MUL, "read", 0}, {IDC_SIZE_DIV, "read", 0},
         {IDC_FPS, "read", 0}, {IDC_BY_FRAMES, "check?", 0}, {IDC_FRAMES, "read", 0}},
        GroupReads(IDC_A_FORMAT, IDC_A_IL_FRAMES, IDC_A_TRACKS, IDC_A_BY_SIZE, IDC_A_RATE),
        GroupReads(IDC_B_FORMAT, IDC_B_IL_FRAMES, IDC_B_TRACKS, IDC_B_BY_SIZE, IDC_B_RATE),
        {{IDC_FRAME_OVERHEAD, "check?", 0},
         {IDC_HOURS, "1", 0}, {IDC_MINUTES, "30", 0}, {IDC_SECONDS, "0.000", 0},
         {IDC_A_IL_FRAMES, "1", 0}, {IDC_A_IL_FRAMES, "disabled", 0},
         {IDC_A_IL_DELAY, "40 ms", 0}, {IDC_A_SIZE, "126562.500", 0},
         {IDC_B_IL_DELAY, "40 ms", 0}, {IDC_B_SIZE, "126562.500", 0},
         {IDC_BITRATE, "2121.788", IDC_BITRATE}, {IDC_SIZE_KB, "1529947.900", IDC_SIZE_KB}},
    });
    // The size field is the trigger, so it is read and not written back, and the presets are left
    // alone. Duration is the input: 5400 s at 25 fps gives 135000 frames. A's size is the input
    // too: 1024 KB is 8388608 bits, over 5400 s about 1553 bits per second, shown as 1.553.
    const std::vector<Step> typed = Join({
        {{IDC_SIZE_KB, "read", 0}, {IDC_FPS, "read", 0}, {IDC_BY_FRAMES, "check?", 0},
         {IDC_HOURS, "read", 0}, {IDC_MINUTES, "read", 0}, {IDC_SECONDS, "read", 0}},
        GroupReads(IDC_A_FORMAT, IDC_A_IL_FRAMES, IDC_A_TRACKS, IDC_A_BY_SIZE, IDC_A_SIZE),
        GroupReads(IDC_B_FORMAT, IDC_B_IL_FRAMES, IDC_B_TRACKS, IDC_B_BY_SIZE, IDC_B_RATE),
        {{IDC_FRAME_OVERHEAD, "check?", 0}, {IDC_FRAMES, "135000", 0},
         {IDC_A_IL_DELAY, "40 ms", 0}, {IDC_A_RATE, "1.553", 0},
         {IDC_B_IL_FRAMES, "1", 0}, {IDC_B_IL_FRAMES, "disabled", 0},
         {IDC_B_IL_DELAY, "40 ms", 0}, {IDC_B_SIZE, "126562.500", 0},
         {IDC_BITRATE, nullptr, IDC_BITRATE}},
    });
    const struct {
        const char *name;
        std::vector<FieldText> inputs;
        bool byDuration, aBySize;
        int aFormat, bFormat, trigger;
        const std::vector<Step> &steps;
    } passes[] = {
        {"PresetsByFramesVbrInA", {}, false, false, FORMAT_MP3_VBR, FORMAT_AC3, 0, presets},
        {"TypedByDurationBySizeVbrInB", {{IDC_SIZE_KB, "1000000"}, {IDC_A_SIZE, "1024"}}, true, true,
         FORMAT_AC3, FORMAT_MP3_VBR, IDC_SIZE_KB, typed},
    };
    for (const auto &p : passes) {
        SCOPED_TRACE(p.name);
        TemplateDialog fields;
        // Borrows the first shared case and replaces its inputs and choices. Its expected result
        // bits no longer apply to the copy and are not checked here.
        RecalcCase c = RECALC_CASES.front();
        c.inputs = p.inputs;
        c.byDuration = p.byDuration;
        c.aBySize = p.aBySize;
        c.aFormat = p.aFormat;
        PrepareCase(fields, c);
        fields.selectFormat(IDC_B_FORMAT, p.bFormat);
        g_bitrateColour = COLOUR_BAD; // the pass must store blue before writing the text
        std::vector<Event> events = LoggedPass(fields, p.trigger);
        // Must stop the test on a mismatch, since the loop below uses the same index for both
        // lists.
        ASSERT_EQ(events.size(), p.steps.size());
        for (size_t i = 0; i < events.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(events[i].id, p.steps[i].id);
            if (p.steps[i].what) {
                EXPECT_EQ(events[i].what, p.steps[i].what);
            }
            EXPECT_EQ(events[i].guardId, p.steps[i].guard);
            bool text = IsWrite(events[i]) && events[i].what != "enabled" && events[i].what != "disabled";
            // Combo boxes are exempt through IsEdit, and the guarded results through their nonzero
            // guard. IDC_HOURS, for example, has to be disabled already when its text arrives.
            if (text && IsEdit(fields.handle(events[i].id)) && p.steps[i].guard == 0) {
                EXPECT_FALSE(events[i].enabled);
            }
            if (events[i].id == IDC_BITRATE) {
                EXPECT_EQ(events[i].colour, COLOUR_OK);
            }
        }
        // A guard left set after the pass would still name the last result written.
        EXPECT_EQ(g_writeGuard, nullptr);
    }
}

// Another format enables the interleave combo again before the group's delay
// is written.
TEST(DialogPass, EnablesTheInterleaveBeforeTheDelay)
{
    TemplateDialog fields;
    RecalcCase vbr = RECALC_CASES.front();
    vbr.aFormat = FORMAT_MP3_VBR;
    PrepareCase(fields, vbr);
    // This first pass leaves A's interleave disabled, so that the second pass has something to
    // enable.
    fields.pass(0);
    fields.selectFormat(IDC_A_FORMAT, FORMAT_AC3);
    std::vector<std::pair<int, std::string>> writes;
    for (const Event &e : LoggedPass(fields, 0))
        if (IsWrite(e))
            writes.push_back({e.id, e.what});
    // Protects the indexes below. Writes 0 to 2 are the hours, minutes and seconds, so the
    // enabling is write 3 and the delay write 4.
    ASSERT_GE(writes.size(), 5u);
    EXPECT_EQ(writes[3], std::make_pair(int(IDC_A_IL_FRAMES), std::string("enabled")));
    EXPECT_EQ(writes[4].first, IDC_A_IL_DELAY);
}

namespace {
// Round upward, single precision on the x87, every exception unmasked: what a
// host's hook or a debugger may leave behind.
void HostileFloatEnvironment()
{
    unsigned short x87Control = 0x0840; // round up, 24-bit significand, all unmasked
    unsigned int sseControl = 0x4000;   // round up, all unmasked
    // Pending exception flags are cleared first; with exceptions unmasked, an old flag would trap
    // at a following x87 instruction.
    __asm__ volatile("fnclex\n\tfldcw %0" : : "m"(x87Control));
    __asm__ volatile("ldmxcsr %0" : : "m"(sseControl));
}
} // namespace

TEST(DialogPass, SetsItsOwnFloatingPointEnvironment)
{
    for (const char *name : {"StartupExample", "FramesAtZeroFpsIsNan", "DurationCarriesUnroundedFrames"}) {
        SCOPED_TRACE(name);
        const RecalcCase *c = nullptr;
        for (const RecalcCase &candidate : RECALC_CASES)
            if (std::string(candidate.name) == name)
                c = &candidate;
        // Stops here if a case has been renamed or removed, before the pointer is used.
        ASSERT_NE(c, nullptr);
        TemplateDialog fields;
        PrepareCase(fields, *c);
        // Comes after the fields are filled, as close to the pass as possible, so that the setup
        // does not run with unmasked exceptions.
        HostileFloatEnvironment();
        Results r = fields.pass(c->trigger);
        // Restores the default environment before gtest and later tests do any arithmetic of their
        // own.
        std::fesetenv(FE_DFL_ENV);
        EXPECT_EQ(PassBits(r), c->bits);
    }
}

namespace {
// CB_GETLBTEXT takes no buffer size, so an entry must fit 64 bytes with its terminator; the
// longest expected here has 19 characters. An error from CB_GETCOUNT is -1 and gives an empty
// list.
std::vector<std::string> ComboEntries(HWND combo)
{
    std::vector<std::string> entries;
    int count = int(SendMessageA(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        char text[64] = {};
        SendMessageA(combo, CB_GETLBTEXT, i, LPARAM(text));
        entries.push_back(text);
    }
    return entries;
}

using Entries = std::vector<std::string>;
} // namespace

TEST(PresetLists, FillRealCombosWithExactEntriesInOrder)
{
    // The leading blanks belong to the entries and are compared like the other characters.
    const Entries sizes = {"  716800       1 CD", "1433600       2 CD", "4589843.7    D5",
                           "2294921.8    D5/2", "1529947.9    D5/3", "1147400.9    D5/4",
                           "  917968.7    D5/5", "  764973.9    D5/6"};
    const Entries digits = {"1", "2", "3", "4", "5", "6", "7", "8", "9"};
    const Entries fps = {"15.000", "20.000", "23.976", "23.978", "23.980", "24.000", "24.975",
                         "25.000", "29.970", "29.971", "30.000", "50.000", "59.940", "60.000"};
    const Entries tracks = {"0", "1", "2"};
    const Entries formats = {" MP3-CBR", " MP3-VBR", " AC3"};
    const Entries rates = {"32", "56", "64", "96", "112", "128", "160",
                           "192", "224", "256", "320", "384", "448", "512"};
    const Entries interleaves = {"1", "24", "25", "30"};
    const struct {
        const PresetList &list;
        // The combos the list goes into; second is 0 when there is just one.
        int first, second;
        const Entries &entries;
        // The stride is the longest entry plus its terminator: 19 + 1 = 20 for the sizes, 6 + 1 =
        // 7 for the frame rates.
        int count, stride;
    } lists[] = {
        {PRESETS_SIZE, IDC_SIZE_PRESET, 0, sizes, 8, 20},
        {PRESETS_MULTIPLIER, IDC_SIZE_MUL, 0, digits, 9, 2},
        {PRESETS_DIVISOR, IDC_SIZE_DIV, 0, digits, 9, 2},
        {PRESETS_FPS, IDC_FPS, 0, fps, 14, 7},
        {PRESETS_TRACKS, IDC_A_TRACKS, IDC_B_TRACKS, tracks, 3, 2},
        {PRESETS_FORMAT, IDC_A_FORMAT, IDC_B_FORMAT, formats, 3, 9},
        {PRESETS_RATE, IDC_A_RATE, IDC_B_RATE, rates, 14, 4},
        {PRESETS_INTERLEAVE, IDC_A_IL_FRAMES, IDC_B_IL_FRAMES, interleaves, 4, 3},
    };
    TemplateDialog d;
    // The template dialog already holds the formats; start both lists afresh.
    SendMessageA(d.handle(IDC_A_FORMAT), CB_RESETCONTENT, 0, 0);
    SendMessageA(d.handle(IDC_B_FORMAT), CB_RESETCONTENT, 0, 0);
    for (const auto &l : lists) {
        SCOPED_TRACE(l.first);
        EXPECT_EQ(l.list.count, l.count);
        EXPECT_EQ(l.list.stride, l.stride);
        // The length is 4 more than the entries take: for the sizes 4 + 8 * 20 = 164.
        EXPECT_EQ(l.list.length, 4 + l.count * l.stride);
        FillLists(l.list, d.handle(l.first), l.second ? d.handle(l.second) : nullptr);
        EXPECT_EQ(ComboEntries(d.handle(l.first)), l.entries);
        if (l.second) {
            EXPECT_EQ(ComboEntries(d.handle(l.second)), l.entries);
        }
    }
    // Ties each start index to the text it must pick, so inserting an entry ahead of it shows up
    // here: the size is the fifth entry and the frame rate the eighth. Both groups share the
    // tracks list but start differently, A with 1 and B with 0.
    const struct {
        const PresetList &list;
        int index;
        const char *text;
    } starts[] = {{PRESETS_SIZE, START_SIZE, "1529947.9    D5/3"},
                  {PRESETS_MULTIPLIER, START_MULTIPLIER, "1"}, {PRESETS_DIVISOR, START_DIVISOR, "1"},
                  {PRESETS_FPS, START_FPS, "25.000"}, {PRESETS_TRACKS, START_TRACKS_A, "1"},
                  {PRESETS_TRACKS, START_TRACKS_B, "0"}, {PRESETS_FORMAT, START_FORMAT, " AC3"},
                  {PRESETS_RATE, START_RATE, "192"}, {PRESETS_INTERLEAVE, START_INTERLEAVE, "1"}};
    for (const auto &s : starts)
        EXPECT_STREQ(PresetEntry(s.list, s.index), s.text);

    for (int id : {IDC_A_FORMAT, IDC_B_FORMAT}) {
        // A start index of -1 searches the whole list, and the leading blank is part of the match.
        // The position matters as well as the text, because the pass reads a format through
        // CB_GETCURSEL: " AC3" is the third entry, hence 2.
        SendMessageA(d.handle(id), CB_SELECTSTRING, WPARAM(-1), LPARAM(" AC3"));
        EXPECT_EQ(SendMessageA(d.handle(id), CB_GETCURSEL, 0, 0), 2);
        EXPECT_EQ(d.text(id), " AC3");
    }
}
