#!/usr/bin/env bash
# The delete page on a real X display with a real window manager (openbox):
# Enter typed into the match box from real key events starts a search, and a
# double click on a row whose folder name is not valid UTF-8 hands the file
# manager that exact folder (a stand-in xdg-open records what it is given).
# Usage: x11_cleaner_page.sh HOST   (HOST: the x11_page_host program)
# Exit code 77 (skipped) only when Xvfb or openbox is missing.
set -euo pipefail
HOST=$1
if [ -z "${KORVEX_X11_INNER:-}" ]; then
  for tool in Xvfb xvfb-run openbox; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing"; exit 77; }
  done
  for tool in xdotool xprop timeout; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing"; exit 1; }
  done
  # The whole session is bounded, whatever hangs inside it.
  exec timeout -k 5 100 env KORVEX_X11_INNER=1 \
    xvfb-run -a -n "${KORVEX_XVFB_SERVERNUM:-33}" -s "-screen 0 800x600x24" "$0" "$@"
fi

WORK=$(mktemp -d)
PID="" WM=""
cleanup() {
  for p in $PID $WM; do kill "$p" 2>/dev/null || true; done
  for p in $PID $WM; do wait "$p" 2>/dev/null || true; done
  rm -rf "$WORK"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  echo "--- page host said:"; cat "$WORK/out" 2>/dev/null || true
  exit 1
}

# Waits up to 10 s for a condition (a command), else fails with the message.
wait_for() {
  local what=$1; shift
  for _ in $(seq 100); do "$@" && return 0; sleep 0.1; done
  fail "$what"
}
said() { grep -q "$1" "$WORK/out"; }
field() { grep "^$1 " "$WORK/out" | tail -1 | cut -d' ' -f"$2"; }

mkdir "$WORK/config" "$WORK/fakebin" "$WORK/tree"
odd=$(printf 'odd\377\376')
mkdir "$WORK/tree/$odd"
: > "$WORK/tree/$odd/x.tmp"
: > "$WORK/tree/y.tmp"
# The file manager: records the address it was asked to open.
printf '#!/bin/sh\nprintf "%%s\\n" "$*" >> "%s/opened"\n' "$WORK" > "$WORK/fakebin/xdg-open"
chmod +x "$WORK/fakebin/xdg-open"
export PATH=$WORK/fakebin:$PATH
export XDG_RUNTIME_DIR=$WORK/run XDG_CONFIG_HOME=$WORK/cfg ASAN_OPTIONS=detect_leaks=0
export XDG_CURRENT_DESKTOP=X-Generic DESKTOP_SESSION=""
mkdir -m 700 "$XDG_RUNTIME_DIR"
: > "$WORK/opened"

wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
for attempt in 1 2; do
  openbox >"$WORK/openbox.log" 2>&1 &
  WM=$!
  for _ in $(seq 100); do
    wm_running && break
    kill -0 "$WM" 2>/dev/null || break
    sleep 0.1
  done
  wm_running && break
  echo "openbox attempt $attempt: $(tr '\n' ' ' < "$WORK/openbox.log")"
  kill "$WM" 2>/dev/null || true
done
wm_running || fail "openbox did not start"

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
