// The real dialog from the real resources with the real dialog procedure,
// created modeless so a test can pump its messages and look at it.
#pragma once

#include <string>

#include "shell/control_table.h"
#include "shell/shell.h"

class LiveDialog {
public:
    LiveDialog();
    ~LiveDialog();

    HWND dialog;
    // Passes run so far: WMU_RECALC messages that reached the dialog.
    int passes = 0;

    HWND item(int id) { return GetDlgItem(dialog, id); }
    std::string text(int id);
    bool enabled(int id) { return IsWindowEnabled(item(id)) != 0; }
    bool checked(int id) { return SendMessageA(item(id), BM_GETCHECK, 0, 0) == BST_CHECKED; }

    // Dispatches every queued message, through the dialog manager as the
    // modal loop would, until the queue is empty; fails the test when it
    // does not empty within a bound.
    void pump();
    // Types a character into the focused window, as the keyboard would.
    void type(HWND target, char c);
    void key(HWND target, UINT virtualKey);
    // Puts the focus into a control and runs what that queues.
    void focus(int id);
};

// Puts a text on the clipboard, for pastes.
void PutOnClipboard(const char *text);

// The width of a text in an edit's font, and of the edit's formatting rectangle.
int TextWidth(HWND edit, const std::string &text);
int FieldWidth(HWND edit);
