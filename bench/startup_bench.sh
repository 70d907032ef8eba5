#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2024-2026 The Korvex developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Start-up time to a shown window, CPU use while idle and hidden, and
# resident memory of Korvex, against the targets. The start-up is also told
# as a ratio to an empty Qt window of the same size, started in the same run
# (goal: at most 1.3, on a quiet machine), and to that window showing one
# label: the first text costs any Qt program fontconfig's set-up and Qt's
# font list, which the empty window never reads. Runs on a virtual display.
#   bench/startup_bench.sh [BUILD_DIR]   (default: build, a Release build)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$ROOT/build}
BIN=$BUILD/bin
[ -x "$BIN/korvex" ] || { echo "no $BIN/korvex: build first (scripts/korvex.sh run)" >&2; exit 1; }

if [ -z "${KORVEX_BENCH_INNER:-}" ]; then
  # -n: the first display number tried (KORVEX_BENCH_DISPLAY), -a: the next free one.
  exec env KORVEX_BENCH_INNER=1 xvfb-run -n "${KORVEX_BENCH_DISPLAY:-99}" -a -s "-screen 0 1280x800x24" "$0" "$@"
fi

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cc -O2 -o "$WORK/xwait" "$ROOT/bench/startup/xwait.c" -lX11
# shellcheck disable=SC2046
c++ -std=c++17 -O2 -fPIC -o "$WORK/minimal" "$ROOT/bench/startup/minimal_window.cpp" \
  $(pkg-config --cflags --libs Qt6Widgets)
# A private copy, so the benchmark's config/ does not touch the build's.
cp "$BIN/korvex" "$BIN"/*.so "$WORK/"
cp -r "$BIN/help" "$WORK/" 2>/dev/null || true
export XDG_RUNTIME_DIR=$WORK/run XDG_CONFIG_HOME=$WORK/cfg
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
trayer --edge bottom --align right --widthtype pixel --width 100 --height 24 >/dev/null 2>&1 &
TRAYER=$!
sleep 1

# Running and not a zombie (the program's parent, xwait, is gone).
alive() { local st; st=$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null) && [ "$st" != Z ]; }

# One run of a floor's window, as large as Korvex's; $1: the label's text,
# if any. Prints its milliseconds.
floor_run() {
  local out mpid
  out=$("$WORK/xwait" KorvexFloor "$WORK/minimal" KorvexFloor "${width:-656}" "${height:-412}" "$@")
  mpid=${out%% *}
  kill "$mpid"
  while alive "$mpid"; do sleep 0.05; done
  echo "${out##* }"
}

# Korvex, the empty window and the window with one label take turns, so
# all meet the same machine load; each ratio is the median of each turn's.
RUNS=${RUNS:-15}
runs=()
floor=()
label=()
for i in $(seq "$RUNS"); do
  out=$("$WORK/xwait" Korvex "$WORK/korvex")
  pid=${out%% *}; ms=${out##* }
  runs+=("$ms")
  if [ "$i" = 1 ]; then
    # The empty window takes the size Korvex's window was given.
    geom=$(xdotool search --name '^Korvex$' getwindowgeometry | awk '/Geometry/ {print $2}')
    width=${geom%x*}; height=${geom#*x}
  fi
  if [ "$i" -lt "$RUNS" ]; then
    kill "$pid"
    # The next start must not meet this one's lock.
    while alive "$pid"; do sleep 0.05; done
  fi
  floor+=("$(floor_run)")
  # The caption of Korvex's first page.
  label+=("$(floor_run "Alarm Clock")")
done
mid=$(( (RUNS + 1) / 2 ))
median_of() { printf '%s\n' "$@" | sort -n | sed -n "${mid}p"; }
# The median of each turn's ratio of Korvex's time to a floor's ($@: the floor's runs).
ratio_to() {
  local -a base=("$@")
  local i
  for i in "${!runs[@]}"; do awk -v a="${runs[$i]}" -v b="${base[$i]}" 'BEGIN { printf "%.3f\n", a / b }'; done \
    | sort -n | sed -n "${mid}p" | awk '{ printf "%.2f", $1 }'
}
median=$(median_of "${runs[@]}")
floor_median=$(median_of "${floor[@]}")
label_median=$(median_of "${label[@]}")
ratio=$(ratio_to "${floor[@]}")
label_ratio=$(ratio_to "${label[@]}")

# Hide it (the Back button of the top strip) and let it idle.
wid=$(xdotool search --name '^Korvex$' | head -1)
xdotool mousemove --window "$wid" 25 12 click 1
sleep 2
ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
hz=$(getconf CLK_TCK)
t0=$(ticks); s0=$(date +%s.%N)
sleep 30
t1=$(ticks); s1=$(date +%s.%N)
cpu=$(awk -v a="$t0" -v b="$t1" -v hz="$hz" -v s="$s0" -v e="$s1" 'BEGIN { printf "%.2f", (b - a) / hz / (e - s) * 100 }')
rss=$(awk '/^VmRSS/ {printf "%.1f", $2 / 1024}' "/proc/$pid/status")
hwm=$(awk '/^VmHWM/ {printf "%.1f", $2 / 1024}' "/proc/$pid/status")
visible=$( (xdotool search --onlyvisible --name '^Korvex$' || true) | wc -l)
kill "$pid"
while alive "$pid"; do sleep 0.05; done
kill "$TRAYER" 2>/dev/null || true

printf '%-34s %12s %12s\n' "measure" "Korvex" "target"
printf '%-34s %12s %12s\n' "start-up to shown window (ms)" "$median" "300"
printf '%-34s %12s\n' "  (each run, ms)" "${runs[*]}"
printf '%-34s %12s\n' "empty Qt window, same size (ms)" "$floor_median"
printf '%-34s %12s\n' "  (each run, ms)" "${floor[*]}"
printf '%-34s %12s\n' "window with one label (ms)" "$label_median"
printf '%-34s %12s\n' "  (each run, ms)" "${label[*]}"
printf '%-34s %12s %12s\n' "start-up / empty window" "$ratio" "1.3"
printf '%-34s %12s\n' "start-up / window with one label" "$label_ratio"
printf '%-34s %12s %12s\n' "CPU idle and hidden, 30 s (%)" "$cpu" "0.5"
printf '%-34s %12s %12s\n' "resident memory (MB)" "$rss" "80"
printf '%-34s %12s\n' "peak resident memory (MB)" "$hwm"
printf '%-34s %12s\n' "window still shown after Back" "$visible"
