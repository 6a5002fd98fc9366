#!/usr/bin/env bash
# --source's reading time on a 4 GiB MP4 (its packets from the index) and a
# 4 GiB MKV (by reading them), beside ffprobe -show_packets on the same file
# and beside reading the file, each file read once before (a warm cache).
# The files are stream copies of a loop of one minute, made here and removed
# after. usage: source_speed.sh ONDREL_CLI WORK_DIR
set -euo pipefail
cli=$1 work=$2
mkdir -p "$work"
trap 'rm -f "$work"/speed.*' EXIT
ffmpeg=(ffmpeg -nostdin -v error -y)
# One minute as dense in packets as a film with several audio tracks (about
# 1.5 KB a packet): 640x360 noise at 24 fps and 2 Mbps, three AAC tracks at
# 48 kHz and an AC3.
"${ffmpeg[@]}" -f lavfi -i "testsrc2=s=640x360:r=24,noise=alls=40:allf=t" -f lavfi -i sine=f=440:r=48000 \
    -t 60 -map 0:v -map 1:a -map 1:a -map 1:a -map 1:a -c:v libx264 -preset ultrafast -b:v 2000k \
    -g 240 -c:a aac -c:a:3 ac3 "$work/speed.clip.mkv"
clip=$(stat -c %s "$work/speed.clip.mkv")
loops=$(((4 * 1024 * 1024 * 1024 + clip - 1) / clip))
for ext in mp4 mkv; do
    "${ffmpeg[@]}" -stream_loop $((loops - 1)) -i "$work/speed.clip.mkv" -map 0 -c copy "$work/speed.$ext"
done
rm -f "$work/speed.clip.mkv"

seconds() { # the wall-clock seconds of a command
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s.%N)
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.2f", b - a }'
}
for ext in mp4 mkv; do
    f="$work/speed.$ext"
    cat "$f" >/dev/null
    read_s=$(seconds cat "$f")
    source_s=$(seconds "$cli" --source "$f" --streams)
    probe_s=$(seconds ffprobe -v error -show_packets "$f")
    packets=$("$cli" --source "$f" --streams --json | python3 -c \
        'import json, sys; print(sum(s["packets"] for s in json.load(sys.stdin)["streams"]))')
    size=$(stat -c %s "$f")
    echo "   $ext $((size / 1048576)) MiB, $packets packets: --source ${source_s} s, ffprobe -show_packets" \
         "${probe_s} s (ratio $(awk -v a="$source_s" -v b="$probe_s" 'BEGIN { printf "%.3f", a / b }')), cat ${read_s} s"
done
