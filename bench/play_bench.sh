#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2024-2026 The Korvex developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The media control beside gst-play-1.0 on the same files, the two programs
# interleaved run by run (the one that goes first alternates), so a swing of
# the machine's load lands on both sides alike. Each figure is the median of
# the pair ratios (korvex / gst-play), with each side's median wall time and
# CPU seconds (user + system) beside it. Every section runs on the machine as
# it is ("quiet") and beside a busy loop on each core ("busy").
#
#  - first sound after start-up, MP3 and WAV (goal: ratio <= 1.2): a fresh
#    process each run. korvex-play --startup does what Korvex does when a
#    sound is asked for right after it starts (engine set-up on its thread,
#    the open at once); gst-play-1.0 plays the file. Both are timed by the
#    same reading of GStreamer's own log: from gst_init to the audio sink
#    holding its first buffer with the pipeline PLAYING;
#  - the first open against a later one in the same process, as the page
#    meets them (engine set up once the window is up, the user's open a
#    second later; korvex-play --page-order), MP3, WAV and MIDI;
#  - CPU while playing an MP3 for PLAY_SECONDS (goal: ratio <= 1.2);
#  - resident memory of one control after 5 and after OPENS opens.
# Both play into the sound server when one answers, otherwise both into a
# silent sink that keeps real time.
#
#   bench/play_bench.sh [BUILD_DIR]   (default: build, a Release build, made when missing)
# Environment: RUNS (9), CPU_RUNS (3), PLAY_SECONDS (30), OPENS (100),
#              LOADS ("quiet busy")
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
driver=$build/bin/korvex-play
runs=${RUNS:-9}
cpu_runs=${CPU_RUNS:-3}
play_seconds=${PLAY_SECONDS:-30}
opens=${OPENS:-100}
loads=${LOADS:-quiet busy}

die() { echo "play_bench: $*" >&2; exit 1; }
if [[ ! -x $driver || ! -e $build/bin/libkorvex_gst.so ]]; then
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKORVEX_TESTS=OFF >/dev/null
    cmake --build "$build" --target korvex-play korvex_gst -j"$(nproc)" >/dev/null
fi
[[ -x $driver ]] || die "no driver at $driver"
command -v gst-play-1.0 >/dev/null || die "gst-play-1.0 is needed (gstreamer1.0-plugins-base-apps)"
command -v gst-launch-1.0 >/dev/null || die "gst-launch-1.0 is needed (gstreamer1.0-tools)"
command -v lame >/dev/null || die "lame is needed"
[[ -x /usr/bin/time ]] || die "/usr/bin/time is needed (package time)"

work=$(mktemp -d)
busy_pids=()
stop_busy() {
    for pid in "${busy_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${busy_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    busy_pids=()
}
trap 'stop_busy; rm -rf "$work"' EXIT

gst_sink=()
if command -v pactl >/dev/null && pactl info >/dev/null 2>&1; then
    echo "sink: the sound server"
else
    echo "sink: no sound server answers; both play into fakesink sync=true"
    export KORVEX_AUDIO_SINK=fake
    gst_sink=(--audiosink "fakesink sync=true")
fi

# A stereo 44.1 kHz tone, 0.1 s a buffer.
tone() { # seconds out.wav
    gst-launch-1.0 -q audiotestsrc freq=440 volume=0.3 samplesperbuffer=4410 num-buffers=$(($1 * 10)) \
        ! audio/x-raw,rate=44100,channels=2,format=S16LE ! wavenc ! filesink location="$2"
}
tone $((play_seconds + 1)) "$work/long.wav"
lame --quiet -b 192 "$work/long.wav" "$work/long.mp3"
tone 1 "$work/short.wav"
lame --quiet -b 192 "$work/short.wav" "$work/short.mp3"
# A format-0 MIDI file: one middle C of a second (192 ticks at 120 bpm).
printf 'MThd\x00\x00\x00\x06\x00\x00\x00\x01\x00\x60MTrk\x00\x00\x00\x10\x00\xc0\x00\x00\x90\x3c\x64\x81\x40\x80\x3c\x40\x00\xff\x2f\x00' \
    >"$work/note.mid"

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print "n/a"; else if (NR % 2) print v[(NR + 1) / 2]; else printf "%.4f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Runs a command under /usr/bin/time; its output goes to $work/out, and
# "wall cpu" (seconds) is printed.
timed() {
    /usr/bin/time -f "%e %U %S" -o "$work/time" "$@" >"$work/out" 2>&1 || die "failed: $* ($(tail -2 "$work/out"))"
    awk '{ printf "%.3f %.3f\n", $1, $2 + $3 }' "$work/time"
}

# From GStreamer's log in $work/out: ms from gst_init to the later of the
# sink's preroll buffer and the pipeline going to PLAYING.
first_sound_ms() {
    awk 'function ms(t,  a) { split(t, a, ":"); return (a[1] * 3600 + a[2] * 60 + a[3]) * 1000 }
         /gst_base_sink_do_preroll/ && /preroll buffer/ && !buf { buf = ms($1) }
         /PAUSED to PLAYING/ && !play { play = ms($1) }
         END { if (buf && play) printf "%.1f\n", (buf > play ? buf : play); else print "n/a" }' "$work/out"
}

