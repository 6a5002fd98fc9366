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
edit_at 1113 Home shift+End ctrl+c
click_control 1208
poll 10 eval '[ "$(probe enabled 1210)" = 1 ]' || fail "size not enabled"
read -r x y < <(center 1210)
xdotool mousemove "$x" "$y" click 2
poll 20 probe window "Select audio file" || fail "no open-file dialog"
xdotool key Escape
poll 20 eval '! probe window "Select audio file"' || fail "open-file dialog still open"
expect_text 1210 "126562.500"

# Audio A by a huge size over one frame, then by rate: the rate combo box
# holds a text wider than it.
edit_at 1210 Home
xdotool type --delay 40 9999
expect_text 1210 "9999126562.500"
edit_at 1113 End BackSpace BackSpace BackSpace BackSpace BackSpace
expect_text 1113 "1"
rate_is_wide() { [ "$(probe text 1209 | wc -c)" -gt 16 ]; }
poll 20 rate_is_wide || fail "rate shows '$(probe text 1209)'"
rate=$(probe text 1209)
click_control 1207
poll 10 eval '[ "$(probe enabled 1209)" = 1 ]' || fail "rate not enabled"
edit_at 1209 Home
xdotool type --delay 40 7
xdotool key Delete
expect_text 1209 "${rate:1}"
xdotool key End BackSpace
expect_text 1209 "${rate:1:${#rate}-2}"

edit_at 1113 End BackSpace
xdotool type --delay 40 135000999999
expect_text 1113 "135000999999"
click_control 1105 # Duration: hours now holds a text wider than its field
expect_text 1108 "1500011"

edit_at 1108 Home
xdotool type --delay 40 1
xdotool type --delay 40 2
xdotool key Delete
expect_text 1108 "500011" # the keys typed before changed nothing
xdotool key End BackSpace
expect_text 1108 "50001"

close_and_expect_exit_zero
echo "PASS"
