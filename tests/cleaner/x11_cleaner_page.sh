#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2024-2026 The Korvex developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The delete page on a real X display with a real window manager (openbox):
# Enter typed into the match box from real key events starts a search, and a
# double click on a row whose folder name is not valid UTF-8 hands the file
# manager that exact folder (a stand-in xdg-open records what it is given).
# Usage: x11_cleaner_page.sh HOST   (HOST: the x11_page_host program)
# Exit code 77 (skipped) only when Xvfb or openbox is missing.
set -euo pipefail
HOST=$1
# shellcheck source-path=SCRIPTDIR source=../common/desktop_session.sh
. "$(dirname "${BASH_SOURCE[0]}")/../common/desktop_session.sh"
if ! in_session; then
  skip_without Xvfb xvfb-run openbox
  fail_without xdotool xprop xlogo timeout
  rerun_on_xvfb 100 33 800x600x24 "$0" "$@"
fi

WORK=$(mktemp -d)
PID="" WM=""
stop_at_exit PID WM
fail_report() { echo "--- page host said:"; cat "$WORK/out" 2>/dev/null || true; }
WAIT_TENTHS=100

said() { grep -q "$1" "$WORK/out"; }
field() { grep "^$1 " "$WORK/out" | tail -1 | cut -d' ' -f"$2"; }

mkdir "$WORK/config" "$WORK/tree"
odd=$(printf 'odd\377\376')
mkdir "$WORK/tree/$odd"
: > "$WORK/tree/$odd/x.tmp"
: > "$WORK/tree/y.tmp"
# The file manager: records the address it was asked to open.
record_xdg_open
private_session
export ASAN_OPTIONS=detect_leaks=0

start_openbox

"$HOST" "$WORK/config" "$WORK/tree" > "$WORK/out" 2>"$WORK/err" &
PID=$!
wait_for "the page did not come up" said '^match '
WID=$(field window 2)

# Types a match text into the box with real keys, then the key given.
search_with() {
  local text=$1 key=$2 expected=$3
  xdotool windowactivate --sync "$WID" 2>/dev/null || true
  xdotool mousemove --window "$WID" "$(field match 2)" "$(field match 3)" click 1
  sleep 0.2
  xdotool key ctrl+a BackSpace
  xdotool type --delay 30 "$text"
  xdotool key "$key"
  wait_for "$key in the match box did not search for \"$text\" (last status: $(field status 2-))" \
    said "^status $expected\$"
}
search_with '/x.tmp' Return '\[Search\] Foloder:1 AllFile:2 Find:1 Size:0M'

# Its one row lies in the folder whose name is not valid UTF-8.
wait_for "no result row appeared" said '^row '
xdotool mousemove --window "$WID" "$(field row 2)" "$(field row 3)" click --repeat 2 --delay 80 1
opened() { [ -s "$WORK/opened" ]; }
wait_for "a double click on the row opened nothing" opened
expected="file://$WORK/tree/odd%FF%FE"
[ "$(cat "$WORK/opened")" = "$expected" ] \
  || fail "the file manager was asked for \"$(cat "$WORK/opened")\", not \"$expected\""

search_with '*.tmp' KP_Enter '\[Search\] Foloder:1 AllFile:2 Find:2 Size:0M'
kill -0 "$PID" 2>/dev/null || fail "the page host ended"
echo "x11 cleaner page: all cases passed"
