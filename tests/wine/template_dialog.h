// The real dialog template, opened with a procedure that does nothing, so the
// calculation can be driven over the real controls.
#pragma once

#include <string>

#include "calc/control_table.h"
#include "recalc_cases.h"

class TemplateDialog : public CaseFields {
public:
    TemplateDialog();
    ~TemplateDialog() override;

    HWND dialog;

    HWND handle(int id) override { return GetDlgItem(dialog, id); }
    void setText(int id, const char *text) override;
    std::string text(int id) override;
    void setCheck(int id, bool checked) override;
    void selectFormat(int id, int index) override;
    void enable(int id, bool enabled) override { EnableWindow(handle(id), enabled); }
    bool enabled(int id) override { return IsWindowEnabled(handle(id)) != 0; }
};

// Text of any window of this process, of any length.
std::string WindowText(HWND window);
