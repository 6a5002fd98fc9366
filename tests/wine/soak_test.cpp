// Ten thousand random user actions on the real dialog, from a fixed seed.
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shell/recalculation.h"
#include "live_dialog.h"
#include "expected_pass.h"
#include "template_dialog.h"
#include "wine_differences.h"

namespace {
const int EDITABLE[] = {IDC_SIZE_PRESET, IDC_SIZE_MUL, IDC_SIZE_DIV, IDC_SIZE_KB, IDC_FPS,
                        IDC_HOURS, IDC_MINUTES, IDC_SECONDS, IDC_FRAMES, IDC_A_TRACKS, IDC_A_RATE,
                        IDC_A_SIZE, IDC_A_IL_FRAMES, IDC_B_TRACKS, IDC_B_RATE, IDC_B_SIZE,
                        IDC_B_IL_FRAMES};
const int LISTS[] = {IDC_SIZE_PRESET, IDC_SIZE_MUL, IDC_SIZE_DIV, IDC_FPS, IDC_A_TRACKS,
                     IDC_A_FORMAT, IDC_A_RATE, IDC_A_IL_FRAMES, IDC_B_TRACKS, IDC_B_FORMAT,
                     IDC_B_RATE, IDC_B_IL_FRAMES};
const int BUTTONS[] = {IDC_BY_DURATION, IDC_BY_FRAMES, IDC_A_BY_RATE, IDC_A_BY_SIZE,
                       IDC_B_BY_RATE, IDC_B_BY_SIZE, IDC_FRAME_OVERHEAD};
const int FIELDS[] = {IDC_SIZE_PRESET, IDC_SIZE_MUL, IDC_SIZE_DIV, IDC_SIZE_KB, IDC_BITRATE,
                      IDC_FPS, IDC_HOURS, IDC_MINUTES, IDC_SECONDS, IDC_FRAMES, IDC_A_TRACKS,
                      IDC_A_RATE, IDC_A_SIZE, IDC_A_IL_FRAMES, IDC_A_IL_DELAY, IDC_B_TRACKS,
                      IDC_B_RATE, IDC_B_SIZE, IDC_B_IL_FRAMES, IDC_B_IL_DELAY};
const char KEYS[] = "0123456789.e-+ ,x\b\b\b";

HWND Typing(HWND control)
{
    HWND inner = FindWindowExA(control, nullptr, "Edit", nullptr);
    return inner ? inner : control;
}

// Whether an edit field holds a text wider than its formatting rectangle.
bool Overfull(HWND edit) { return TextWidth(edit, WindowText(edit)) > FieldWidth(edit); }

// An enabled field whose text is wider than the field, or 0.
int OverfullField(LiveDialog &d)
{
    for (int id : EDITABLE)
        if (d.enabled(id) && Overfull(Typing(d.item(id))))
            return id;
    return 0;
}

void PressWith(LiveDialog &d, HWND edit, UINT key, BYTE modifier)
{
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[modifier] = 0x80;
    SetKeyboardState(keys);
    d.key(edit, key);
    keys[modifier] = 0;
    SetKeyboardState(keys);
}

// What a user may press in a field whose text is too wide for it.
const struct {
    const char *name;
    void (*press)(LiveDialog &, HWND);
} OVERFULL_KEYS[] = {
    {"a digit", [](LiveDialog &d, HWND e) { d.type(e, '7'); }},
    {"Backspace", [](LiveDialog &d, HWND e) { d.type(e, '\b'); }},
    {"Delete", [](LiveDialog &d, HWND e) { d.key(e, VK_DELETE); }},
    {"Shift+Delete", [](LiveDialog &d, HWND e) { PressWith(d, e, VK_DELETE, VK_SHIFT); }},
    {"Ctrl+V", [](LiveDialog &d, HWND e) { d.type(e, 0x16); }},
    {"Shift+Insert", [](LiveDialog &d, HWND e) { PressWith(d, e, VK_INSERT, VK_SHIFT); }},
    {"Ctrl+X", [](LiveDialog &d, HWND e) { d.type(e, 0x18); }},
};

struct SoakFigures {
    SIZE_T memoryAfterWarmUp = 0, memoryAtEnd = 0;
    DWORD guiAfterWarmUp = 0, guiAtEnd = 0, userAfterWarmUp = 0, userAtEnd = 0;
    int windowsAfterWarmUp = 0, windowsAtEnd = 0;
    bool ran = false;
} g_figures;

// The process's private committed memory. Wine reports PrivateUsage as 0;
// PagefileUsage is the same figure on Windows and is filled in by Wine.
SIZE_T PrivateBytes()
{
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return counters.PagefileUsage;
}

BOOL CALLBACK CountWindow(HWND window, LPARAM count)
{
    ++*(int *)count;
    EnumChildWindows(window, CountWindow, count);
    return TRUE;
}

// The windows of this thread, children included: the USER objects that Wine
// does count.
int WindowsOfThisThread()
{
    int count = 0;
    EnumThreadWindows(GetCurrentThreadId(), CountWindow, (LPARAM)&count);
    return count;
}

HWND g_lastTrigger;
int g_triggerPasses;
WNDPROC g_soakProc;

int g_passesPostedByPasses;

bool RecalcQueued()
{
    MSG message;
    return PeekMessageA(&message, nullptr, WMU_RECALC, WMU_RECALC, PM_NOREMOVE) != 0;
}

// Records each pass's trigger, and whether the pass itself queued another.
LRESULT CALLBACK RecordTrigger(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WMU_RECALC)
        return CallWindowProcA(g_soakProc, window, message, wParam, lParam);
    g_lastTrigger = (HWND)wParam;
    ++g_triggerPasses;
    bool queuedBefore = RecalcQueued();
    LRESULT result = CallWindowProcA(g_soakProc, window, message, wParam, lParam);
    if (!queuedBefore && RecalcQueued())
        ++g_passesPostedByPasses;
    return result;
}
} // namespace

