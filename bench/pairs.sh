# SPDX-FileCopyrightText: 2024-2026 The Korvex developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the benchmark scripts: Korvex and its peer take turns, run by
# run, so a swing in the machine's load lands on both sides of a pair, and
# each figure is the median of the pairs' ratios. CPU seconds (user +
# system of the command and its children) are given beside wall time: on a
# busy machine they move far less.
#
#   interleave RUNS A B   A and B name shell functions (or commands) that
#                         take no arguments; each runs once to warm up, then
#                         they take turns RUNS times (A first in odd turns,
#                         B first in even ones). Sets, in seconds:
#                         A_WALL B_WALL A_CPU B_CPU (medians), and
#                         WALL_RATIO CPU_RATIO (medians of B / A per turn).
#   time_run CMD...       one run: prints "wall_seconds cpu_seconds".
#   median                the median of the numbers on standard input.
# Needs bash 5 (EPOCHREALTIME: reading the clock starts no process).

export LC_ALL=C # a decimal point in EPOCHREALTIME and awk's numbers
PAIRS_TMP=$(mktemp -d)
trap 'rm -rf "$PAIRS_TMP"' EXIT

# The CPU seconds the shell's finished children have used so far, from the
# second line of the builtin times (written to a file: a command substitution
# would be a new process whose own children start at zero).
pairs_cpu() {
    awk 'NR == 2 {
        split($1, u, /[ms]/); split($2, s, /[ms]/)
        printf "%.3f", u[1] * 60 + u[2] + s[1] * 60 + s[2]
    }' "$1"
}

time_run() {
    local w0 w1 status=0
    times >"$PAIRS_TMP/cpu0"
    w0=$EPOCHREALTIME
    "$@" >/dev/null 2>&1 || status=$?
    w1=$EPOCHREALTIME
    times >"$PAIRS_TMP/cpu1"
    [[ $status -eq 0 ]] || return "$status"
    awk -v w0="$w0" -v w1="$w1" -v c0="$(pairs_cpu "$PAIRS_TMP/cpu0")" -v c1="$(pairs_cpu "$PAIRS_TMP/cpu1")" \
        'BEGIN { printf "%.4f %.3f\n", w1 - w0, c1 - c0 }'
}

median() {
    sort -g | awk '{ v[NR] = $1 }
        END {
            if (NR == 0) print "n/a"
            else if (NR % 2) print v[(NR + 1) / 2]
            else printf "%.4f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2
        }'
}

interleave() {
    local runs=$1 a=$2 b=$3 r ta tb
    : >"$PAIRS_TMP/pairs"
    time_run "$a" >/dev/null || return 1
    time_run "$b" >/dev/null || return 1
    for ((r = 1; r <= runs; r++)); do
        if ((r % 2)); then
            ta=$(time_run "$a") || return 1
            tb=$(time_run "$b") || return 1
        else
            tb=$(time_run "$b") || return 1
            ta=$(time_run "$a") || return 1
        fi
        echo "$ta $tb" >>"$PAIRS_TMP/pairs"
    done
    # A CPU time under the clock's tick counts as one tick, so a ratio stays finite.
    A_WALL=$(awk '{ print $1 }' "$PAIRS_TMP/pairs" | median)
    A_CPU=$(awk '{ print $2 }' "$PAIRS_TMP/pairs" | median)
    B_WALL=$(awk '{ print $3 }' "$PAIRS_TMP/pairs" | median)
    B_CPU=$(awk '{ print $4 }' "$PAIRS_TMP/pairs" | median)
    WALL_RATIO=$(awk '{ printf "%.4f\n", $3 / $1 }' "$PAIRS_TMP/pairs" | median)
    CPU_RATIO=$(awk '{ a = $2 < 0.01 ? 0.01 : $2; b = $4 < 0.01 ? 0.01 : $4; printf "%.4f\n", b / a }' \
        "$PAIRS_TMP/pairs" | median)
}
