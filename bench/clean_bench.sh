#!/usr/bin/env bash
# The file cleaner's search walk against find(1) on the same tree, the page
# with "List filename" off and on, moving to the trash against removing, and
# the driver's peak memory at two tree sizes.
#   bench/clean_bench.sh [RUNS]      (default 5 timed runs each, median shown)
# KORVEX_BUILD names the build folder (default build, the Release build of scripts/korvex.sh run).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
src=$(cd "$here/.." && pwd)
build=${KORVEX_BUILD:-$src/build}
runs=${1:-5}
cache=${TMPDIR:-/tmp}/korvex-clean-bench
driver=$build/bin/korvex-clean

case $runs in ''|*[!0-9]*|0) echo "usage: $0 [RUNS]" >&2; exit 2;; esac
command -v python3 >/dev/null || { echo "python3 is needed to build the tree" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "/usr/bin/time (package time) is needed for peak memory" >&2; exit 1; }

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target korvex-clean korvex-clean-page -j2 >/dev/null
page=$build/bin/korvex-clean-page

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

# median_ms CMD...: runs CMD once to warm the cache, then $runs times.
median_ms() {
  local times=() t0 t1
  "$@" >/dev/null
  for ((r = 0; r < runs; r++)); do
    t0=$(date +%s%N)
    "$@" >/dev/null
    t1=$(date +%s%N)
    times+=($(((t1 - t0) / 1000000)))
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "n/a" }'; }

engine_ms=$(median_ms "$driver" --quiet search '*.tmp' "$big")
find_ms=$(median_ms find "$big" -type f -ipath '*.tmp*' -printf '%s %p\n')
iname_ms=$(median_ms find "$big" -type f -iname '*.tmp' -printf '%s %p\n')

echo "tree: $big ($("$driver" --quiet search '*.tmp' "$big"))"
printf '%-58s %8s\n' "search walk, median of $runs runs" "ms"
printf '%-58s %8d\n' "korvex-clean --quiet search '*.tmp'" "$engine_ms"
printf '%-58s %8d\n' "find -type f -ipath '*.tmp*' -printf '%s %p\\n'" "$find_ms"
printf '%-58s %8d\n' "find -type f -iname '*.tmp' -printf '%s %p\\n' (names only)" "$iname_ms"
echo "engine / find -ipath: $(ratio "$engine_ms" "$find_ms")  (target at most 1.20)"

# The page times its own walk (from "Search" to the end shown), so Qt's
# start-up is left out. page_ms [--list]: "List filename" off, or on with the
# page shown.
page_ms() {
  local times=()
  QT_QPA_PLATFORM=offscreen "$page" "$@" '*.tmp' "$big" >/dev/null 2>&1
  for ((r = 0; r < runs; r++)); do
    times+=($(QT_QPA_PLATFORM=offscreen "$page" "$@" '*.tmp' "$big" 2>/dev/null | awk '{print $1}'))
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'
}
pg_ms=$(page_ms)
printf '%-58s %8d\n' "page, \"List filename\" off (korvex-clean-page)" "$pg_ms"
echo "page / engine: $(ratio "$pg_ms" "$engine_ms")  (target at most 1.50)"

list_ms=$(page_ms --list)
rows=$(QT_QPA_PLATFORM=offscreen "$page" --list '*.tmp' "$big" 2>/dev/null | sed -n 's/.*rows: \([0-9]*\).*/\1/p')
list_goal=$(awk -v p="$pg_ms" 'BEGIN { printf "%d", 1.5 * p + 1000 }')
printf '%-58s %8d\n' "page, \"List filename\" on, page shown (--list)" "$list_ms"
echo "listing: $rows rows in $list_ms ms, $(awk -v n="$rows" -v t="$list_ms" 'BEGIN { if (t > 0) printf "%d", n * 1000 / t; else print "n/a" }') rows per second  (goal at most $list_goal ms: 1.5 x list off + 1 s)"

# Moving to the trash against removing, on fresh copies of 2,000 matches. The
# trash is a temporary home's, never the real one.
trash_home=$(mktemp -d "${TMPDIR:-/tmp}/korvex-trash-bench.XXXXXX")
trap 'rm -rf "$trash_home"' EXIT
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