TEST(Soak, TenThousandActionsMatchTheCore)
{
    LiveDialog d;
    g_soakProc = (WNDPROC)SetWindowLongPtrA(d.dialog, GWLP_WNDPROC, (LONG_PTR)RecordTrigger);
    std::mt19937 random(20261222);
    auto pick = [&](int n) { return int(random() % unsigned(n)); };
    // ONDREL_SOAK_ACTIONS sets another number of actions, for a long run.
    const char *actions = std::getenv("ONDREL_SOAK_ACTIONS");
    const int DEFAULT_ACTIONS = 10000, WARM_UP = 1000;
    const int ACTIONS = actions ? std::atoi(actions) : DEFAULT_ACTIONS;
    int overfullKeys = 0, wineNotified = 0, wineListEnds = 0;
    PutOnClipboard("42");

    for (int action = 0; action < ACTIONS; ++action) {
        SCOPED_TRACE(action);
        if (action == WARM_UP) {
            g_figures.memoryAfterWarmUp = PrivateBytes();
            g_figures.guiAfterWarmUp = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
            g_figures.userAfterWarmUp = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
            g_figures.windowsAfterWarmUp = WindowsOfThisThread();
        }
        bool typedBefore = g_sizeSource == SIZE_TYPED;
        std::vector<std::string> before;
        for (int id : FIELDS)
            before.push_back(d.text(id));
        d.passes = 0;
        g_triggerPasses = 0;
        int expectedPasses = 0;
        bool wineMayNotify = false; // one pass or none
        int changed = 0; // the field whose text the action changed
        std::string what;
        int kind = pick(10);
        if (kind < 6) { // type or delete a character in an enabled field
            int id = EDITABLE[pick(int(std::size(EDITABLE)))];
            // Part of the keys go to a field whose text is wider than it, when
            // there is one, at any position, Delete and pastes among them.
            int overfull = pick(3) == 0 ? OverfullField(d) : 0;
            if (overfull)
                id = overfull;
            if (!d.enabled(id))
                continue;
            d.focus(id);
            std::string was = d.text(id);
            HWND edit = Typing(d.item(id));
            int passesBefore = d.passes;
            char key = 0;
            DWORD selectionStart = 0, selectionEnd = 0;
            SendMessageA(edit, EM_GETSEL, (WPARAM)&selectionStart, (LPARAM)&selectionEnd);
            if (overfull) {
                ++overfullKeys;
                DWORD at = DWORD(pick(int(was.size()) + 1));
                SendMessageA(edit, EM_SETSEL, at, at + (pick(4) == 0 ? 2 : 0));
                int key = pick(int(std::size(OVERFULL_KEYS)));
                what = std::string(OVERFULL_KEYS[key].name) + " at " + std::to_string(at) +
                       " in " + std::to_string(id) + " holding \"" + was + "\"";
                OVERFULL_KEYS[key].press(d, edit);
            } else {
                key = KEYS[pick(int(sizeof KEYS - 1))];
                what = "typed " + std::to_string(int(key)) + " into " + std::to_string(id) +
                       " holding \"" + was + "\"";
                d.type(edit, key);
            }
            ASSERT_EQ(passesBefore, 0) << "focusing ran a pass";
            // A character typed over a selection replaces it and reports a
            // change, even with the same text; a digits-only field refuses
            // any other character.
            bool digitsOnly = (GetWindowLongA(edit, GWL_STYLE) & ES_NUMBER) != 0;
            bool accepted = !overfull && key >= ' ' && (!digitsOnly || (key >= '0' && key <= '9'));
            expectedPasses = d.text(id) != was || (accepted && selectionEnd > selectionStart);
            // WINE_FULL_EDIT_NOTIFIES: a character refused because the field
            // is full may still report a change.
            wineMayNotify = !expectedPasses && RunningOnWine() && accepted &&
                            TextWidth(edit, was + key) > FieldWidth(edit);
            changed = id;
        } else if (kind < 8) { // pick the next or previous entry of a list
            int id = LISTS[pick(int(std::size(LISTS)))];
            if (!d.enabled(id))
                continue;
            d.focus(id);
            int was = int(SendMessageA(d.item(id), CB_GETCURSEL, 0, 0));
            int last = int(SendMessageA(d.item(id), CB_GETCOUNT, 0, 0)) - 1;
            bool down = pick(2) != 0;
            d.key(Typing(d.item(id)), down ? VK_DOWN : VK_UP);
            bool moved = SendMessageA(d.item(id), CB_GETCURSEL, 0, 0) != was;
            what = std::string(down ? "down" : "up") + " from " + std::to_string(was) + " of " +
                   std::to_string(last) + " in " + std::to_string(id);
            expectedPasses = moved;
            // WINE_LIST_END_NOTIFIES: an arrow key at either end of the list.
            bool atEnd = was == (down ? last : 0);
            if (!moved && atEnd && RunningOnWine()) {
                expectedPasses = 1;
                ++wineListEnds;
            }
            changed = id == IDC_A_FORMAT || id == IDC_B_FORMAT ? 0 : id;
        } else if (kind < 9) { // a radio button or the check box
            int id = BUTTONS[pick(int(std::size(BUTTONS)))];
            SendMessageA(d.item(id), BM_CLICK, 0, 0);
            d.pump();
            expectedPasses = id == IDC_BY_DURATION || id == IDC_BY_FRAMES || id == IDC_FRAME_OVERHEAD;
        } else { // the codec mode, from the menu or the caption
            if (pick(2))
                PostMessageA(d.dialog, WM_SYSCOMMAND, pick(2) ? IDM_MODE_XVID : IDM_MODE_DIVX, 0);
            else
                PostMessageA(d.dialog, WM_NCLBUTTONDBLCLK, HTCAPTION, 0);
            d.pump();
            expectedPasses = 1;
        }
        // A corrupted heap may crash much later, or never; check it at once.
        ASSERT_TRUE(HeapValidate(GetProcessHeap(), 0, nullptr)) << what;
        ASSERT_LE(expectedPasses, 1);
        if (wineMayNotify) {
            expectedPasses = d.passes <= 1 ? d.passes : 0;
            wineNotified += d.passes == 1;
        }
        ASSERT_EQ(d.passes, expectedPasses) << "kind " << kind << " " << what << " now \""
                                            << (changed ? d.text(changed) : "") << "\"";
        ASSERT_EQ(g_triggerPasses, expectedPasses);
        ASSERT_EQ(g_passesPostedByPasses, 0);

        if (expectedPasses == 1) {
            // The pass read the fields as they were before it, with the one the
            // user changed holding its new text.
            PassInput input;
            for (size_t i = 0; i < std::size(FIELDS); ++i)
                input.texts[FIELDS[i]] = before[i];
            if (changed)
                input.texts[changed] = d.text(changed);
            for (int id : {IDC_BY_DURATION, IDC_BY_FRAMES, IDC_A_BY_SIZE, IDC_B_BY_SIZE,
                           IDC_FRAME_OVERHEAD})
                input.checks[id] = d.checked(id);
            input.aFormat = int(SendMessageA(d.item(IDC_A_FORMAT), CB_GETCURSEL, 0, 0));
            input.bFormat = int(SendMessageA(d.item(IDC_B_FORMAT), CB_GETCURSEL, 0, 0));
            input.typedSize = typedBefore;
            input.trigger = g_lastTrigger ? GetDlgCtrlID(g_lastTrigger) : 0;
            PassExpectation expected = ExpectPass(input);
            for (int id : FIELDS)
                ASSERT_EQ(d.text(id), expected.texts[id]) << "field " << id << " after " << what;
            ASSERT_EQ(g_bitrateColour, expected.bitrateColour);
            ASSERT_EQ(g_sizeColour, expected.sizeColour);
            ASSERT_EQ(g_sizeSource == SIZE_TYPED, expected.typedSize);
        }
    }
    std::printf("%d of the keys went to a field whose text is wider than the field\n", overfullKeys);
    EXPECT_GT(overfullKeys, 0);
    // The actions the differences allowed for under Wine, where each shows in
    // every run of at least the default length (the actions are the same
    // for one seed); none there means Wine no longer differs.
    for (auto [name, winePasses] : {std::pair{WINE_FULL_EDIT_NOTIFIES, wineNotified},
                                    std::pair{WINE_LIST_END_NOTIFIES, wineListEnds}}) {
        if (ACTIONS < DEFAULT_ACTIONS)
            break;
        WineDifference difference(name);
        EXPECT_EQ(winePasses, 0) << name;
    }
    g_figures.memoryAtEnd = PrivateBytes();
    g_figures.guiAtEnd = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    g_figures.userAtEnd = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
    g_figures.windowsAtEnd = WindowsOfThisThread();
    g_figures.ran = true;
}

