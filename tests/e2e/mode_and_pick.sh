#!/usr/bin/env bash
# The shipped program with real input: a double-click on the caption Wine draws
# switches to DivX and back, and a middle click on an audio size field opens the
# open-file dialog, where typing a path and Enter fills in the file's size.
. "$(dirname "$0")/common.sh"

start_app
expect_text "$IDC_BITRATE" "2124.188"

read -r x y < <(probe caption)
xdotool mousemove "$x" "$y" click --repeat 2 --delay 80 1
poll 20 eval '[ "$(probe title)" = "D I V X  Ondrel" ]' || fail "caption is '$(probe title)'"
expect_text "$IDC_BITRATE" "2119.388"
xdotool mousemove "$x" "$y" click --repeat 2 --delay 80 1
poll 20 eval '[ "$(probe title)" = "X V I D  Ondrel" ]' || fail "caption is '$(probe title)'"
expect_text "$IDC_BITRATE" "2124.188"

# A 1 MiB file, chosen through the real open-file dialog.
dir=$(mktemp -d)
audio="$dir/track.wav"
head -c 1048576 /dev/zero >"$audio"

click_control "$IDC_A_BY_SIZE" # group A: by size
poll 10 eval '[ "$(probe enabled "$IDC_A_SIZE")" = 1 ]' || fail "size field not enabled"
read -r x y < <(center "$IDC_A_SIZE")
xdotool mousemove "$x" "$y" click 2
poll 20 probe window "Select audio file" || fail "no open-file dialog"
xdotool type --delay 20 "Z:${audio//\//\\}"
xdotool key Return
poll 20 eval '! probe window "Select audio file"' || fail "open-file dialog still open"
expect_text "$IDC_A_SIZE" "1024.000"
expect_text "$IDC_A_RATE" "1.553"
expect_text "$IDC_BITRATE" "2314.634"
rm -rf "$dir"

close_and_expect_exit_zero
echo "PASS"
