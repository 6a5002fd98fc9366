#!/usr/bin/env bash
# The shipped program with real keystrokes and clicks: typing a frame count and
# a target size, picking a frame rate from the list, the bit rate's colour, and
# Close ending the process with exit code 0.
. "$(dirname "$0")/common.sh"

start_app
expect_text "$IDC_BITRATE" "2124.188"
poll 10 has_text_colour "$IDC_BITRATE" "0 0 192" || fail "bit rate not drawn in blue: $(colours_in "$IDC_BITRATE" | tr '\n' ' ')"

click_control "$IDC_FRAMES"
xdotool key End
xdotool key BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace
xdotool type --delay 40 90000
expect_text "$IDC_FRAMES" "90000"
expect_text "$IDC_HOURS" "1"
expect_text "$IDC_MINUTES" "0"
expect_text "$IDC_BITRATE" "3284.682"

click_control "$IDC_SIZE_KB"
xdotool key End
for _ in $(seq 11); do xdotool key BackSpace; done
xdotool type --delay 40 700000
expect_text "$IDC_SIZE_KB" "700000"
expect_text "$IDC_BITRATE" "1396.089"

# Open the frame rate list with its button and take the entry after "25.000".
read -r x y w h < <(probe rect "$IDC_FPS")
xdotool mousemove $((x + w - 6)) $((y + 10)) click 1
xdotool key Down Return
expect_text "$IDC_FPS" "29.970"
expect_text "$IDC_BITRATE" "1711.801"
poll 10 has_text_colour "$IDC_BITRATE" "0 0 192" || fail "bit rate not blue: $(colours_in "$IDC_BITRATE" | tr '\n' ' ')"

click_control "$IDC_SIZE_KB"
xdotool key End
for _ in $(seq 6); do xdotool key BackSpace; done
xdotool type --delay 40 1
expect_text "$IDC_BITRATE" "-198"
poll 10 has_text_colour "$IDC_BITRATE" "240 0 0" || fail "bit rate not drawn in red: $(colours_in "$IDC_BITRATE" | tr '\n' ' ')"

close_and_expect_exit_zero
echo "PASS"
