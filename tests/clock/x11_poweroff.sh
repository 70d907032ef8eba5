#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2024-2026 The Korvex developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The daily power-off's warning on a real X display with a real window
# manager (openbox), logind replaced by a stand-in on a private bus that only
# records the request, and Korvex's wall clock moved by libfaketime: four
# times as fast, and set (a jump, as a clock set by hand or a time sync
# makes) to just before the set time of the next day for each case, while
# its monotonic clock runs true. One run of Korvex, five warnings:
#   1. another program is active and the user types into it (spaces and
#      Return too) as the warning appears: the keys stay in that program,
#      nothing powers off; then the window manager activates the warning (as
#      a task bar does) and Return in it cancels;
#   2. Alt+Tab, the window manager's own switching, reaches the warning, and
#      Escape in it cancels;
#   3. with the time zone picker open, a real click on the warning's Cancel
#      cancels, and the picker stays open;
#   4. the warning's close box (the window manager's close) cancels too;
#   5. left alone, with the wall clock set back two minutes during it, the
#      countdown lasts 60 real seconds and then asks logind, once. Any
#      cancelled countdown above that went on would have asked by then.
# Usage: x11_poweroff.sh BIN_DIR FAKE_LOGIND DBUS_DAEMON
# KORVEX_SHOT_DIR: where to leave screenshots (the warning over the picker).
# Exit code 77 (skipped) only when Xvfb, openbox or libfaketime is missing.
set -euo pipefail
BIN=$1 LOGIND=$2 DAEMON=$3
FAKETIME_LIB=""
for lib in /usr/lib/*/faketime/libfaketime.so.1 /usr/lib/faketime/libfaketime.so.1; do
  [ -f "$lib" ] && FAKETIME_LIB=$lib && break
done
# shellcheck source-path=SCRIPTDIR source=../common/desktop_session.sh
. "$(dirname "${BASH_SOURCE[0]}")/../common/desktop_session.sh"
if ! in_session; then
  skip_without Xvfb xvfb-run openbox
  fail_without xdotool xprop xwininfo xev xlogo timeout
  [ -n "$FAKETIME_LIB" ] || { echo "SKIP: libfaketime is missing (Debian package faketime)"; exit 77; }
  rerun_on_xvfb 300 31 1024x768x24 "$0" "$@"
fi

WORK=$(mktemp -d)
SPEED=4
PID="" WM="" OTHER="" BUS="" FAKE=""
stop_at_exit PID OTHER FAKE BUS WM
fail_report() {
  echo "windows: $(for w in $(xdotool search --onlyvisible --name . 2>/dev/null); do printf '%s|' "$(xdotool getwindowname "$w")"; done)"
  echo "active: $(xdotool getactivewindow getwindowname 2>/dev/null || echo none)"
  [ -n "${KWID:-}" ] && [ -n "${KORVEX_SHOT_DIR:-}" ] && xwd -id "$KWID" -silent > "$KORVEX_SHOT_DIR/failed.xwd" 2>/dev/null
  [ -f "$WORK/korvex.log" ] && sed 's/^/korvex: /' "$WORK/korvex.log" | tail -20
  for f in xev openbox bus logind; do
    [ -s "$WORK/$f.log" ] && sed "s/^/$f: /" "$WORK/$f.log" | grep -v -E '^xev: +|^xev: *$|^xev: [A-Z][a-zA-Z]* event' | tail -5
  done
  echo "openbox: $(wm_alive && echo running || echo "not running (pid ${WM:-none})")"
  # Ended with no word in its log: the status tells a signal from outside.
  if [ -n "${PID:-}" ] && ! kill -0 "$PID" 2>/dev/null; then
    local status=0
    wait "$PID" || status=$?
    echo "korvex: ended, status $status"
  fi
}

cp "$BIN/korvex" "$BIN"/*.so "$WORK/"
mkdir "$WORK/config"
private_session
export HOME=$WORK

exists() { [ -n "$(window_of "$1")" ]; }
gone() { [ -z "$(window_of "$1")" ]; }
requests() { local n=0; [ -f "$WORK/calls" ] && n=$(grep -c PowerOff "$WORK/calls" || true); echo "$n"; }
requests_are() { [ "$(requests)" = "$1" ]; }
active_is() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }
no_requests() { [ "$(requests)" = 0 ] || fail "$1 (logind was asked: $(cat "$WORK/calls"))"; }
# Clicks at x,y inside a window (client coordinates), with the real pointer.
click_in() { xdotool mousemove --window "$1" "$2" "$3" click 1; }
# The client size of a window: sets WIDTH and HEIGHT.
size_of() { eval "$(xdotool getwindowgeometry --shell "$1" | grep -E '^(WIDTH|HEIGHT)=')"; }
# Korvex's wall clock: libfaketime reads "+OFFSET x4" from this file at each
# reading, so writing it sets the clock while Korvex runs. It reads
# START + OFFSET + 4 * (real seconds since START), START being when Korvex
# started (T0, taken just before).
CLOCK_FILE=$WORK/faketime.rc
T0=""
# Sets Korvex's wall clock to the UTC time $1, now.
set_clock() {
  local target now
  target=$(date -u -d "$1" +%s)
  now=$(date +%s%N)
  if [ -z "$T0" ]; then
    echo "$((target - now / 1000000000)) x$SPEED" > "$CLOCK_FILE.new"
  else
    echo "$((target - T0 / 1000000000 - (now - T0) * SPEED / 1000000000)) x$SPEED" > "$CLOCK_FILE.new"
  fi
  mv "$CLOCK_FILE.new" "$CLOCK_FILE"
}
start_korvex() {
  unset FAKETIME
  T0=""
  set_clock "2024-01-08 20:00:00"
  T0=$(date +%s%N)
  : > "$WORK/korvex.log"
  # NO_FAKE_STAT: libfaketime's faked stat() takes a lock that at times
  # held Korvex's GUI thread for 8 to 30 s (caught in gdb: fstat under
  # FT_New_Face, opening the picker's font), so a click seemed lost.
  # File times play no part here.
  env TZ=UTC LD_PRELOAD="$FAKETIME_LIB" FAKETIME_TIMESTAMP_FILE="$CLOCK_FILE" FAKETIME_NO_CACHE=1 \
    FAKETIME_DONT_FAKE_MONOTONIC=1 NO_FAKE_STAT=1 \
    ASAN_OPTIONS=detect_leaks=0:verify_asan_link_order=0 \
    DBUS_SYSTEM_BUS_ADDRESS="$ADDRESS" \
    "$WORK/korvex" >"$WORK/korvex.log" 2>&1 &
  PID=$!
  KWID=""
  wait_up_to 300 "the main window did not appear" korvex_window
  KWID=$FOUND
}
korvex_window() { find_window --name '^Korvex$' || { kill -0 "$PID" 2>/dev/null || fail "Korvex ended at start"; false; }; }
stop_korvex() {
  kill -TERM "$PID"
  await_end 100 SIGTERM
}
# A timer.xml with the daily power-off at 22:30:00, and nothing else.
write_timer() {
  printf '<?xml version="1.0" ?><xmlRoot><TIMER><shut_enable>1</shut_enable><shut_time>%s</shut_time></TIMER></xmlRoot>' \
    "$(date -u -d "2024-01-01 22:30:00" +%s)" > "$WORK/config/timer.xml"
  rm -f "$WORK/calls"
}
# Screenshots of windows, one file each ($1-WINDOW.xwd): xwd -root shows
# the dialogs black under this server.
shot() {
  [ -n "${KORVEX_SHOT_DIR:-}" ] || return 0
  local name=$1 w; shift
  for w in "$@"; do xwd -id "$w" -silent > "$KORVEX_SHOT_DIR/$name-$w.xwd" 2>/dev/null || true; done
}

# --- the desktop: openbox, a private bus, the logind stand-in ---
start_openbox

ADDRESS="unix:path=$WORK/system_bus_socket"
start_private_bus "$DAEMON" "$WORK/system_bus_socket"
"$LOGIND" "$ADDRESS" accept "$WORK/calls" >"$WORK/logind.log" 2>&1 &
FAKE=$!
wait_up_to 100 "the logind stand-in did not start" grep -q ready "$WORK/logind.log"

# Another program, which reports every key it gets. It is up once openbox
# has mapped its window: xev reports that window's MapNotify (its first line
# names the window), and the window is viewable.
xev -geometry 400x300+600+420 -name typing-here >"$WORK/xev.log" 2>&1 &
OTHER=$!
xev_window() { sed -n 's/^Outer window is \(0x[0-9a-f]*\),.*/\1/p' "$WORK/xev.log"; }
xev_mapped() {
  local id
  id=$(xev_window)
  [ -n "$id" ] && grep -A1 '^MapNotify event' "$WORK/xev.log" | grep -q "event $id, window $id," \
    && xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable'
}
await_program "$OTHER" xev xev_mapped
OTHER_WID=$(printf '%d' "$(xev_window)")
keys_seen() { grep -c '^KeyPress' "$WORK/xev.log" || true; }
active_is_other() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$OTHER_WID" ]; }

