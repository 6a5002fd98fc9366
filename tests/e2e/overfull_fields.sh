#!/usr/bin/env bash
# Fields whose text is wider than the field, with real input: a key typed at
# Home changes nothing, Delete and Backspace remove exactly one character, in
# an edit and in a combo box; a middle click on an audio size field pastes
# nothing. The program keeps running and ends with exit code 0.
. "$(dirname "$0")/common.sh"

# edit_at <id> <keys...>: clicks into the field and presses the keys.
edit_at() {
    local id=$1
    shift
    click_control "$id"
    xdotool key "$@"
}

start_app
# Something on the clipboard, then a middle click on an audio size field that
# has room for it, and Esc in the open-file dialog: nothing is pasted.
edit_at "$IDC_FRAMES" Home shift+End ctrl+c
click_control "$IDC_A_BY_SIZE"
poll 10 eval '[ "$(probe enabled "$IDC_A_SIZE")" = 1 ]' || fail "size not enabled"
read -r x y < <(center "$IDC_A_SIZE")
xdotool mousemove "$x" "$y" click 2
poll 20 probe window "Select audio file" || fail "no open-file dialog"
xdotool key Escape
poll 20 eval '! probe window "Select audio file"' || fail "open-file dialog still open"
expect_text "$IDC_A_SIZE" "126562.500"

# Audio A by a huge size over one frame, then by rate: the rate combo box
# holds a text wider than it.
edit_at "$IDC_A_SIZE" Home
xdotool type --delay 40 9999
expect_text "$IDC_A_SIZE" "9999126562.500"
edit_at "$IDC_FRAMES" End BackSpace BackSpace BackSpace BackSpace BackSpace
expect_text "$IDC_FRAMES" "1"
rate_is_wide() { [ "$(probe text "$IDC_A_RATE" | wc -c)" -gt 16 ]; }
poll 20 rate_is_wide || fail "rate shows '$(probe text "$IDC_A_RATE")'"
rate=$(probe text "$IDC_A_RATE")
click_control "$IDC_A_BY_RATE"
poll 10 eval '[ "$(probe enabled "$IDC_A_RATE")" = 1 ]' || fail "rate not enabled"
edit_at "$IDC_A_RATE" Home
xdotool type --delay 40 7
xdotool key Delete
expect_text "$IDC_A_RATE" "${rate:1}"
xdotool key End BackSpace
expect_text "$IDC_A_RATE" "${rate:1:${#rate}-2}"

edit_at "$IDC_FRAMES" End BackSpace
xdotool type --delay 40 135000999999
expect_text "$IDC_FRAMES" "135000999999"
click_control "$IDC_BY_DURATION" # Duration: hours now holds a text wider than its field
expect_text "$IDC_HOURS" "1500011"

edit_at "$IDC_HOURS" Home
xdotool type --delay 40 1
xdotool type --delay 40 2
xdotool key Delete
expect_text "$IDC_HOURS" "500011" # the keys typed before changed nothing
xdotool key End BackSpace
expect_text "$IDC_HOURS" "50001"

close_and_expect_exit_zero
echo "PASS"
