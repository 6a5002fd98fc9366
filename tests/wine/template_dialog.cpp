/*
 * Drives the calculation over real window controls. The constructor creates the dialog, then sets
 * g_dialog, finds the controls and fills both format lists, and the other methods reach a control
 * by its identifier through window messages and calls.
 */
#include "template_dialog.h"

#include <vector>

#include "core/preset_lists.h"
#include "shell/shell.h"

static INT_PTR CALLBACK InertProc(HWND, UINT message, WPARAM, LPARAM)
{
    // True for WM_INITDIALOG lets Windows set the default focus; false elsewhere leaves the
    // message to the dialog manager.
    return message == WM_INITDIALOG;
}

TemplateDialog::TemplateDialog()
{
    dialog = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_MAIN), nullptr,
                                InertProc, 0);
    g_dialog = dialog;
    FindControls(dialog);
    FillLists(PRESETS_FORMAT, handle(IDC_A_FORMAT), handle(IDC_B_FORMAT));
}

TemplateDialog::~TemplateDialog()
{
    DestroyWindow(dialog);
    g_dialog = nullptr;
}

std::string WindowText(HWND window)
{
    // The length leaves out the terminator, so "abc" needs 4 bytes.
    std::vector<char> text(GetWindowTextLengthA(window) + 1);
    GetWindowTextA(window, text.data(), int(text.size()));
    return text.data();
}

void TemplateDialog::resetState()
{
    g_sizeSource = SIZE_FROM_PRESETS;
    g_bitrateColour = COLOUR_OK;
    g_sizeColour = COLOUR_OK;
}

void TemplateDialog::setText(int id, const char *text) { SetWindowTextA(handle(id), text); }

std::string TemplateDialog::text(int id) { return WindowText(handle(id)); }

void TemplateDialog::setCheck(int id, bool checked)
{
    SendMessageA(handle(id), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void TemplateDialog::selectFormat(int id, int index)
{
    SendMessageA(handle(id), CB_SETCURSEL, index, 0);
}
