#!/usr/bin/env bash
# The dialog at other display scales: the prefix's dpi is set, Wine restarted,
# and the semibold font checked against the dialog's own 8-point font at 144
# and 192 dpi. Leaves a screenshot at 144 dpi in the build tree, and the prefix
# at 96 dpi again.
. "$(dirname "$0")/common.sh"
. "$(dirname "$0")/../../scripts/lib.sh"

# Wine's own processes, started again here, must not hold the test's output,
# or ctest would wait for them.
set_dpi() {
    {
        wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f
        wineserver -k
        wineserver -w
        start_wine_server
    } </dev/null >/dev/null 2>&1
}

restore() {
    stop_app
    set_dpi 96
}
trap restore EXIT

for dpi in 144 192; do
    set_dpi "$dpi"
    out=$(wine "$DIALOG_TESTS_EXE" --gtest_filter='DialogStartup.SemiboldFontOnExactlyTheSevenControls' 2>&1 | tr -d '\r') ||
        fail "at $dpi dpi: $out"
    grep "dpi:" <<<"$out"
    grep -q "At $dpi dpi" <<<"$out" || fail "the test did not run at $dpi dpi: $out"

    if [ "$dpi" = 144 ]; then
        start_app
        trap restore EXIT # start_app set its own
        shot="$SCREENSHOT_DIR/screenshot-144dpi.png"
        read -r x y w h < <(probe rect)
        import -window root -crop "${w}x${h}+${x}+${y}" +repage "$shot"
        echo "Screenshot at 144 dpi: $shot (${w}x${h})"
        close_and_expect_exit_zero
    fi
done
echo "PASS"
