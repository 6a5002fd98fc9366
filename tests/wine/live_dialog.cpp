/*
 * Runs the real main dialog inside the test process and feeds it input. The constructor sets the
 * program's globals, creates the dialog and puts a counting procedure in front of its own; the
 * input helpers then post or set something and pump the queue until it is empty, so a test sees
 * the settled state. One global pointer and one saved procedure serve the counting, so two dialogs
 * must not be alive at once. The clipboard and width helpers need no LiveDialog.
 */
#include "live_dialog.h"

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "core/routing.h"
#include "shell/recalculation.h"
#include "template_dialog.h"

static LiveDialog *g_live;
static WNDPROC g_dialogProc;

// Counts passes on their way into the dialog.
static LRESULT CALLBACK CountingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WMU_RECALC && g_live)
        ++g_live->passes;
    return CallWindowProcA(g_dialogProc, window, message, wParam, lParam);
}

LiveDialog::LiveDialog()
{
    g_instance = GetModuleHandleA(nullptr);
    g_sizeSource = SIZE_FROM_PRESETS;
    g_bitrateColour = COLOUR_OK;
    g_sizeColour = COLOUR_OK;
    memcpy(g_caption, MODE_LABELS[MODE_XVID], MODE_LABEL_LENGTH);
    dialog = CreateDialogParamA(g_instance, MAKEINTRESOURCEA(IDD_MAIN), nullptr, MainDialogProc, 0);
    // Set after creation, so a pass sent during creation is not counted, while one posted then is
    // counted by the pump below.
    g_live = this;
    g_dialogProc = (WNDPROC)SetWindowLongPtrA(dialog, GWLP_WNDPROC, (LONG_PTR)CountingProc);
    SetForegroundWindow(dialog);
    pump();
}

LiveDialog::~LiveDialog()
{
    DestroyWindow(dialog);
    // Clears what the destruction queued while g_live still points here, so the next dialog does
    // not inherit it.
    pump();
    g_live = nullptr;
}

std::string LiveDialog::text(int id) { return WindowText(item(id)); }

// Far more messages than any action of the tests queues (the most seen is 63):
// a queue still not empty after them holds a message that keeps causing
// another, such as a pass whose writes post a pass.
static const int PUMP_BOUND = 1000;

void LiveDialog::pump()
{
    MSG message;
    for (int handled = 0; PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE); ++handled) {
        // The message in hand is already off the queue: 1000 are dispatched, and the 1001st is
        // reported and dropped.
        if (handled == PUMP_BOUND) {
            ADD_FAILURE() << "the queue was not empty after " << PUMP_BOUND
                          << " messages; the last was 0x" << std::hex << message.message
                          << " to window " << message.hwnd << " with wParam 0x" << message.wParam;
            return;
        }
        // IsDialogMessageA dispatches what it handles itself, so dispatching again would deliver
        // it twice.
        if (!IsDialogMessageA(dialog, &message)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
}

void LiveDialog::type(HWND target, char c)
{
    // The cast prevents sign extension: a char of 0xE9 must not arrive as 0xFFFFFFE9.
    PostMessageA(target, WM_CHAR, (unsigned char)c, 1);
    pump();
}

void LiveDialog::key(HWND target, UINT virtualKey)
{
    PostMessageA(target, WM_KEYDOWN, virtualKey, 1);
    PostMessageA(target, WM_KEYUP, virtualKey, 0xC0000001);
    pump();
}

void LiveDialog::focus(int id)
{
    SetFocus(item(id));
    pump();
}

void PutOnClipboard(const char *text)
{
    OpenClipboard(nullptr);
    EmptyClipboard();
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, strlen(text) + 1);
    strcpy((char *)GlobalLock(memory), text);
    GlobalUnlock(memory);
    SetClipboardData(CF_TEXT, memory);
    CloseClipboard();
}

int TextWidth(HWND edit, const std::string &text)
{
    HDC dc = GetDC(edit);
    HGDIOBJ font = SelectObject(dc, (HGDIOBJ)SendMessageA(edit, WM_GETFONT, 0, 0));
    SIZE extent = {};
    GetTextExtentPoint32A(dc, text.data(), int(text.size()), &extent);
    SelectObject(dc, font);
    ReleaseDC(edit, dc);
    return extent.cx;
}

int FieldWidth(HWND edit)
{
    RECT format = {};
    SendMessageA(edit, EM_GETRECT, 0, (LPARAM)&format);
    return format.right - format.left;
}