# run_pairs N KORVEX_CMD... -- GST_CMD...: N interleaved pairs; each leaves
# "k_ms k_wall k_cpu g_ms g_wall g_cpu" in $work/pairs (ms from the log when
# LOG=1, else n/a).
run_pairs() {
    local n=$1; shift
    local k=() g=() seen=0
    for a in "$@"; do
        if [[ $a == -- ]]; then seen=1; elif ((seen)); then g+=("$a"); else k+=("$a"); fi
    done
    : >"$work/pairs"
    local kr gr km gm
    for i in $(seq "$n"); do
        if ((i % 2)); then
            kr=$(one "${k[@]}"); km=$(first_sound_ms)
            gr=$(one "${g[@]}"); gm=$(first_sound_ms)
        else
            gr=$(one "${g[@]}"); gm=$(first_sound_ms)
            kr=$(one "${k[@]}"); km=$(first_sound_ms)
        fi
        echo "$km $kr $gm $gr" >>"$work/pairs"
    done
}
# One run; GStreamer's log only where the first sound is read from it (the
# log costs CPU of its own).
one() {
    if ((LOG)); then GST_DEBUG_NO_COLOR=1 GST_DEBUG=basesink:5 timed "$@"; else timed "$@"; fi
}

# One line from $work/pairs: the ratio of column (1 = log ms, 3 = CPU s).
report() { # column label unit
    local col=$1 label=$2 unit=$3
    local kcol=$col gcol=$((col + 3))
    local ratio km kw kc gm gw gc
    ratio=$(awk -v a="$kcol" -v b="$gcol" '$a != "n/a" && $b != "n/a" && $b > 0 { print $a / $b }' "$work/pairs" | median)
    km=$(awk -v a="$kcol" '{ print $a }' "$work/pairs" | median)
    gm=$(awk -v a="$gcol" '{ print $a }' "$work/pairs" | median)
    kw=$(awk '{ print $2 }' "$work/pairs" | median)
    kc=$(awk '{ print $3 }' "$work/pairs" | median)
    gw=$(awk '{ print $5 }' "$work/pairs" | median)
    gc=$(awk '{ print $6 }' "$work/pairs" | median)
    printf "  %-22s korvex %8s %-3s gst-play %8s %-3s ratio %5.2f   (wall/CPU s: korvex %s/%s, gst-play %s/%s)\n" \
        "$label" "$km" "$unit" "$gm" "$unit" "$ratio" "$kw" "$kc" "$gw" "$gc"
}

page_open() { # file: first and second open in one process, ms
    for _ in $(seq "$runs"); do
        "$driver" --page-order "$1" 2>/dev/null | awk '$1 ~ /_open_ms$/ { printf "%s ", $2 } END { print "" }'
    done >"$work/opens"
    printf "  %-9s first %6s ms   second %6s ms   (median of %d, clip ready and playing asked for)\n" "${1##*/}" \
        "$(awk '{ print $1 }' "$work/opens" | median)" "$(awk '{ print $2 }' "$work/opens" | median)" "$runs"
}

for load in $loads; do
    if [[ $load == busy ]]; then
        for _ in $(seq "$(nproc)"); do
            sh -c 'while :; do :; done' &
            busy_pids+=($!)
        done
    fi
    echo "== $load (load average $(cut -d' ' -f1 /proc/loadavg), ${#busy_pids[@]} busy loops)"

    echo "First sound after start-up, ms from gst_init (median of $runs interleaved pairs; goal: ratio <= 1.2):"
    for f in mp3 wav; do
        LOG=1 run_pairs "$runs" "$driver" --startup "$work/short.$f" -- gst-play-1.0 --no-interactive -q "${gst_sink[@]}" "$work/short.$f"
        report 1 "short.$f" ms
    done

    echo "The first open after start-up and a later one, in the page's order of events:"
    page_open "$work/short.mp3"
    page_open "$work/short.wav"
    page_open "$work/note.mid"

    echo "CPU while playing a ${play_seconds} s MP3 (192 kb/s), CPU seconds (median of $cpu_runs pairs; goal: ratio <= 1.2):"
    LOG=0 run_pairs "$cpu_runs" "$driver" "$work/long.mp3" -- gst-play-1.0 --no-interactive -q "${gst_sink[@]}" "$work/long.mp3"
    report 3 "long.mp3" s

    stop_busy
done


echo "Resident memory of one control, kB, after 5 and after $opens opens of the same file:"
for f in short.mp3 note.mid; do
    out=$("$driver" --opens "$opens" "$work/$f" 2>"$work/err") || { echo "  $f: cannot play ($(tail -1 "$work/err"))"; continue; }
    awk -v f="$f" -v n="$opens" '$1 == "rss_kb" { v[$2] = $3 }
        END { printf "  %-9s after 5 %8d   after %d %8d   grew %6.1f MB   (goal: a few MB)\n", f, v[5], n, v[n], (v[n] - v[5]) / 1024 }' <<<"$out"
done
