// The real dialog, driven by posted input and the controls' own notifications.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shell/recalculation.h"
#include "live_dialog.h"
#include "template_dialog.h"
#include "wine_differences.h"

namespace {
// Keys meant for an editable combo box go to this child window, since it is the one that holds the
// caret. The result is null for a combo box without one.
HWND ComboEdit(HWND combo) { return FindWindowExA(combo, nullptr, "Edit", nullptr); }

// Holds just the attributes compared for each control; the face name is checked once, on the
// shared font itself.
struct SemiboldFont {
    LONG height, weight;
    BYTE charset;
    bool operator==(const SemiboldFont &) const = default;
};

SemiboldFont FontOf(HWND control)
{
    // Stays all zero if the control reports no font, so such a control cannot equal the expected
    // semibold font.
    LOGFONTA font = {};
    GetObjectA((HFONT)SendMessageA(control, WM_GETFONT, 0, 0), sizeof font, &font);
    return {font.lfHeight, font.lfWeight, font.lfCharSet};
}
} // namespace

TEST(DialogStartup, ShowsEveryStartupValueAfterTheFirstPass)
{
    LiveDialog d;
    EXPECT_EQ(d.passes, 1);
    EXPECT_EQ(WindowText(d.dialog), "X V I D  Ondrel");
    // The values follow from each other: 135000 frames at 25 per second are 5400 seconds, or
    // 1:30:00. Audio at 192 kbit/s is 24000 bytes a second, so 129600000 bytes or 126562.5 KB. One
    // frame of interleave lasts 40 ms. Group B shows a size although its track count is 0.
    const struct {
        int id;
        const char *text;
    } texts[] = {
        {IDC_SIZE_PRESET, "1529947.9    D5/3"}, {IDC_SIZE_MUL, "1"}, {IDC_SIZE_DIV, "1"},
        {IDC_SIZE_KB, "1529947.900"}, {IDC_BITRATE, "2124.188"}, {IDC_FPS, "25.000"},
        {IDC_HOURS, "1"}, {IDC_MINUTES, "30"}, {IDC_SECONDS, "0.000"}, {IDC_FRAMES, "135000"},
        {IDC_A_TRACKS, "1"}, {IDC_A_FORMAT, " AC3"}, {IDC_A_RATE, "192"},
        {IDC_A_SIZE, "126562.500"}, {IDC_A_IL_FRAMES, "1"}, {IDC_A_IL_DELAY, "40 ms"},
        {IDC_B_TRACKS, "0"}, {IDC_B_FORMAT, " AC3"}, {IDC_B_RATE, "192"},
        {IDC_B_SIZE, "126562.500"}, {IDC_B_IL_FRAMES, "1"}, {IDC_B_IL_DELAY, "40 ms"},
    };
    for (const auto &t : texts)
        EXPECT_EQ(d.text(t.id), t.text) << t.id;
    EXPECT_EQ(g_bitrateColour, COLOUR_OK);

    EXPECT_TRUE(d.checked(IDC_BY_FRAMES));
    EXPECT_FALSE(d.checked(IDC_BY_DURATION));
    EXPECT_TRUE(d.checked(IDC_A_BY_RATE));
    EXPECT_TRUE(d.checked(IDC_B_BY_RATE));
    EXPECT_FALSE(d.checked(IDC_A_BY_SIZE));
    EXPECT_FALSE(d.checked(IDC_FRAME_OVERHEAD));
    // The fields that the pass calculates are disabled, and those it calculates from are enabled.
    for (int id : {IDC_HOURS, IDC_MINUTES, IDC_SECONDS, IDC_A_SIZE, IDC_B_SIZE})
        EXPECT_FALSE(d.enabled(id)) << id;
    for (int id : {IDC_FRAMES, IDC_A_RATE, IDC_B_RATE, IDC_A_IL_FRAMES, IDC_B_IL_FRAMES})
        EXPECT_TRUE(d.enabled(id)) << id;

    EXPECT_EQ(GetFocus(), d.item(IDC_FRAMES));
    // Equal ends mean a caret without a selection, here behind the six characters of "135000". A
    // digit typed next is therefore appended and does not replace the text.
    DWORD start = 0, end = 0;
    SendMessageA(d.item(IDC_FRAMES), EM_GETSEL, (WPARAM)&start, (LPARAM)&end);
    EXPECT_EQ(start, 6u);
    EXPECT_EQ(end, 6u);
}

