#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2024-2026 The Korvex developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The file cleaner's search walk against find(1) on the same tree, the page
# with "List filename" off and on, moving to the trash against removing, and
# the driver's peak memory at two tree sizes. The engine and its peer take
# turns, run by run (bench/pairs.sh): each figure is the median of the
# turns, each ratio the median of the turns' ratios, CPU seconds (user +
# system) beside wall time.
#   bench/clean_bench.sh [RUNS]      (default 5 turns each)
# KORVEX_BUILD names the build folder (default build, the Release build of
# scripts/korvex.sh run). Nothing is built here: build korvex-clean and
# korvex-clean-page first (scripts/korvex.sh run builds them).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
src=$(cd "$here/.." && pwd)
# shellcheck source=bench/pairs.sh
source "$here/pairs.sh"
build=${KORVEX_BUILD:-$src/build}
runs=${1:-5}
cache=${TMPDIR:-/tmp}/korvex-clean-bench
driver=$build/bin/korvex-clean

case $runs in ''|*[!0-9]*|0) echo "usage: $0 [RUNS]" >&2; exit 2;; esac
command -v python3 >/dev/null || { echo "python3 is needed to build the tree" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "/usr/bin/time (package time) is needed for peak memory" >&2; exit 1; }

page=$build/bin/korvex-clean-page
for d in "$driver" "$page"; do
  [ -x "$d" ] || { echo "no $d: build the targets korvex-clean and korvex-clean-page in $build first" >&2; exit 1; }
done

