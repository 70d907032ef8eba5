#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2024-2026 The Korvex developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The alarm clock page with ten cities and fifteen alarms: CPU use over a
# phase shown and a phase hidden, and how late after each wall-clock
# second's start its tick runs, against the goals. Runs on a virtual display
# when xvfb-run is there, else offscreen.
#   bench/clock_bench.sh [BUILD_DIR] [SECONDS_PER_PHASE]   (default: build, 60)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$ROOT/build}
SECONDS_PER_PHASE=${2:-60}
BIN=$BUILD/bin/korvex-clock-bench
[ -x "$BIN" ] || { echo "no $BIN: build the target korvex-clock-bench first" >&2; exit 1; }

if [ -z "${KORVEX_BENCH_INNER:-}" ] && command -v xvfb-run >/dev/null; then
  exec env KORVEX_BENCH_INNER=1 xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$@"
fi
[ -n "${DISPLAY:-}" ] || export QT_QPA_PLATFORM=offscreen

echo "alarm clock page, 10 cities, 15 alarms, ${SECONDS_PER_PHASE} s per phase (${QT_QPA_PLATFORM:-xcb})"
out=$("$BIN" "$SECONDS_PER_PHASE")
echo "$out"
echo
echo "goals: CPU below 0.3 % of one core; tick median within 20 ms, none later than 200 ms"
echo "$out" | awk 'NR > 1 {
  ok = ($2 < 0.3 && $4 <= 20 && $6 == 0) ? "met" : "NOT MET"
  printf "%-8s %s\n", $1, ok
}'
