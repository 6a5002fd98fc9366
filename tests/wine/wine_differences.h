// Where Wine 8 behaves differently from Windows, each by name, and how a test
// expects a difference: the checks still run under Wine, their failures are
// expected and counted, and a check that starts passing fails the test.
#pragma once

#include <cstdio>
#include <optional>
#include <source_location>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "platform/wine.h"

#define WINE_ENTER_ON_MOUSE_FOCUSED_BUTTON                                                      \
    "Wine 8 sends IDOK for Enter on a push button that got the focus by the mouse; Windows "   \
    "presses the button"

// An edit field that is full (no automatic scrolling) refuses a typed
// character, and Wine 8 still sends EN_CHANGE (CBN_EDITCHANGE in a combo box)
// for it; Windows sends nothing. The pass it causes reads unchanged fields.
#define WINE_FULL_EDIT_NOTIFIES "Wine 8 reports a change for a key a full edit field refused"

// Wine 8's edit control fits a paste into a field without automatic scrolling
// by dropping one character at a time and measuring again: 10,000 characters
// keep it busy for minutes, though it ends with the right text. Windows cuts
// the paste at once. Not a check that fails: a test pastes less under Wine.
#define WINE_SLOW_LONG_PASTE                                                                      \
    "Wine 8 takes minutes to fit a 10,000-character paste into a field without auto-scroll"

// Wine 8's GetGuiResources reports 0 GDI and USER objects for every process.
#define WINE_NO_GUI_RESOURCE_COUNTS "Wine 8 reports 0 from GetGuiResources for every process"

// An arrow key at either end of a combo box's list selects nothing new, and
// Wine 8 still reports a selection change; Windows reports none.
#define WINE_LIST_END_NOTIFIES "Wine 8 reports a selection change for an arrow key at a list's end"

// The checks made while one of these lives are what Windows does; under Wine
// the named difference is expected to make at least one of them fail. Those
// failures are shown and counted, not reported. When all of them pass under
// Wine, the difference is gone and the test fails, so that the mark goes too.
// Passing applies = false makes the checks plain ones, for the cases of a
// table that the difference does not touch.
class WineDifference {
public:
    explicit WineDifference(const char *name, bool applies = true,
                            std::source_location where = std::source_location::current())
        : name_(name), where_(where)
    {
        if (applies && RunningOnWine())
            reporter_.emplace(testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD,
                              &failures_);
    }

    ~WineDifference()
    {
        if (!reporter_)
            return;
        reporter_.reset();
        int failed = 0;
        for (int i = 0; i < failures_.size(); ++i)
            failed += failures_.GetTestPartResult(i).failed();
        if (failed == 0) {
            ADD_FAILURE_AT(where_.file_name(), where_.line())
                << "Expected to fail under Wine, and passed: \"" << name_
                << "\" no longer holds; remove the mark.";
            return;
        }
        ++expected;
        std::printf("[ EXPECTED ] %d failure(s) under Wine: %s\n", failed, name_);
        for (int i = 0; i < failures_.size(); ++i) {
            const testing::TestPartResult &failure = failures_.GetTestPartResult(i);
            if (failure.failed())
                std::printf("%s:%d: %s\n", failure.file_name() ? failure.file_name() : "?",
                            failure.line_number(), failure.summary());
        }
        testing::Test::RecordProperty("wine_difference", name_);
    }

    WineDifference(const WineDifference &) = delete;
    WineDifference &operator=(const WineDifference &) = delete;

    // Scopes that failed as expected, in every test so far.
    static inline int expected = 0;

private:
    const char *name_;
    std::source_location where_;
    testing::TestPartResultArray failures_;
    std::optional<testing::ScopedFakeTestPartResultReporter> reporter_;
};
