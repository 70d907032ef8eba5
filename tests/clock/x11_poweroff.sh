#!/usr/bin/env bash
# The daily power-off's warning on a real X display with a real window
# manager (openbox), Korvex's clock moved by libfaketime (ten times as fast,
# just before the set time) and logind replaced by a stand-in on a private
# bus, which only records the request. Four runs of Korvex:
#   1. another program is active and the user types into it (spaces and
#      Return too) as the warning appears: the keys stay in that program,
#      nothing powers off at once; the countdown's end does ask (once);
#   2. Escape in the warning, once clicked into, cancels: no request;
#   3. with the time zone picker open, a real click on the warning's Cancel
#      cancels, the picker stays open, and no request comes after the 60 s;
#   4. the warning's close box (the window manager's close) cancels too.
# Usage: x11_poweroff.sh BIN_DIR FAKE_LOGIND DBUS_DAEMON
# KORVEX_SHOT_DIR: where to leave screenshots (the warning over the picker).
# Exit code 77 (skipped) only when Xvfb or openbox is missing.
set -euo pipefail
BIN=$1 LOGIND=$2 DAEMON=$3
FAKETIME_LIB=""
for lib in /usr/lib/*/faketime/libfaketime.so.1 /usr/lib/faketime/libfaketime.so.1; do
  [ -f "$lib" ] && FAKETIME_LIB=$lib && break
done
if [ -z "${KORVEX_X11_INNER:-}" ]; then
  for tool in Xvfb xvfb-run openbox; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing"; exit 77; }
  done
  for tool in xdotool xprop xwininfo xev timeout; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing"; exit 1; }
  done
  [ -n "$FAKETIME_LIB" ] || { echo "FAIL: libfaketime is missing (Debian package faketime)"; exit 1; }
  # The whole session is bounded, whatever hangs inside it.
  exec timeout -k 5 290 env KORVEX_X11_INNER=1 \
    xvfb-run -n "${KORVEX_XVFB_SERVERNUM:-31}" -s "-screen 0 1024x768x24" "$0" "$@"
fi

WORK=$(mktemp -d)
PID="" WM="" OTHER="" BUS="" FAKE=""
cleanup() {
  for p in $PID $OTHER $FAKE $BUS $WM; do kill "$p" 2>/dev/null || true; done
  for p in $PID $OTHER $FAKE $BUS $WM; do wait "$p" 2>/dev/null || true; done
  rm -rf "$WORK"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  echo "windows: $(for w in $(xdotool search --onlyvisible --name . 2>/dev/null); do printf '%s|' "$(xdotool getwindowname "$w")"; done)"
  [ -n "${KWID:-}" ] && [ -n "${KORVEX_SHOT_DIR:-}" ] && xwd -id "$KWID" -silent > "$KORVEX_SHOT_DIR/failed.xwd" 2>/dev/null
  [ -f "$WORK/korvex.log" ] && sed 's/^/korvex: /' "$WORK/korvex.log" | tail -20
  exit 1
}

cp "$BIN/korvex" "$BIN"/*.so "$WORK/"
mkdir "$WORK/config" "$WORK/run"
chmod 700 "$WORK/run"
export XDG_RUNTIME_DIR=$WORK/run XDG_CONFIG_HOME=$WORK/cfg HOME=$WORK
export XDG_CURRENT_DESKTOP=X-Generic DESKTOP_SESSION=""

# Waits up to $2 tenths of a second for a condition (a command), else fails.
wait_for() {
  local what=$1 tenths=$2; shift 2
  for _ in $(seq "$tenths"); do "$@" && return 0; sleep 0.1; done
  fail "$what"
}
window_of() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1 || true; }
exists() { [ -n "$(window_of "$1")" ]; }
gone() { [ -z "$(window_of "$1")" ]; }
requests() { [ -f "$WORK/calls" ] && grep -c PowerOff "$WORK/calls" || echo 0; }
no_requests() { [ "$(requests)" = 0 ] || fail "$1 (logind was asked: $(cat "$WORK/calls"))"; }
# Clicks at x,y inside a window (client coordinates), with the real pointer.
click_in() { xdotool mousemove --window "$1" "$2" "$3" click 1; }
# The client size of a window: sets WIDTH and HEIGHT.
size_of() { eval "$(xdotool getwindowgeometry --shell "$1" | grep -E '^(WIDTH|HEIGHT)=')"; }
# The fake clock: ten times as fast, $1 fake seconds before the set time
# 22:30:00 (TZ=UTC) when Korvex starts. A start slower than that margin (a
# busy machine) would meet the set time already past: Korvex is started
# again with a margin twice as long.
start_korvex() {
  local before=$1 target off t0 t1 attempt
  target=$(date -u -d "2024-01-08 22:30:00" +%s)
  for attempt in 1 2 3; do
    t0=$(date +%s%N)
    off=$((target - before - t0 / 1000000000))
    : > "$WORK/korvex.log"
    env TZ=UTC LD_PRELOAD="$FAKETIME_LIB" FAKETIME="$(printf '%+d' "$off") x10" \
      FAKETIME_DONT_FAKE_MONOTONIC=1 \
      ASAN_OPTIONS=detect_leaks=0:verify_asan_link_order=0 \
      DBUS_SYSTEM_BUS_ADDRESS="$ADDRESS" \
      "$WORK/korvex" >"$WORK/korvex.log" 2>&1 &
    PID=$!
    KWID=""
    for _ in $(seq 300); do
      KWID=$(xdotool search --onlyvisible --name '^Korvex$' 2>/dev/null | head -1 || true)
      [ -n "$KWID" ] && break
      kill -0 "$PID" 2>/dev/null || fail "Korvex ended at start"
      sleep 0.1
    done
    [ -n "$KWID" ] || fail "the main window did not appear"
    t1=$(date +%s%N)
    # Up with at least 20 fake seconds to spare: go on.
    [ $(( (t1 - t0) / 100000000 )) -lt $((before - 20)) ] && return 0
    echo "Korvex took $(( (t1 - t0) / 1000000 )) ms to start: again with a longer margin"
    stop_korvex
    before=$((before * 2))
  done
  fail "Korvex never started within the fake clock's margin"
}
stop_korvex() {
  kill -TERM "$PID"
  for _ in $(seq 100); do kill -0 "$PID" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$PID" 2>/dev/null && fail "SIGTERM did not end Korvex within 10 s"
  wait "$PID" || fail "Korvex ended with an error"
  PID=""
}
# A timer.xml with the daily power-off at 22:30:00, and nothing else.
write_timer() {
  printf '<?xml version="1.0" ?><xmlRoot><TIMER><shut_enable>1</shut_enable><shut_time>%s</shut_time></TIMER></xmlRoot>' \
    "$(date -u -d "2024-01-01 22:30:00" +%s)" > "$WORK/config/timer.xml"
  rm -f "$WORK/calls"
}
shot() {
  [ -n "${KORVEX_SHOT_DIR:-}" ] || return 0
  xwd -root -silent > "$KORVEX_SHOT_DIR/$1.xwd" 2>/dev/null || true
}

# --- the desktop: openbox, a private bus, the logind stand-in ---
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
  kill "$WM" 2>/dev/null || true
done
wm_running || fail "openbox did not start"

ADDRESS="unix:path=$WORK/system_bus_socket"
cat > "$WORK/bus.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>$ADDRESS</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
EOF
"$DAEMON" --config-file="$WORK/bus.conf" --nofork --nopidfile >"$WORK/bus.log" 2>&1 &
BUS=$!
wait_for "the private bus did not start" 100 test -S "$WORK/system_bus_socket"
"$LOGIND" "$ADDRESS" accept "$WORK/calls" >"$WORK/logind.out" 2>&1 &
FAKE=$!
wait_for "the logind stand-in did not start" 100 grep -q ready "$WORK/logind.out"

# Another program, which reports every key it gets.
xev -geometry 400x300+600+420 -name typing-here >"$WORK/xev.log" 2>&1 &
OTHER=$!
wait_for "xev did not start" 50 exists '^typing-here$'
OTHER_WID=$(window_of '^typing-here$')
keys_seen() { grep -c '^KeyPress' "$WORK/xev.log" || true; }
active_is_other() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$OTHER_WID" ]; }

# --- 1. typing elsewhere as the warning appears ---
write_timer
start_korvex 120
xdotool windowactivate --sync "$OTHER_WID" 2>/dev/null || true
wait_for "the other program did not get the focus" 50 active_is_other
# The user types on, in bursts, until a while after the warning is up.
typed_after=0
for _ in $(seq 300); do
  xdotool type --delay 20 "a b" ; xdotool key space Return
  if exists '^Power off$'; then
    before=$(keys_seen)
    for _ in 1 2 3; do xdotool type --delay 20 "c d" ; xdotool key space Return KP_Enter; done
    sleep 0.3
    typed_after=$(( $(keys_seen) - before ))
    break
  fi
done
exists '^Power off$' || fail "no warning appeared"
WARN=$(window_of '^Power off$')
no_requests "typing in another program as the warning appeared powered off"
active_is_other || fail "the warning took the focus from the program the user types in"
[ "$typed_after" -ge 15 ] || fail "the keys typed after the warning appeared did not reach the other program ($typed_after)"
# Left alone, the countdown ends in a request, once.
wait_for "the countdown's end did not ask logind" 200 test "$(requests)" = 1
wait_for "the warning stayed after the countdown" 50 gone '^Power off$'
sleep 1
[ "$(requests)" = 1 ] || fail "logind was asked more than once"
stop_korvex

# --- 2. Escape in the warning ---
write_timer
start_korvex 120
wait_for "no warning appeared (Escape)" 600 exists '^Power off$'
WARN=$(window_of '^Power off$')
click_in "$WARN" 10 10   # into the warning, away from its buttons
wait_for "a click did not make the warning active" 50 test "$(xdotool getactivewindow 2>/dev/null)" = "$WARN"
xdotool key Escape
wait_for "Escape did not close the warning" 30 gone '^Power off$'
sleep 8  # past the end of the 60 s (fake) countdown
no_requests "Escape in the warning did not cancel"
stop_korvex

# --- 3. the time zone picker open, a real click on Cancel ---
write_timer
start_korvex 120
# "Add" of the "Time zone" group: it keeps its distance from the window's
# right edge and top.
size_of "$KWID"
click_in "$KWID" $((WIDTH - 76)) 163
wait_for "the time zone picker did not open" 50 exists '^Select timezone$'
PICKER=$(window_of '^Select timezone$')
wait_for "no warning appeared over the picker" 600 exists '^Power off$'
WARN=$(window_of '^Power off$')
sleep 0.5
shot warning-over-picker
size_of "$WARN"
click_in "$WARN" $((WIDTH - 45)) $((HEIGHT - 22))   # Cancel: the right of the two buttons
wait_for "a click on Cancel did not close the warning over the picker" 30 gone '^Power off$'
sleep 8
no_requests "Cancel with the picker open did not cancel"
exists '^Select timezone$' || fail "the picker closed with the warning"
xdotool windowactivate --sync "$PICKER" 2>/dev/null || true
xdotool key Escape
wait_for "the picker did not close after the warning" 30 gone '^Select timezone$'
stop_korvex

# --- 4. the close box ---
write_timer
start_korvex 120
wait_for "no warning appeared (close box)" 600 exists '^Power off$'
WARN=$(window_of '^Power off$')
click_in "$WARN" 10 10
wait_for "a click did not make the warning active (close box)" 50 test "$(xdotool getactivewindow 2>/dev/null)" = "$WARN"
xdotool key alt+F4   # openbox closes the active window as its close box does
wait_for "the close box did not close the warning" 30 gone '^Power off$'
sleep 8
no_requests "the warning's close box did not cancel"
stop_korvex
echo "x11 power-off warning: all cases passed"
