#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2024-2026 The Korvex developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Korvex on a real X display with a real window manager (openbox): the
# global hot key, the tray icon and its menu, the Ctrl+Numpad page keys from
# real key events, and the ways out. Usage: x11_session.sh BIN_DIR
# Exit code 77 (skipped) only when Xvfb or openbox is missing.
set -euo pipefail
BIN=$1
# shellcheck source-path=SCRIPTDIR source=../common/desktop_session.sh
. "$(dirname "${BASH_SOURCE[0]}")/../common/desktop_session.sh"
if ! in_session; then
  skip_without Xvfb xvfb-run openbox
  fail_without xdotool xprop xwininfo trayer xlogo timeout
  rerun_on_xvfb 110 22 800x600x24 "$0" "$@"
fi

WORK=$(mktemp -d)
PID="" TRAYER="" WM="" OTHER=""
stop_at_exit PID TRAYER OTHER WM
WAIT_TENTHS=50

cp "$BIN/korvex" "$BIN"/*.so "$WORK/"
[ -d "$BIN/help" ] || fail "no help/ beside korvex in $BIN"
cp -r "$BIN/help" "$WORK/"
# Pages whose help is not written yet still get a topic to open.
for topic in QuickStart Help_Alarm Help_Hash Help_Delete Help_Media Help_Set About; do
  [ -f "$WORK/help/Korvex/source/$topic.htm" ] || : > "$WORK/help/Korvex/source/$topic.htm"
done
mkdir "$WORK/config"
# Help topics open through xdg-open: record them, they tell which page is shown.
record_xdg_open
private_session
export ASAN_OPTIONS=detect_leaks=0

map_state() { xwininfo -id "$WID" 2>/dev/null | awk '/Map State:/ {print $3}'; }
net_state() { xprop -id "$WID" _NET_WM_STATE 2>/dev/null || true; }
hidden() { [ "$(map_state)" != IsViewable ]; }
iconified() { hidden && net_state | grep -q _NET_WM_STATE_HIDDEN; }
# Korvex is stacked above the other program's window.
on_top() {
  xprop -root _NET_CLIENT_LIST_STACKING | grep -o '0x[0-9a-f]*' \
    | awk -v k="$(printf '0x%x' "$WID")" -v o="$(printf '0x%x' "$OTHER_WID")" \
      '$1 == k {kp = NR} $1 == o {op = NR} END {exit !(kp > op)}'
}
# Shown as a user expects it: mapped, not iconified, above the other window
# and holding the focus.
shown_normal() {
  [ "$(map_state)" = IsViewable ] && ! net_state | grep -q _NET_WM_STATE_HIDDEN \
    && [ "$(xdotool getactivewindow 2>/dev/null)" = "$WID" ] && on_top
}
# The user works in the other program before calling Korvex back.
use_other() { xdotool windowactivate --sync "$OTHER_WID" 2>/dev/null || true; }
opened_last() { tail -1 "$WORK/opened" | grep -q "$1\$"; }
# Presses a key, then F1: the help topic that opens names the shown page.
expect_page() {
  local keys=$1 topic=$2
  : > "$WORK/opened"
  xdotool key "$keys"
  sleep 0.3
  xdotool key F1
  wait_for "$keys did not show the page of $topic (opened: $(cat "$WORK/opened"))" opened_last "$topic"
}
tray_click() { xdotool mousemove 788 588 click "$1"; }
# Keys go to the tray menu only once it is mapped, which can take a while
# on a loaded machine.
visible_windows() { xdotool search --onlyvisible --class korvex 2>/dev/null | wc -l; }
more_visible() { [ "$(visible_windows)" -gt "$1" ]; }
# A click made before the icon is embedded (just after a start on a loaded
# machine) falls on the tray's empty space: click again, boundedly.
open_tray_menu() {
  local before
  before=$(visible_windows)
  for _ in 1 2 3 4; do
    tray_click 3
    for _ in $(seq 20); do more_visible "$before" && return 0; sleep 0.1; done
  done
  wait_for "the tray menu did not open" more_visible "$before"
}
start_korvex() {
  "$WORK/korvex" &
  PID=$!
  wait_up_to 100 "the window did not appear" find_window --name '^Korvex$'
  WID=$FOUND
  wait_for "the window did not come up normal and focused at start" shown_normal
}
expect_end() {
  await_end 50 "$1"
  grep -q '<bHotKey>1</bHotKey>' "$WORK/config/config.xml" || fail "the settings were not written after $1"
}
write_config() {
  printf '<?xml version="1.0" ?><xmlRoot><SYSTEM><bHotKey>1</bHotKey></SYSTEM></xmlRoot>' > "$WORK/config/config.xml"
}

start_openbox
trayer --edge bottom --align right --widthtype pixel --width 60 --height 24 >/dev/null 2>&1 &
TRAYER=$!
# Another program's window, which Korvex must come up above.
xlogo -geometry 600x500+0+0 >/dev/null 2>&1 &
OTHER=$!
await_program "$OTHER" xlogo find_window --class xlogo
OTHER_WID=$FOUND
sleep 1

# --- With a tray ---
write_config
start_korvex
sleep 0.5

for i in $(seq 10); do
  xdotool key alt+F5
  wait_for "Alt+F5 cycle $i did not hide the window" hidden
  use_other
  xdotool key alt+F5
  wait_for "Alt+F5 cycle $i left the window minimised, hidden or unfocused ($(net_state))" shown_normal
done

for i in $(seq 8); do
  if [ $((i % 2)) -eq 1 ]; then
    xdotool mousemove --window "$WID" 25 12 click 1   # Back
  else
    xdotool key ctrl+KP_0                             # the same, from the keypad
  fi
  wait_for "hiding to the tray ($i) did not hide the window" hidden
  use_other
  tray_click 1
  wait_for "tray click $i left the window minimised, hidden or unfocused ($(net_state))" shown_normal
done

# Minimised by the user, then sent to the tray by Alt+F5 and called back.
for i in $(seq 3); do
  xdotool windowminimize "$WID"
  wait_for "the window manager did not iconify the window ($i)" iconified
  xdotool key alt+F5
  wait_for "Alt+F5 did not send the minimised window to the tray ($i)" hidden
  sleep 0.3
  [ "$(map_state)" != IsViewable ] || fail "the minimised window came back by itself ($i)"
  use_other
  xdotool key alt+F5
  wait_for "Alt+F5 left the once-minimised window minimised, hidden or unfocused ($i, $(net_state))" shown_normal
done

# The tray menu's page entries bring a hidden window up on their page.
xdotool key alt+F5
wait_for "Alt+F5 did not hide the window" hidden
use_other
open_tray_menu
xdotool key Down Down Return   # the second entry: "Hash Calculate"
wait_for "the tray menu's page entry left the window minimised, hidden or unfocused" shown_normal
: > "$WORK/opened"
xdotool key F1
wait_for "the tray menu's page entry did not show the hash page" opened_last Help_Hash.htm

# Ctrl+Numpad from real key presses, with Num Lock on as a user has it for
# digits (Xvfb starts with it off).
xdotool key Num_Lock
expect_page ctrl+KP_1 Help_Alarm.htm
expect_page ctrl+KP_3 Help_Delete.htm
expect_page ctrl+KP_6 About.htm
expect_page ctrl+KP_2 Help_Hash.htm
expect_page ctrl+KP_4 Help_Media.htm
expect_page ctrl+KP_5 Help_Set.htm

# A window left on another virtual desktop comes to the one in front of the
# user, mapped and focused: by a second start, and by a tray click.
desktop_of() { xprop -id "$WID" _NET_WM_DESKTOP 2>/dev/null | awk '{print $NF}'; }
on_this_desktop() { [ "$(desktop_of)" = "$(xdotool get_desktop)" ] && shown_normal; }
[ "$(xdotool get_num_desktops)" -ge 2 ] || xdotool set_num_desktops 2
second_start() {
  "$WORK/korvex" >"$WORK/second.log" 2>&1 &
  local second=$!
  for _ in $(seq 100); do kill -0 "$second" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$second" 2>/dev/null && { kill "$second"; fail "the second start did not end"; }
  wait "$second" || fail "the second start ended with an error: $(cat "$WORK/second.log")"
}
for how in second_start "tray_click 1"; do
  xdotool set_desktop 0
  xdotool set_desktop_for_window "$WID" 1
  wait_for "openbox did not take the window to desktop 2 ($how)" hidden
  [ "$(xdotool get_desktop)" = 0 ] || fail "the desktop in front changed ($how)"
  use_other
  $how
  wait_for "$how left the window on desktop $(desktop_of) (in front: $(xdotool get_desktop); $(map_state), $(net_state))" \
    on_this_desktop
done

# SIGTERM while the tray menu is open ends Korvex in order.
open_tray_menu
kill -TERM "$PID"
expect_end "SIGTERM with the tray menu open"

# Exit in the tray menu (the last entry).
write_config
start_korvex
open_tray_menu
xdotool key Up Return
expect_end "Exit in the tray menu"

# --- Without a tray: Alt+F5 still toggles ---
kill "$TRAYER"; wait "$TRAYER" 2>/dev/null || true; TRAYER=""
write_config
start_korvex
for i in $(seq 3); do
  xdotool key alt+F5
  wait_for "without a tray, Alt+F5 ($i) did not minimise the window" iconified
  use_other
  xdotool key alt+F5
  wait_for "without a tray, Alt+F5 ($i) did not bring the window back ($(net_state))" shown_normal
done
xdotool key alt+F4   # openbox closes the window as its close box does
expect_end "the close box"
echo "x11 session: all cases passed"