# make_tree DIR FILES FOLDERS: FOLDERS folders (a tenth of them at the top,
# the rest spread below), FILES/FOLDERS files in each, a tenth of the files
# *.tmp, plus folders named x.tmp whose files match by their path.
make_tree() {
  local dir=$1 files=$2 folders=$3
  [ -f "$dir.complete" ] && return 0
  rm -rf "$dir"
  echo "building a tree of $files files in $folders folders in $dir ..." >&2
  python3 - "$dir" "$files" "$folders" <<'PY'
import os, sys
root, files, folders = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
top = max(1, folders // 100)
per_file = files // folders
exts = [".tmp", ".txt", ".log", ".bak", ".o", ".jpg", ".png", ".c", ".h", ".md"]
made = 0
os.makedirs(root)
dirs = []
for t in range(top):
    d = os.path.join(root, "top%03d" % t)
    os.mkdir(d)
    dirs.append(d)
i = 0
while len(dirs) < folders:
    parent = dirs[i % top]
    name = ("Cache%04d.tmp" if i % 97 == 0 else "folder%05d") % i
    d = os.path.join(parent, name)
    os.mkdir(d)
    dirs.append(d)
    i += 1
n = 0
for d in dirs:
    for k in range(per_file):
        ext = exts[n % len(exts)]
        fd = os.open(os.path.join(d, "file%06d%s" % (n, ext)), os.O_CREAT | os.O_WRONLY, 0o644)
        os.ftruncate(fd, (n * 37) % 5000)
        os.close(fd)
        n += 1
PY
  touch "$dir.complete"
}

big=$cache/tree-200000
small=$cache/tree-20000
make_tree "$big" 200000 20000
make_tree "$small" 20000 2000
sync

ms() { awk -v s="$1" 'BEGIN { printf "%d", s * 1000 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "n/a" }'; }

# The two sides of each pair.
engine() { "$driver" --quiet search '*.tmp' "$big"; }
find_ipath() { find "$big" -type f -ipath '*.tmp*' -printf '%s %p\n'; }
find_iname() { find "$big" -type f -iname '*.tmp' -printf '%s %p\n'; }

echo "tree: $big ($("$driver" --quiet search '*.tmp' "$big"))"
printf '%-58s %8s %8s\n' "search walk, median of $runs turns" "ms" "CPU s"
interleave "$runs" engine find_ipath
printf '%-58s %8d %8.2f\n' "korvex-clean --quiet search '*.tmp'" "$(ms "$A_WALL")" "$A_CPU"
printf '%-58s %8d %8.2f\n' "find -type f -ipath '*.tmp*' -printf '%s %p\\n'" "$(ms "$B_WALL")" "$B_CPU"
echo "engine / find -ipath: wall $(ratio 1 "$WALL_RATIO"), CPU $(ratio 1 "$CPU_RATIO")  (target at most 1.20)"
interleave "$runs" engine find_iname
printf '%-58s %8d %8.2f\n' "find -type f -iname '*.tmp' -printf '%s %p\\n' (names only)" "$(ms "$B_WALL")" "$B_CPU"
echo "engine / find -iname: wall $(ratio 1 "$WALL_RATIO"), CPU $(ratio 1 "$CPU_RATIO")"

# The page times its own walk (from "Search" to the end shown), so Qt's
# start-up is left out of its wall time (its CPU seconds are the whole
# process's). It takes turns with the engine's walk. page_pairs [--list]:
# "List filename" off, or on with the page shown; prints the median of the
# page's ms, of the page's CPU seconds and of the turns' page / engine ratios.
page_pairs() {
  local r out w0 w1 pms pcpu t cpu0 cpu1
  : >"$PAIRS_TMP/page"
  QT_QPA_PLATFORM=offscreen "$page" "$@" '*.tmp' "$big" >/dev/null 2>&1
  for ((r = 0; r < runs; r++)); do
    t=$(time_run engine)
    times >"$PAIRS_TMP/p0"
    out=$(QT_QPA_PLATFORM=offscreen "$page" "$@" '*.tmp' "$big" 2>/dev/null)
    times >"$PAIRS_TMP/p1"
    cpu0=$(pairs_cpu "$PAIRS_TMP/p0") cpu1=$(pairs_cpu "$PAIRS_TMP/p1")
    pms=$(awk 'NR == 1 { print $1 }' <<<"$out")
    pcpu=$(awk -v a="$cpu0" -v b="$cpu1" 'BEGIN { printf "%.3f", b - a }')
    echo "$pms $pcpu ${t%% *}" >>"$PAIRS_TMP/page"
  done
  printf '%s %s %s\n' "$(awk '{ print $1 }' "$PAIRS_TMP/page" | median)" \
    "$(awk '{ print $2 }' "$PAIRS_TMP/page" | median)" \
    "$(awk '{ printf "%.4f\n", $1 / 1000 / $3 }' "$PAIRS_TMP/page" | median)"
}
read -r pg_ms pg_cpu pg_ratio < <(page_pairs)
printf '%-58s %8d %8.2f\n' "page, \"List filename\" off (korvex-clean-page)" "$pg_ms" "$pg_cpu"
echo "page / engine: $(printf '%.2f' "$pg_ratio")  (median of the turns; target at most 1.50)"

read -r list_ms list_cpu _ < <(page_pairs --list)
rows=$(QT_QPA_PLATFORM=offscreen "$page" --list '*.tmp' "$big" 2>/dev/null | sed -n 's/.*rows: \([0-9]*\).*/\1/p')
list_goal=$(awk -v p="$pg_ms" 'BEGIN { printf "%d", 1.5 * p + 1000 }')
printf '%-58s %8d %8.2f\n' "page, \"List filename\" on, page shown (--list)" "$list_ms" "$list_cpu"
echo "listing: $rows rows in $list_ms ms, $(awk -v n="$rows" -v t="$list_ms" 'BEGIN { if (t > 0) printf "%d", n * 1000 / t; else print "n/a" }') rows per second  (goal at most $list_goal ms: 1.5 x list off + 1 s)"

# Moving to the trash against removing, on fresh copies of 2,000 matches. The
# trash is a temporary home's, never the real one.
trash_home=$(mktemp -d "${TMPDIR:-/tmp}/korvex-trash-bench.XXXXXX")
trap 'rm -rf "$trash_home" "$PAIRS_TMP"' EXIT
make_matches() {
  rm -rf "$1"; mkdir -p "$1"
  (cd "$1" && for i in $(seq 1 20); do mkdir d$i; for k in $(seq 1 100); do : > d$i/f$k.tmp; done; done)
}
make_matches "$trash_home/rm"
t0=$(date +%s%N); "$driver" --quiet delete '*.tmp' "$trash_home/rm" >/dev/null; t1=$(date +%s%N)
rm_ms=$(((t1 - t0) / 1000000))
make_matches "$trash_home/tr"
mkdir -p "$trash_home/home" # a home without ~/.local/share, as on a first log-in
t0=$(date +%s%N)
trash_line=$(HOME="$trash_home/home" XDG_DATA_HOME="" "$driver" --quiet --trash delete '*.tmp' "$trash_home/tr")
t1=$(date +%s%N)
trash_ms=$(((t1 - t0) / 1000000))
printf '%-58s %8d\n' "korvex-clean delete, 2,000 matches (one run)" "$rm_ms"
printf '%-58s %8d\n' "korvex-clean --trash delete, 2,000 matches (one run)" "$trash_ms"
echo "trash: $trash_line"
case $trash_line in *"not deleted: 0"*) trash_failed=0 ;; *) echo "trash: some matches were not moved" >&2; trash_failed=1 ;; esac

peak_kb() { /usr/bin/time -f '%M' "$@" 2>&1 >/dev/null | tail -1; }
small_kb=$(peak_kb "$driver" --quiet search '*.tmp' "$small")
big_kb=$(peak_kb "$driver" --quiet search '*.tmp' "$big")
echo "peak memory of the driver: $small_kb KiB at 20,000 files, $big_kb KiB at 200,000 files (ratio $(ratio "$big_kb" "$small_kb"))"
exit "$trash_failed"