write_timer
start_korvex
# Just before the set time of day $1 (a date): a jump of the wall clock, after
# which the power-off falls due at 22:30:00, two real seconds later.
before_the_time() { set_clock "$1 22:29:52"; }
warning_up() { exists '^Power off$'; }

# --- 1. typing elsewhere as the warning appears; activated, Return cancels ---
xdotool windowactivate --sync "$OTHER_WID" 2>/dev/null || true
wait_up_to 50 "the other program did not get the focus" active_is_other
before_the_time 2024-01-08
# The user types on, in bursts, until a while after the warning is up.
typed_after=0
for _ in $(seq 300); do
  xdotool type --delay 20 "a b" ; xdotool key space Return
  if warning_up; then
    before=$(keys_seen)
    for _ in 1 2 3; do xdotool type --delay 20 "c d" ; xdotool key space Return KP_Enter; done
    sleep 0.3
    typed_after=$(( $(keys_seen) - before ))
    break
  fi
done
warning_up || fail "no warning appeared"
WARN=$(window_of '^Power off$')
no_requests "typing in another program as the warning appeared powered off"
active_is_other || fail "the warning took the focus from the program the user types in"
[ "$typed_after" -ge 15 ] || fail "the keys typed after the warning appeared did not reach the other program ($typed_after)"
# The window manager activates it, as a task bar or a pager asks it to.
xdotool windowactivate "$WARN" 2>/dev/null || true
wait_up_to 50 "the window manager could not activate the warning (it refuses the focus)" active_is "$WARN"
xdotool key Return
wait_up_to 30 "Return in the activated warning did not close it" gone '^Power off$'
no_requests "Return in the activated warning did not cancel"

