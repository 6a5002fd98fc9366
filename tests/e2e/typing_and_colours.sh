#!/usr/bin/env bash
# The shipped program with real keystrokes and clicks: typing a frame count and
# a target size, picking a frame rate from the list, the bit rate's colour, and
# Close ending the process with exit code 0.
. "$(dirname "$0")/common.sh"

start_app
expect_text 1009 "2124.188"
poll 10 has_text_colour 1009 "0 0 192" || fail "bit rate not drawn in blue: $(colours_in 1009 | tr '\n' ' ')"

click_control 1113
xdotool key End
xdotool key BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace
xdotool type --delay 40 90000
expect_text 1113 "90000"
expect_text 1108 "1"
expect_text 1110 "0"
expect_text 1009 "3284.682"

click_control 1007
xdotool key End
for _ in $(seq 11); do xdotool key BackSpace; done
xdotool type --delay 40 700000
expect_text 1007 "700000"
expect_text 1009 "1396.089"

# Open the frame rate list with its button and take the entry after "25.000".
read -r x y w h < <(probe rect 1104)
xdotool mousemove $((x + w - 6)) $((y + 10)) click 1
xdotool key Down Return
expect_text 1104 "29.970"
expect_text 1009 "1711.801"
poll 10 has_text_colour 1009 "0 0 192" || fail "bit rate not blue: $(colours_in 1009 | tr '\n' ' ')"

click_control 1007
xdotool key End
for _ in $(seq 6); do xdotool key BackSpace; done
xdotool type --delay 40 1
expect_text 1009 "-198"
poll 10 has_text_colour 1009 "240 0 0" || fail "bit rate not drawn in red: $(colours_in 1009 | tr '\n' ' ')"

close_and_expect_exit_zero
echo "PASS"