static int ScreenDpi()
{
    HDC screen = GetDC(nullptr);
    int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi;
}

// The semibold texts keep the height of the dialog's 8-point font at every
// display scale. scripts/test runs this at 96, 144 and 192 dpi.
TEST(DialogStartup, SemiboldFontOnExactlyTheSevenControls)
{
    LiveDialog d;
    const int dpi = ScreenDpi();
    // A negative height asks for the character height without internal leading. At 96 dpi, 8 * 96
    // / 72 is 10.67, which MulDiv rounds to 11; at 144 dpi it is 16 and at 192 dpi 21.
    const LONG height = -MulDiv(8, dpi, 72);
    const SemiboldFont semibold = {height, FW_SEMIBOLD, ANSI_CHARSET};
    LOGFONTA dialogFace = {};
    GetObjectA((HFONT)SendMessageA(d.dialog, WM_GETFONT, 0, 0), sizeof dialogFace, &dialogFace);
    EXPECT_EQ(dialogFace.lfHeight, height);
    std::printf("At %d dpi: dialog font %ld, semibold font %ld pixels\n", dpi, dialogFace.lfHeight,
                FontOf(d.item(IDC_BITRATE)).height);
    const int bold[] = {IDC_BITRATE_LABEL, IDC_BITRATE, IDC_VIDEO_GROUP, IDC_B_GROUP,
                        IDC_A_GROUP, IDC_B_IL_GROUP, IDC_A_IL_GROUP};
    for (int id : bold) {
        EXPECT_EQ(FontOf(d.item(id)), semibold) << id;
        // The handle itself must match: the seven controls share one font object instead of
        // holding equal copies.
        EXPECT_EQ((HFONT)SendMessageA(d.item(id), WM_GETFONT, 0, 0), g_font);
    }
    HFONT dialogFont = (HFONT)SendMessageA(d.dialog, WM_GETFONT, 0, 0);
    int others = 0;
    // Visits direct children only, so the edit windows inside the combo boxes are not counted.
    for (HWND child = GetWindow(d.dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        int id = GetDlgCtrlID(child);
        if (std::find(std::begin(bold), std::end(bold), id) != std::end(bold))
            continue;
        EXPECT_EQ((HFONT)SendMessageA(child, WM_GETFONT, 0, 0), dialogFont) << id;
        ++others;
    }
    // Adding a control to the template changes this number. The count also proves that the loop
    // above really compared something.
    EXPECT_EQ(others, 42);
    LOGFONTA face = {};
    GetObjectA(g_font, sizeof face, &face);
    EXPECT_STREQ(face.lfFaceName, "Tahoma");
}

static int CALLBACK NoteFontFound(const LOGFONTA *, const TEXTMETRICA *, DWORD, LPARAM found)
{
    *(bool *)found = true;
    // Zero ends the enumeration; one match is enough.
    return 0;
}

static bool FontInstalled(const char *face)
{
    LOGFONTA wanted = {};
    // Matches the face in any character set. Marlett is a symbol font, and asking for a text
    // character set could miss it.
    wanted.lfCharSet = DEFAULT_CHARSET;
    strcpy(wanted.lfFaceName, face);
    bool found = false;
    HDC screen = GetDC(nullptr);
    EnumFontFamiliesExA(screen, &wanted, NoteFontFound, (LPARAM)&found, 0);
    ReleaseDC(nullptr, screen);
    return found;
}

// A substitute for Tahoma gives the dialog other base units, and so another
// size; a missing Marlett draws the caption buttons as letters.
TEST(DialogStartup, DrawsInTheTemplatesOwnFont)
{
    EXPECT_TRUE(FontInstalled("Tahoma"));
    EXPECT_TRUE(FontInstalled("Marlett"));

    LiveDialog d;
    HDC dc = GetDC(d.dialog);
    HGDIOBJ old = SelectObject(dc, (HFONT)SendMessageA(d.dialog, WM_GETFONT, 0, 0));
    char face[LF_FACESIZE] = {};
    // Asks the device context which face was really selected; the font's own record only repeats
    // the name that was requested.
    GetTextFaceA(dc, sizeof face, face);
    SelectObject(dc, old);
    ReleaseDC(d.dialog, dc);
    EXPECT_STREQ(face, "Tahoma");

    RECT client;
    GetClientRect(d.dialog, &client);
    // The template is measured in units of the dialog font, so the pixel size is fixed for one
    // display scale only.
    if (ScreenDpi() == 96) {
        EXPECT_EQ(client.right, 354);
        EXPECT_EQ(client.bottom, 449);
    }
}

TEST(DialogStartup, ModeItemsStandBeforeTheSystemClose)
{
    LiveDialog d;
    HMENU menu = GetSystemMenu(d.dialog, FALSE);
    int count = GetMenuItemCount(menu);
    // Close is looked up by its identifier, because its position depends on what else the system
    // puts in the menu.
    int close = -1;
    for (int i = 0; i < count; ++i)
        if (GetMenuItemID(menu, i) == SC_CLOSE)
            close = i;
    // Three items must fit before Close, or the positions read below would be negative.
    ASSERT_GE(close, 3);
    const struct {
        UINT id, type, state;
        const char *text;
    } items[] = {{IDM_MODE_XVID, MFT_STRING | MFT_RADIOCHECK, MFS_CHECKED, "X V I D "},
                 {IDM_MODE_DIVX, MFT_STRING | MFT_RADIOCHECK, MFS_UNCHECKED, "D I V X "},
                 {IDM_MODE_SEPARATOR, MFT_SEPARATOR, 0, ""}};
    for (int i = 0; i < 3; ++i) {
        char text[32] = {};
        // Set up anew for each item, because GetMenuItemInfoA replaces cch with the length of the
        // text it returned.
        MENUITEMINFOA info = {};
        info.cbSize = sizeof info;
        info.fMask = MIIM_ID | MIIM_FTYPE | MIIM_STATE | MIIM_STRING;
        info.dwTypeData = text;
        info.cch = sizeof text;
        ASSERT_TRUE(GetMenuItemInfoA(menu, close - 3 + i, TRUE, &info));
        EXPECT_EQ(info.wID, items[i].id);
        EXPECT_EQ(info.fType, items[i].type);
        // Only the check bit is compared; the system may set other state bits.
        EXPECT_EQ(info.fState & MFS_CHECKED, items[i].state);
        EXPECT_STREQ(text, items[i].text);
    }
}

TEST(DialogRouting, TypingAFrameDigitRunsExactlyOnePass)
{
    LiveDialog d;
    d.passes = 0;
    // The caret stands at the end after startup, so the digit makes 1350000 frames: 54000 seconds
    // at 25 per second, exactly 15 hours.
    d.type(d.item(IDC_FRAMES), '0');
    EXPECT_EQ(d.text(IDC_FRAMES), "1350000");
    EXPECT_EQ(d.passes, 1);
    EXPECT_EQ(d.text(IDC_HOURS), "15");
    EXPECT_EQ(d.text(IDC_MINUTES), "0");
    EXPECT_EQ(d.text(IDC_SECONDS), "0.000");
    // A pass posted late, by the writes to the duration fields, would show up here.
    d.pump();
    EXPECT_EQ(d.passes, 1);
}

TEST(DialogRouting, ResultWritesDoNotCauseMorePassesWhereverTheFocusIs)
{
    LiveDialog d;
    // Both fields are written by the pass. With the focus in the size field, that write could be
    // mistaken for typing and change the size source as well.
    for (int focused : {IDC_BITRATE, IDC_SIZE_KB}) {
        SCOPED_TRACE(focused);
        d.focus(focused);
        d.passes = 0;
        PostMessageA(d.dialog, WMU_RECALC, 0, 0);
        d.pump();
        EXPECT_EQ(d.passes, 1);
        EXPECT_EQ(g_sizeSource, SIZE_FROM_PRESETS);
        EXPECT_EQ(d.text(IDC_SIZE_KB), "1529947.900");
    }
}

TEST(DialogRouting, SizeSourceFollowsWhereTheUserTypes)
{
    LiveDialog d;
    d.focus(IDC_SIZE_KB);
    // Puts the caret behind the text, so that the digit is appended.
    d.key(d.item(IDC_SIZE_KB), VK_END);
    d.type(d.item(IDC_SIZE_KB), '1');
    EXPECT_EQ(g_sizeSource, SIZE_TYPED);
    // The field keeps the four decimals as typed: a pass does not write its own formatting over a
    // typed size.
    EXPECT_EQ(d.text(IDC_SIZE_KB), "1529947.9001");

    // Switching the length mode keeps the typed size.
    SendMessageA(d.item(IDC_BY_DURATION), BM_CLICK, 0, 0);
    d.pump();
    EXPECT_EQ(g_sizeSource, SIZE_TYPED);
    EXPECT_EQ(d.text(IDC_SIZE_KB), "1529947.9001");

    // Typing into the multiplier's field goes back to the presets.
    d.focus(IDC_SIZE_MUL);
    HWND multiplier = ComboEdit(d.item(IDC_SIZE_MUL));
    // The multiplier "1" becomes "10", and 1529947.9 * 10 gives the size expected below.
    d.key(multiplier, VK_END);
    d.type(multiplier, '0');
    EXPECT_EQ(g_sizeSource, SIZE_FROM_PRESETS);
    EXPECT_EQ(d.text(IDC_SIZE_KB), "15299479.000");

    // So does picking a preset from its list.
    d.focus(IDC_SIZE_KB);
    d.type(d.item(IDC_SIZE_KB), '5');
    EXPECT_EQ(g_sizeSource, SIZE_TYPED);
    d.focus(IDC_SIZE_PRESET);
    // Taken after the typing and the focus change, so the difference counts the key press alone.
    int passes = d.passes;
    // The start-up text was set, not selected, so Down selects the first entry.
    d.key(ComboEdit(d.item(IDC_SIZE_PRESET)), VK_DOWN);
    EXPECT_EQ(d.passes, passes + 1);
    EXPECT_EQ(g_sizeSource, SIZE_FROM_PRESETS);
    EXPECT_EQ(d.text(IDC_SIZE_PRESET), "  716800       1 CD");
    EXPECT_EQ(d.text(IDC_SIZE_KB), "7168000.000"); // times the multiplier 10
}

TEST(DialogRouting, LengthChoiceEnablesItsFieldsAndRecalculates)
{
    LiveDialog d;
    d.passes = 0;
    SendMessageA(d.item(IDC_BY_DURATION), BM_CLICK, 0, 0);
    d.pump();
    EXPECT_EQ(d.passes, 1);
    for (int id : {IDC_HOURS, IDC_MINUTES, IDC_SECONDS})
        EXPECT_TRUE(d.enabled(id)) << id;
    EXPECT_FALSE(d.enabled(IDC_FRAMES));
    // The duration shown, 1:30:00, leads back to 5400 * 25 = 135000 frames, so changing the
    // direction does not alter the length.
    EXPECT_EQ(d.text(IDC_FRAMES), "135000");

    SendMessageA(d.item(IDC_BY_FRAMES), BM_CLICK, 0, 0);
    d.pump();
    EXPECT_EQ(d.passes, 2);
    for (int id : {IDC_HOURS, IDC_MINUTES, IDC_SECONDS})
        EXPECT_FALSE(d.enabled(id)) << id;
    EXPECT_TRUE(d.enabled(IDC_FRAMES));
}

TEST(DialogRouting, RateOrSizeChoiceOnlyEnables)
{
    LiveDialog d;
    // The texts are kept to show that a click alone recalculates nothing, in either group.
    std::vector<std::string> before;
    for (int id : {IDC_A_RATE, IDC_A_SIZE, IDC_B_RATE, IDC_B_SIZE, IDC_BITRATE})
        before.push_back(d.text(id));
    d.passes = 0;
    // The last click returns group A to its rate while group B stays with its size, so the table
    // covers both directions.
    const struct {
        int radio, size, rate;
        bool bySize;
    } clicks[] = {{IDC_A_BY_SIZE, IDC_A_SIZE, IDC_A_RATE, true},
                  {IDC_B_BY_SIZE, IDC_B_SIZE, IDC_B_RATE, true},
                  {IDC_A_BY_RATE, IDC_A_SIZE, IDC_A_RATE, false}};
    for (const auto &c : clicks) {
        SendMessageA(d.item(c.radio), BM_CLICK, 0, 0);
        d.pump();
        EXPECT_EQ(d.enabled(c.size), c.bySize) << c.radio;
        EXPECT_EQ(d.enabled(c.rate), !c.bySize) << c.radio;
    }
    EXPECT_EQ(d.passes, 0);
    std::vector<std::string> after;
    for (int id : {IDC_A_RATE, IDC_A_SIZE, IDC_B_RATE, IDC_B_SIZE, IDC_BITRATE})
        after.push_back(d.text(id));
    EXPECT_EQ(after, before);
}

TEST(DialogKeys, EscapeAndEnterInAFieldDoNothing)
{
    LiveDialog d;
    // The dialog manager turns Escape into IDCANCEL and Enter into a press of the default button.
    // Neither may end the dialog from a field, so a stray key does not lose the user's entries.
    d.key(d.item(IDC_FRAMES), VK_ESCAPE);
    EXPECT_TRUE(IsWindowVisible(d.dialog));
    d.key(d.item(IDC_FRAMES), VK_RETURN);
    EXPECT_TRUE(IsWindowVisible(d.dialog));
    EXPECT_EQ(d.text(IDC_FRAMES), "135000");
}

TEST(DialogKeys, EnterPressesCloseReachedByTab)
{
    LiveDialog d;
    d.focus(IDC_FRAME_OVERHEAD);
    // Relies on the Close button following the overhead box in the tab order; the assertion stops
    // the test if it does not.
    d.key(d.item(IDC_FRAME_OVERHEAD), VK_TAB);
    ASSERT_EQ(GetFocus(), d.item(IDC_CLOSE_BUTTON));
    d.key(d.item(IDC_CLOSE_BUTTON), VK_RETURN);
    EXPECT_FALSE(IsWindowVisible(d.dialog)); // ended
}

TEST(DialogKeys, EnterPressesCloseFocusedByTheMouse)
{
    LiveDialog d;
    HWND close = d.item(IDC_CLOSE_BUTTON);
    // Press on the button and release outside it: focused, not clicked.
    PostMessageA(close, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    PostMessageA(close, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(-50, -50));
    PostMessageA(close, WM_LBUTTONUP, 0, MAKELPARAM(-50, -50));
    d.pump();
    ASSERT_TRUE(IsWindowVisible(d.dialog));
    ASSERT_EQ(GetFocus(), close);
    // Must be in place before the key is sent, and stays until the test ends.
    WineDifference sendsIdOk(WINE_ENTER_ON_MOUSE_FOCUSED_BUTTON);
    d.key(close, VK_RETURN);
    EXPECT_FALSE(IsWindowVisible(d.dialog));
}

TEST(DialogKeys, CloseMessageEndsTheDialog)
{
    LiveDialog d;
    // Sent, not posted, so the dialog has handled it by the time the call returns and no pump is
    // needed.
    SendMessageA(d.dialog, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindowVisible(d.dialog));
}

namespace {
// The status colours as described, written here rather than taken from the
// program: blue, RGB(0, 0, 192), and red, RGB(240, 0, 0).
const COLORREF BLUE = 0x00C00000, RED = 0x000000F0;
// A COLORREF holds red in its lowest byte and blue in its third: 192 is 0xC0 in the blue place,
// 240 is 0xF0 in the red one.
static_assert(BLUE == RGB(0, 0, 192) && RED == RGB(240, 0, 0));

// All that a colour message can answer with: the brush it returns and what it sets on the device
// context.
struct ColourAnswer {
    HBRUSH brush;
    COLORREF text;
    int mode;
    COLORREF background;
};

ColourAnswer Answer(LRESULT (*ask)(HWND, UINT, WPARAM, LPARAM), HWND dialog, UINT message,
                    HWND control)
{
    HDC dc = CreateCompatibleDC(nullptr);
    // The context starts with colours that no answer here uses and with the opposite of the
    // background mode expected for the message. An attribute the handler leaves alone is then told
    // apart from one it sets.
    SetTextColor(dc, RGB(1, 2, 3));
    SetBkColor(dc, RGB(4, 5, 6));
    SetBkMode(dc, message == WM_CTLCOLORSTATIC ? OPAQUE : TRANSPARENT);
    HBRUSH brush = (HBRUSH)ask(dialog, message, (WPARAM)dc, (LPARAM)control);
    // Must be read before the context is deleted.
    ColourAnswer a = {brush, GetTextColor(dc), GetBkMode(dc), GetBkColor(dc)};
    DeleteDC(dc);
    return a;
}

// These two share a signature, so Answer can put the same question to the dialog and to the
// system's default procedure.
LRESULT Send(HWND w, UINT m, WPARAM wp, LPARAM lp) { return SendMessageA(w, m, wp, lp); }
LRESULT Default(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }

ColourAnswer AskColour(HWND dialog, UINT message, HWND control)
{
    return Answer(Send, dialog, message, control);
}

// What the dialog gives any other control is what the system gives by default.
void ExpectDefaultColours(HWND dialog, UINT message, HWND control)
{
    ColourAnswer got = Answer(Send, dialog, message, control);
    ColourAnswer system = Answer(Default, dialog, message, control);
    EXPECT_EQ(got.brush, system.brush);
    EXPECT_EQ(got.text, system.text);
    EXPECT_EQ(got.mode, system.mode);
    EXPECT_EQ(got.background, system.background);
}
} // namespace

TEST(DialogColours, BitRateFieldIsBlueWhenValidAndRedOtherwise)
{
    LiveDialog d;
    ColourAnswer ok = AskColour(d.dialog, WM_CTLCOLORSTATIC, d.item(IDC_BITRATE));
    // System colour brushes are shared and owned by the system, so comparing handles is enough.
    EXPECT_EQ(ok.brush, GetSysColorBrush(COLOR_BTNFACE));
    EXPECT_EQ(ok.text, BLUE);
    EXPECT_EQ(ok.mode, TRANSPARENT);

    SetWindowTextA(d.item(IDC_FPS), "0"); // infinite length: not-a-number rate
    PostMessageA(d.dialog, WMU_RECALC, 0, 0);
    d.pump();
    EXPECT_EQ(d.text(IDC_BITRATE), "nan");
    ColourAnswer bad = AskColour(d.dialog, WM_CTLCOLORSTATIC, d.item(IDC_BITRATE));
    EXPECT_EQ(bad.brush, GetSysColorBrush(COLOR_BTNFACE));
    EXPECT_EQ(bad.text, RED);
    EXPECT_EQ(bad.mode, TRANSPARENT);

    ExpectDefaultColours(d.dialog, WM_CTLCOLORSTATIC, d.item(IDC_A_IL_DELAY));
    // A disabled edit asks for its colours with the static message, and the hours field is
    // disabled while the length is given in frames.
    ExpectDefaultColours(d.dialog, WM_CTLCOLORSTATIC, d.item(IDC_HOURS));
}

TEST(DialogColours, TargetSizeFieldShowsItsStatusOnTheWindowColour)
{
    LiveDialog d;
    ColourAnswer ok = AskColour(d.dialog, WM_CTLCOLOREDIT, d.item(IDC_SIZE_KB));
    EXPECT_EQ(ok.brush, GetSysColorBrush(COLOR_WINDOW));
    EXPECT_EQ(ok.text, BLUE);
    EXPECT_EQ(ok.mode, OPAQUE);
    EXPECT_EQ(ok.background, GetSysColor(COLOR_WINDOW));

    // A typed infinite size keeps its text, so the new colour needs a redraw.
    SetWindowTextA(d.item(IDC_SIZE_KB), "1e999");
    // Clears the redraw that setting the text asked for, so the update region found below can only
    // come from the pass.
    ValidateRect(d.item(IDC_SIZE_KB), nullptr);
    // Names the size field as the trigger. It is sent and not pumped, because a paint message
    // handled in between would empty the update region.
    SendMessageA(d.dialog, WMU_RECALC, (WPARAM)d.item(IDC_SIZE_KB), 0);
    EXPECT_TRUE(GetUpdateRect(d.item(IDC_SIZE_KB), nullptr, FALSE));
    EXPECT_EQ(d.text(IDC_SIZE_KB), "1e999");
    ColourAnswer bad = AskColour(d.dialog, WM_CTLCOLOREDIT, d.item(IDC_SIZE_KB));
    EXPECT_EQ(bad.text, RED);
    EXPECT_EQ(bad.brush, GetSysColorBrush(COLOR_WINDOW));

    // The frame count is an enabled edit, so it asks with the same message as the size field but
    // must get the system's colours.
    ExpectDefaultColours(d.dialog, WM_CTLCOLOREDIT, d.item(IDC_FRAMES));
}
