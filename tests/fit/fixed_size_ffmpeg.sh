#!/bin/sh
# ffmpeg for the tests of what ondrel-fit does when the encoder cannot land:
# the real one ($REAL_FFMPEG), but each pass's file cut or padded to
# $FIT_FILE_BYTES bytes whatever its rate, and with $FIT_VERSION set,
# "ffmpeg -version" answers that version.
if [ "$1" = -version ] && [ -n "$FIT_VERSION" ]; then
    echo "ffmpeg version $FIT_VERSION Copyright (c) 2000-2022 the FFmpeg developers"
    exit 0
fi
"$REAL_FFMPEG" "$@" || exit
for last; do :; done
case $last in
*.part) truncate -s "$FIT_FILE_BYTES" "$last" ;;
esac
