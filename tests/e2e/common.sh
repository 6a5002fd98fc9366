# Helpers for tests that drive the shipped program under Wine with real input.
# Needs DISPLAY and WINEPREFIX (scripts/test sets both), ONDREL_EXE and PROBE_EXE.
# shellcheck shell=bash
set -euo pipefail

APP_PID=

# The control identifiers as the program has them: $IDC_BITRATE and the rest.
while read -r _ name value; do
    printf -v "$name" %s "$value"
done < <(grep -E '^#define IDC_[A-Z_]+ [0-9]+$' "$(dirname "${BASH_SOURCE[0]}")/../../core/control_ids.h")

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

probe() {
    wine "$PROBE_EXE" "$@" 2>/dev/null | tr -d '\r'
}

# poll <seconds> <command...>: runs the command until it succeeds or time runs out.
poll() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        [ $SECONDS -lt $deadline ] || return 1
        sleep 0.1
    done
}

text_is() { [ "$(probe text "$1")" = "$2" ]; }

expect_text() {
    poll 20 text_is "$1" "$2" || fail "field $1 shows '$(probe text "$1")', expected '$2'"
}

start_app() {
    wine "$ONDREL_EXE" >/dev/null 2>&1 &
    APP_PID=$!
    trap stop_app EXIT
    poll 30 has_result || fail "the program showed no first result"
}

has_result() { [ -n "$(probe text "$IDC_BITRATE")" ]; }

# Ends the program by its id when a test fails before closing it.
stop_app() {
    if [ -n "$APP_PID" ] && kill -0 "$APP_PID" 2>/dev/null; then
        probe close || true
        poll 5 eval "! kill -0 $APP_PID 2>/dev/null" || kill "$APP_PID" 2>/dev/null || true
    fi
}

# Clicks Close and expects the program to end with exit code 0.
close_and_expect_exit_zero() {
    click_control "$IDC_CLOSE_BUTTON"
    poll 20 eval "! kill -0 $APP_PID 2>/dev/null" || fail "Close did not end the program"
    local status=0
    wait "$APP_PID" || status=$?
    APP_PID=
    [ "$status" = 0 ] || fail "exit code $status"
}

# center <id>: the screen point at the middle of a control.
center() {
    local x y w h
    read -r x y w h < <(probe rect "$1")
    echo "$((x + w / 2)) $((y + h / 2))"
}

click_control() {
    local x y
    read -r x y < <(center "$1")
    xdotool mousemove "$x" "$y" click 1
}

# The colours drawn inside a control: "count r g b" per line, most frequent first.
colours_in() {
    local x y w h shot
    read -r x y w h < <(probe rect "$1")
    shot=$(mktemp --suffix=.png)
    import -window root "$shot"
    convert "$shot" -crop "${w}x${h}+${x}+${y}" +repage -format %c histogram:info:- |
        sed -n 's/^ *\([0-9]*\): *(\([0-9]*\),\([0-9]*\),\([0-9]*\)).*/\1 \2 \3 \4/p' | sort -rn
    rm -f "$shot"
}

# has_text_colour <id> <r g b>: the control's text is drawn in exactly that
# colour on its background. Wine smooths the edges of glyphs here, so edge
# pixels may be any blend of the two colours, but nothing else may appear.
has_text_colour() {
    colours_in "$1" | awk -v want="$2" '
        BEGIN { split(want, t, " ") }
        NR == 1 { br = $2; bg = $3; bb = $4; next }
        {
            if ($2 == t[1] && $3 == t[2] && $4 == t[3]) { found = 1; next }
            # Edge pixel: one blend of background and text, to within rounding, in every channel.
            k = 1; big = 0
            for (i = 1; i <= 3; i++) {
                b[i] = (i == 1 ? br : i == 2 ? bg : bb); d[i] = t[i] - b[i]
                if (d[i] * d[i] > big) { big = d[i] * d[i]; k = i }
            }
            f = ($(k + 1) - b[k]) / d[k]
            if (f < 0 || f > 1) bad = 1
            for (i = 1; i <= 3; i++) { e = $(i + 1) - (b[i] + f * d[i]); if (e > 4 || e < -4) bad = 1 }
        }
        END { exit !(found && !bad) }'
}
