// XviD and DivX: the caption label, the menu checks and the frame overhead.
#include <windows.h>

#include <gtest/gtest.h>

#include "live_dialog.h"
#include "template_dialog.h"

namespace {
bool MenuChecked(HWND dialog, UINT id)
{
    // FALSE asks for the window's own copy of the menu; TRUE would reset it and drop the mode
    // items.
    return GetMenuState(GetSystemMenu(dialog, FALSE), id, MF_BYCOMMAND) & MF_CHECKED;
}

void DoubleClickCaption(LiveDialog &d)
{
    // The hit code in wParam tells the dialog which part of the frame was struck.
    PostMessageA(d.dialog, WM_NCLBUTTONDBLCLK, HTCAPTION, 0);
    d.pump();
}
} // namespace

TEST(CodecMode, CaptionDoubleClickTogglesTheMode)
{
    LiveDialog d;
    DoubleClickCaption(d);
    EXPECT_EQ(WindowText(d.dialog), "D I V X  Ondrel");
    EXPECT_TRUE(MenuChecked(d.dialog, IDM_MODE_DIVX));
    EXPECT_FALSE(MenuChecked(d.dialog, IDM_MODE_XVID));
    EXPECT_TRUE(d.checked(IDC_FRAME_OVERHEAD));
    // The frame overhead takes 4.8 off the bit rate: 2124.188 without it, 2119.388 with it.
    EXPECT_EQ(d.text(IDC_BITRATE), "2119.388");

    DoubleClickCaption(d);
    EXPECT_EQ(WindowText(d.dialog), "X V I D  Ondrel");
    EXPECT_TRUE(MenuChecked(d.dialog, IDM_MODE_XVID));
    EXPECT_FALSE(MenuChecked(d.dialog, IDM_MODE_DIVX));
    EXPECT_FALSE(d.checked(IDC_FRAME_OVERHEAD));
    EXPECT_EQ(d.text(IDC_BITRATE), "2124.188");
}

TEST(CodecMode, DoubleClicksElsewhereInTheFrameDoNothing)
{
    LiveDialog d;
    // Startup has already run a pass. Counting from zero also catches an even number of unwanted
    // switches, which would leave the caption and the menu as they were.
    d.passes = 0;
    for (WPARAM hit : {HTBORDER, HTSYSMENU, HTMINBUTTON, HTCLOSE, HTCLIENT}) {
        PostMessageA(d.dialog, WM_NCLBUTTONDBLCLK, hit, 0);
        d.pump();
    }
    EXPECT_EQ(d.passes, 0);
    EXPECT_EQ(WindowText(d.dialog), "X V I D  Ondrel");
    EXPECT_TRUE(MenuChecked(d.dialog, IDM_MODE_XVID));
}

TEST(CodecMode, ChoosingTheActiveModeSwitchesAgain)
{
    LiveDialog d;
    // The box now disagrees with the XviD mode. Choosing XviD again must clear it, so the command
    // may not return early because the mode is already active.
    SendMessageA(d.item(IDC_FRAME_OVERHEAD), BM_CLICK, 0, 0); // ticked by hand
    d.pump();
    EXPECT_EQ(d.text(IDC_BITRATE), "2119.388");
    PostMessageA(d.dialog, WM_SYSCOMMAND, IDM_MODE_XVID, 0);
    d.pump();
    EXPECT_FALSE(d.checked(IDC_FRAME_OVERHEAD));
    EXPECT_EQ(d.text(IDC_BITRATE), "2124.188");
    EXPECT_TRUE(MenuChecked(d.dialog, IDM_MODE_XVID));

    PostMessageA(d.dialog, WM_SYSCOMMAND, IDM_MODE_DIVX, 0);
    d.pump();
    EXPECT_TRUE(d.checked(IDC_FRAME_OVERHEAD));
    EXPECT_EQ(WindowText(d.dialog), "D I V X  Ondrel");
}

TEST(CodecMode, SwitchWithFocusInTheBitRateFieldRunsOnePass)
{
    LiveDialog d;
    // The pass writes its result into the focused field, and the change notification from that
    // write must not count as typing and start a second pass.
    d.focus(IDC_BITRATE);
    d.passes = 0;
    PostMessageA(d.dialog, WM_SYSCOMMAND, IDM_MODE_DIVX, 0);
    d.pump();
    EXPECT_EQ(d.passes, 1);
    EXPECT_EQ(d.text(IDC_BITRATE), "2119.388");
}
