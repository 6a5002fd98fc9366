#!/usr/bin/env bash
# own_session.sh <prefix dir> <command...>: runs the command in a Wine session
# of its own: a fresh prefix with Wine's virtual desktop, its own server and
# its own X display. A test run so shares no focus, clipboard, display or
# server with the tests that run beside it, and no other test's restart of
# the shared server ends it. Exits with the command's status.
set -euo pipefail
. "$(dirname "$0")/../../scripts/lib.sh"

trap stop_wine_and_xvfb EXIT
# Wine's own processes started here must not hold the test's output, or
# ctest would wait for them: the set-up writes to a log of its own.
log=$1.log
if ! { start_xvfb && new_wine_prefix "$1" desktop; } </dev/null >"$log" 2>&1; then
    echo "own_session.sh: no Wine session for $1:" >&2
    cat "$log" >&2
    exit 1
fi
shift
"$@"
