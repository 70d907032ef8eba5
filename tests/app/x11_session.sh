#!/usr/bin/env bash
# Korvex on a real X display: the global hot key, the tray icon, its menu and
# Exit. Usage: x11_session.sh BIN_DIR
set -euo pipefail
BIN=$1
if [ -z "${KORVEX_X11_INNER:-}" ]; then
  for tool in xvfb-run trayer xdotool; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing"; exit 0; }
  done
  exec env KORVEX_X11_INNER=1 xvfb-run -a -s "-screen 0 800x600x24" "$0" "$@"
fi

WORK=$(mktemp -d)
cleanup() { kill "${PID:-}" "${TRAYER:-}" 2>/dev/null || true; rm -rf "$WORK"; }
trap cleanup EXIT
cp "$BIN/korvex" "$BIN"/*.so "$WORK/"
mkdir "$WORK/config"
printf '<?xml version="1.0" ?><xmlRoot><SYSTEM><bHotKey>1</bHotKey></SYSTEM></xmlRoot>' > "$WORK/config/config.xml"
export XDG_RUNTIME_DIR=$WORK/run XDG_CONFIG_HOME=$WORK/cfg ASAN_OPTIONS=detect_leaks=0
mkdir -m 700 "$XDG_RUNTIME_DIR"

fail() { echo "FAIL: $*"; exit 1; }
visible() { (xdotool search --onlyvisible --name '^Korvex$' || true) | wc -l; }
# Waits up to 10 s for the window's visibility to become $1.
expect_visible() {
  for _ in $(seq 100); do [ "$(visible)" -ge "$1" ] && [ "$1" -gt 0 ] && return 0
    [ "$1" -eq 0 ] && [ "$(visible)" -eq 0 ] && return 0; sleep 0.1; done
  fail "$2"
}

trayer --edge bottom --align right --widthtype pixel --width 60 --height 24 >/dev/null 2>&1 &
TRAYER=$!
sleep 1
"$WORK/korvex" &
PID=$!
expect_visible 1 "the window did not appear"
sleep 1

xdotool key alt+F5
expect_visible 0 "Alt+F5 did not hide the window"
xdotool key alt+F5
expect_visible 1 "Alt+F5 did not show the window again"

wid=$(xdotool search --onlyvisible --name '^Korvex$' | head -1)
xdotool mousemove --window "$wid" 25 12 click 1   # Back
expect_visible 0 "Back did not hide the window to the tray"

# The tray icon sits at the right end of the tray bar.
xdotool mousemove 788 588 click 1
expect_visible 1 "a click on the tray icon did not show the window"

# Exit from the tray menu (the last item) ends the program.
xdotool mousemove 788 588 click 3
sleep 1
xdotool key Up Return
for _ in $(seq 100); do kill -0 "$PID" 2>/dev/null || break; sleep 0.1; done
kill -0 "$PID" 2>/dev/null && fail "Exit in the tray menu did not end Korvex"
wait "$PID" || fail "Korvex ended with an error"
grep -q '<bHotKey>1</bHotKey>' "$WORK/config/config.xml" || fail "the settings were not written at exit"
echo "1 passed, 0 failed"
