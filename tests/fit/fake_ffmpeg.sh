#!/bin/sh
# ffmpeg for the tests of what ondrel-fit does when ffmpeg misbehaves: the
# real one ($REAL_FFMPEG), changed by the environment:
#   FIT_LOG          each run's arguments are appended to this file
#   FIT_VERSION      "ffmpeg -version" answers this version
#   FIT_HANG_AT      at this step (version, audio, pass1, pass2) the run hangs,
#                    its pids in $FIT_HANG_PIDS, and those of every run that
#                    hung, a line each, in $FIT_HANG_PIDS.all; FIT_IGNORE_TERM=1
#                    ignores SIGTERM
#   FIT_CRASH_AT     at this step ffmpeg ends by SIGSEGV
#   FIT_REFUSE_LOWER a pass 2 at a lower rate than pass 1's is refused as
#                    x264 refuses a rate too low
#   FIT_FILE_BYTES   each pass's file is cut or padded to this size (encoded at
#                    half the rate asked, so that padding keeps it whole)
#   FIT_SAY          said on standard error after each pass, which exits 0
[ -n "$FIT_LOG" ] && echo "$*" >>"$FIT_LOG"
step=
rate=
previous=
for argument; do
    case $previous$argument in
    -version) step=version ;;
    -b:a*) step=audio ;;
    -pass1) step=pass1 ;;
    -pass2) step=pass2 ;;
    esac
    case $argument in pass=1:*) step=pass1 ;; pass=2:*) step=pass2 ;; esac
    [ "$previous" = -b:v ] && rate=${argument%k}
    previous=$argument
    last=$argument
done
if [ "$step" = "$FIT_HANG_AT" ]; then
    [ "$FIT_IGNORE_TERM" = 1 ] && trap '' TERM
    sleep 1000 &
    echo "$$ $!" >>"$FIT_HANG_PIDS.all"
    echo "$$ $!" >"$FIT_HANG_PIDS.$$"
    mv "$FIT_HANG_PIDS.$$" "$FIT_HANG_PIDS"
    wait
fi
[ "$step" = "$FIT_CRASH_AT" ] && kill -SEGV $$
if [ "$step" = version ] && [ -n "$FIT_VERSION" ]; then
    echo "ffmpeg version $FIT_VERSION Copyright (c) 2000-2022 the FFmpeg developers"
    exit 0
fi
[ "$step" = pass1 ] && [ -n "$FIT_REFUSE_LOWER" ] && echo "$rate" >"$FIT_LOG.rate"
if [ "$step" = pass2 ] && [ -n "$FIT_REFUSE_LOWER" ]; then
    if [ "$rate" -lt "$(cat "$FIT_LOG.rate")" ]; then
        echo "[libx264 @ 0x55d0] requested bitrate is too low. estimated minimum is 5 kbps" >&2
        exit 1
    fi
fi
if [ "$step" = pass2 ] && [ -n "$FIT_FILE_BYTES" ]; then
    previous=
    for argument; do
        shift
        [ "$previous" = -b:v ] && argument=$((rate / 2))k
        set -- "$@" "$argument"
        previous=$argument
    done
fi
"$REAL_FFMPEG" "$@" || exit
case $last in
*.part)
    [ -n "$FIT_FILE_BYTES" ] && truncate -s "$FIT_FILE_BYTES" "$last"
    [ -n "$FIT_SAY" ] && echo "$FIT_SAY" >&2
    ;;
esac
exit 0
