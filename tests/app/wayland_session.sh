#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2024-2026 The Korvex developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Korvex on a headless Wayland compositor (weston) with a stand-in desktop
# on a private session bus: the shortcut portal binds Alt+F5 and its
# Activated signal hides and shows the window, twice in a row; a second
# start brings the hidden window back. The window's comings and goings are
# read from the Wayland protocol Korvex speaks (WAYLAND_DEBUG): each showing
# makes an xdg_toplevel titled "Korvex", each hiding destroys it.
# Usage: wayland_session.sh BIN_DIR STAND_IN_DESKTOP
# Exit code 77 (skipped) only when weston or Qt's Wayland platform is missing.
set -euo pipefail
BIN=$1
STANDIN=$2
# shellcheck source-path=SCRIPTDIR source=../common/desktop_session.sh
. "$(dirname "${BASH_SOURCE[0]}")/../common/desktop_session.sh"
if ! in_session; then
  skip_without weston
  plugins=$(qtpaths6 --query QT_INSTALL_PLUGINS 2>/dev/null || true)
  ls "${plugins:-/nonexistent}"/platforms/libqwayland-*.so /usr/lib/*/qt6/plugins/platforms/libqwayland-*.so \
    >/dev/null 2>&1 || { echo "SKIP: Qt's Wayland platform (qt6-wayland) is missing"; exit 77; }
  fail_without dbus-daemon dbus-send timeout
  rerun_bounded 130 "$0" "$@"
fi

WORK=$(mktemp -d)
WESTON="" BUS="" DESKTOP="" PID=""
stop_at_exit PID DESKTOP BUS WESTON
KEEP_WORK=${KORVEX_WL_KEEP:-}
fail_report() {
  echo "--- stand-in desktop:"; cat "$WORK/desktop.log" 2>/dev/null || true
  echo "--- korvex (last lines):"; grep -v '^\[' "$WORK/korvex.log" 2>/dev/null | tail -20 || true
  echo "--- weston (last lines):"; tail -5 "$WORK/weston.log" 2>/dev/null || true
}
WAIT_TENTHS=150

private_session
export HOME=$WORK/home ASAN_OPTIONS=detect_leaks=0
unset DISPLAY DESKTOP_SESSION XDG_ACTIVATION_TOKEN
mkdir -p "$XDG_CONFIG_HOME" "$HOME" "$WORK/app/config"

# The compositor, with no configuration of the user's.
export WAYLAND_DISPLAY=korvex-wl-test
weston --backend=headless-backend.so --socket="$WAYLAND_DISPLAY" --no-config --idle-time=0 \
  >"$WORK/weston.log" 2>&1 &
WESTON=$!
wait_for "weston did not start" test -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY"

# A private session bus that activates nothing of this machine's.
start_private_bus dbus-daemon "$WORK/bus"
export DBUS_SESSION_BUS_ADDRESS=unix:path=$WORK/bus

cp "$BIN/korvex" "$BIN"/*.so "$WORK/app/"
said() { grep -q "^$1" "$WORK/desktop.log"; }

# Toplevels titled "Korvex" made so far, and whether the last one is gone
# (object ids are used again, so only what follows its making counts).
shown_count() { grep -c 'set_title("Korvex")' "$WORK/korvex.log" 2>/dev/null || true; }
last_gone() {
  awk 'match($0, /xdg_toplevel@[0-9]+\.set_title\("Korvex"\)/) {
         id = substr($0, RSTART, RLENGTH); sub(/\..*/, "", id); gone = 0; next }
       id != "" && index($0, " -> " id ".destroy()") { gone = 1 }
       END { exit !gone }' "$WORK/korvex.log"
}
window_up() { [ "$(shown_count)" -ge "$1" ] && ! last_gone; }
window_gone() { [ "$(shown_count)" -ge 1 ] && last_gone; }
press() {
  dbus-send --session --print-reply --dest=org.freedesktop.portal.Desktop /org/freedesktop/portal/desktop \
    org.korvex.StandIn.Press >/dev/null || fail "the stand-in portal did not take the press"
}
stop_korvex() {
  kill -TERM "$PID"
  await_end 100 "SIGTERM ($1)"
  grep -q '<bHotKey>1</bHotKey>' "$WORK/app/config/config.xml" || fail "the settings were not written ($1)"
}

# One desktop: "tray" (a Plasma-like session with a tray host) or "no-tray"
# (nothing to hide into: the window is hidden all the same).
session() {
  local desktop=$1
  "$STANDIN" $([ "$desktop" = no-tray ] && echo --no-tray) >"$WORK/desktop.log" 2>&1 &
  DESKTOP=$!
  wait_for "the stand-in desktop did not start ($desktop)" said ready
  printf '<?xml version="1.0" ?><xmlRoot><SYSTEM><bHotKey>1</bHotKey></SYSTEM></xmlRoot>' \
    >"$WORK/app/config/config.xml"
  QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=client "$WORK/app/korvex" >"$WORK/korvex.log" 2>&1 &
  PID=$!
  wait_for "the window did not come up ($desktop)" window_up 1
  wait_for "Korvex did not bind Alt+F5 through the portal ($desktop)" said "bind show-hide ALT+F5"
  if [ "$desktop" = tray ]; then
    wait_for "Korvex's tray icon did not reach the tray host" said tray
  fi

  local shows=1
  for i in 1 2; do
    press
    wait_for "Activated ($i, $desktop) did not hide the window" window_gone
    press
    shows=$((shows + 1))
    wait_for "Activated ($i, $desktop) did not show the window again" window_up "$shows"
  done

  # Hidden, then started again: the running one shows its window and the
  # second start ends silently.
  press
  wait_for "Activated did not hide the window before the second start ($desktop)" window_gone
  XDG_ACTIVATION_TOKEN=stand-in-token QT_QPA_PLATFORM=wayland "$WORK/app/korvex" >"$WORK/second.log" 2>&1 &
  local second=$!
  for _ in $(seq 150); do kill -0 "$second" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$second" 2>/dev/null && { kill "$second"; fail "the second start did not end ($desktop)"; }
  wait "$second" || fail "the second start ended with an error ($desktop, status $?): $(cat "$WORK/second.log")"
  [ -s "$WORK/second.log" ] && fail "the second start said something ($desktop): $(cat "$WORK/second.log")"
  shows=$((shows + 1))
  wait_for "the second start did not bring the window back ($desktop)" window_up "$shows"

  stop_korvex "$desktop"
  kill "$DESKTOP"
  wait "$DESKTOP" 2>/dev/null || true
  DESKTOP=""
}

session tray
session no-tray
echo "wayland session: all cases passed"
