/*
 * Keeps a dialog's controls as plain objects in memory and gives the Win32 text, check, message
 * and enable calls native bodies that work on them. Building a StandinDialog creates the controls,
 * puts them in g_controls and makes that dialog the current one. SetWindowTextA then logs accepted
 * writes there and IsDlgButtonChecked looks its control up there, so both need a live
 * StandinDialog.
 */
#include "standin_dialog.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "calc/control_table.h"
#include "calc/recalculation.h"

static StandinDialog *g_current;

StandinDialog *CurrentStandin() { return g_current; }

namespace {
struct Layout {
    int id;
    StandinKind kind;
    bool enabled;
};

// At start-up frames and the two rates are enabled, while hours, minutes, seconds and the two
// sizes are disabled.
const Layout LAYOUT[] = {
    {IDC_SIZE_PRESET, StandinKind::Combo, true}, {IDC_SIZE_MUL, StandinKind::Combo, true},
    {IDC_SIZE_DIV, StandinKind::Combo, true}, {IDC_SIZE_KB, StandinKind::Edit, true},
    {IDC_BITRATE_LABEL, StandinKind::Static, true}, {IDC_BITRATE, StandinKind::Edit, true},
    {IDC_VIDEO_GROUP, StandinKind::Static, true}, {IDC_A_GROUP, StandinKind::Static, true},
    {IDC_B_GROUP, StandinKind::Static, true}, {IDC_A_IL_GROUP, StandinKind::Static, true},
    {IDC_B_IL_GROUP, StandinKind::Static, true}, {IDC_FPS, StandinKind::Combo, true},
    {IDC_BY_DURATION, StandinKind::Radio, true}, {IDC_BY_FRAMES, StandinKind::Radio, true},
    {IDC_HOURS, StandinKind::Edit, false}, {IDC_MINUTES, StandinKind::Edit, false},
    {IDC_SECONDS, StandinKind::Edit, false}, {IDC_FRAMES, StandinKind::Edit, true},
    {IDC_A_TRACKS, StandinKind::Combo, true}, {IDC_A_FORMAT, StandinKind::DropList, true},
    {IDC_A_BY_RATE, StandinKind::Radio, true}, {IDC_A_BY_SIZE, StandinKind::Radio, true},
    {IDC_A_RATE, StandinKind::Combo, true}, {IDC_A_SIZE, StandinKind::Edit, false},
    {IDC_A_IL_FRAMES, StandinKind::Combo, true}, {IDC_A_IL_DELAY, StandinKind::Static, true},
    {IDC_B_TRACKS, StandinKind::Combo, true}, {IDC_B_FORMAT, StandinKind::DropList, true},
    {IDC_B_BY_RATE, StandinKind::Radio, true}, {IDC_B_BY_SIZE, StandinKind::Radio, true},
    {IDC_B_RATE, StandinKind::Combo, true}, {IDC_B_SIZE, StandinKind::Edit, false},
    {IDC_B_IL_FRAMES, StandinKind::Combo, true}, {IDC_B_IL_DELAY, StandinKind::Static, true},
    {IDC_FRAME_OVERHEAD, StandinKind::Check, true}, {IDC_CLOSE_BUTTON, StandinKind::Static, true},
};
} // namespace

StandinDialog::StandinDialog()
{
    for (const Layout &l : LAYOUT) {
        auto control = std::make_unique<StandinControl>();
        control->id = l.id;
        control->kind = l.kind;
        control->enabled = l.enabled;
        controls_[l.id] = std::move(control);
    }
    g_dialog = dialog();
    // These are raw pointers to controls that controls_ owns, so the destructor has to null them.
    for (ControlEntry &entry : g_controls)
        entry.handle = control(entry.id);
    g_current = this;
}

StandinDialog::~StandinDialog()
{
    g_current = nullptr;
    g_dialog = nullptr;
    for (ControlEntry &entry : g_controls)
        entry.handle = nullptr;
}

HWND StandinDialog::control(int id)
{
    auto found = controls_.find(id);
    if (found == controls_.end())
        throw std::out_of_range("no control " + std::to_string(id));
    return found->second.get();
}

int GetWindowTextA(HWND control, char *text, int maxCount)
{
    // Without this, a maxCount of 0 would turn into a huge size_t below and no longer limit the
    // copy.
    if (maxCount <= 0)
        return 0;
    // One byte is kept for the terminator: with maxCount 64, a text of 100 characters is cut to
    // 63.
    size_t length = std::min(control->text.size(), size_t(maxCount - 1));
    std::memcpy(text, control->text.data(), length);
    text[length] = '\0';
    return int(length);
}

BOOL SetWindowTextA(HWND control, const char *text)
{
    // A drop list refuses text: nothing is stored, logged or notified.
    if (control->kind == StandinKind::DropList)
        return 0;
    control->text = text;
    StandinDialog *d = g_current;
    int guard = g_writeGuard ? g_writeGuard->id : 0;
    // Logged before the notification, so writes made from inside onEditChange follow the one that
    // caused them.
    d->writes.push_back({control->id, control->text, guard, g_bitrateColour, control->enabled});
    if (control->kind == StandinKind::Edit && d->onEditChange)
        d->onEditChange(control);
    return 1;
}

UINT IsDlgButtonChecked(HWND dialog, int id)
{
    (void)dialog;
    return UINT(g_current->control(id)->check);
}

LRESULT SendMessageA(HWND control, UINT message, WPARAM, LPARAM)
{
    switch (message) {
    case BM_GETCHECK:
        return control->check;
    case CB_GETCURSEL:
        return control->selection;
    default:
        // Throwing keeps an unhandled message from passing as an answer of 0.
        throw std::logic_error("stand-in has no message " + std::to_string(message));
    }
}

BOOL EnableWindow(HWND control, BOOL enable)
{
    // Read before the change, since the result tells the earlier state: nonzero if the control was
    // disabled.
    BOOL wasDisabled = !control->enabled;
    control->enabled = enable != 0;
    return wasDisabled;
}