TEST(Soak, NoGrowthOfGuiObjects)
{
    ASSERT_TRUE(g_figures.ran);
    ASSERT_GT(g_figures.windowsAfterWarmUp, 1);
    EXPECT_EQ(g_figures.windowsAtEnd, g_figures.windowsAfterWarmUp);
    {
        WineDifference noCounts(WINE_NO_GUI_RESOURCE_COUNTS);
        ASSERT_GT(g_figures.userAfterWarmUp, 0u) << "no object count to compare";
    }
    EXPECT_EQ(g_figures.guiAtEnd, g_figures.guiAfterWarmUp);
    EXPECT_EQ(g_figures.userAtEnd, g_figures.userAfterWarmUp);
}

TEST(Soak, NoGrowthOfMemory)
{
    ASSERT_TRUE(g_figures.ran);
    const SIZE_T BOUND = 1024 * 1024; // 1 MB after the warm-up
    std::printf("Private bytes after the warm-up %lu, at the end %lu\n",
                (unsigned long)g_figures.memoryAfterWarmUp, (unsigned long)g_figures.memoryAtEnd);
    ASSERT_GT(g_figures.memoryAfterWarmUp, 0u) << "no memory figure to compare";
    EXPECT_LE(g_figures.memoryAtEnd, g_figures.memoryAfterWarmUp + BOUND)
        << "after warm-up " << g_figures.memoryAfterWarmUp << ", at the end " << g_figures.memoryAtEnd;
}