# --- 2. Alt+Tab to the warning, Escape cancels ---
xdotool windowactivate --sync "$OTHER_WID" 2>/dev/null || true
wait_up_to 50 "the other program did not get the focus (Alt+Tab)" active_is_other
before_the_time 2024-01-09
wait_up_to 100 "no warning appeared (Alt+Tab)" warning_up
WARN=$(window_of '^Power off$')
active_is_other || fail "the warning took the focus as it appeared (Alt+Tab)"
for _ in 1 2 3 4; do
  xdotool key alt+Tab
  for _ in $(seq 10); do active_is "$WARN" && break 2; sleep 0.1; done
done
active_is "$WARN" || fail "Alt+Tab never reached the warning"
xdotool key Escape
wait_up_to 30 "Escape in the warning reached by Alt+Tab did not close it" gone '^Power off$'
no_requests "Escape in the warning did not cancel"

# --- 3. the time zone picker open, a real click on Cancel ---
# "Add" of the "Time zone" group: it keeps its distance from the window's
# right edge and top.
xdotool windowactivate --sync "$KWID" 2>/dev/null || true
size_of "$KWID"
click_in "$KWID" $((WIDTH - 76)) 163
wait_up_to 100 "the time zone picker did not open" exists '^Select timezone$'
PICKER=$(window_of '^Select timezone$')
before_the_time 2024-01-10
wait_up_to 100 "no warning appeared over the picker" warning_up
WARN=$(window_of '^Power off$')
sleep 0.5
shot warning-over-picker "$KWID" "$PICKER" "$WARN"
size_of "$WARN"
click_in "$WARN" $((WIDTH - 45)) $((HEIGHT - 22))   # Cancel: the right of the two buttons
wait_up_to 30 "a click on Cancel did not close the warning over the picker" gone '^Power off$'
no_requests "Cancel with the picker open did not cancel"
exists '^Select timezone$' || fail "the picker closed with the warning"
xdotool windowactivate --sync "$PICKER" 2>/dev/null || true
xdotool key Escape
wait_up_to 30 "the picker did not close after the warning" gone '^Select timezone$'

# --- 4. the close box ---
before_the_time 2024-01-11
wait_up_to 100 "no warning appeared (close box)" warning_up
WARN=$(window_of '^Power off$')
click_in "$WARN" 10 10
wait_up_to 50 "a click did not make the warning active (close box)" active_is "$WARN"
xdotool key alt+F4   # openbox closes the active window as its close box does
wait_up_to 30 "the close box did not close the warning" gone '^Power off$'
no_requests "the warning's close box did not cancel"

# --- 5. left alone: 60 real seconds, whatever the wall clock does ---
before_the_time 2024-01-12
wait_up_to 100 "no warning appeared (left alone)" warning_up
shown=$(date +%s%N)
sleep 3
# Set back two minutes: the warning stays and goes on counting.
set_clock "2024-01-12 22:28:10"
sleep 2
warning_up || fail "setting the clock back closed the warning"
# It runs for 60 s of the monotonic clock, not of the wall clock (which
# runs four times as fast here): nothing asks before its end.
while warning_up; do
  no_requests "logind was asked while the warning still counted down"
  [ $(( ($(date +%s%N) - shown) / 1000000000 )) -lt 90 ] || fail "the warning never ended"
  sleep 0.2
done
lasted=$(( ($(date +%s%N) - shown) / 1000000 ))
[ "$lasted" -ge 58000 ] || fail "the countdown ended after $lasted ms, not 60 s of real time"
wait_up_to 50 "the countdown's end did not ask logind" requests_are 1
sleep 1
[ "$(requests)" = 1 ] || fail "logind was asked more than once"
stop_korvex
echo "x11 power-off warning: all cases passed (the countdown lasted $lasted ms)"
