#!/usr/bin/env bash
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
if [ -z "${KORVEX_WL_INNER:-}" ]; then
  command -v weston >/dev/null || { echo "SKIP: weston is missing"; exit 77; }
  plugins=$(qtpaths6 --query QT_INSTALL_PLUGINS 2>/dev/null || true)
  ls "${plugins:-/nonexistent}"/platforms/libqwayland-*.so /usr/lib/*/qt6/plugins/platforms/libqwayland-*.so \
    >/dev/null 2>&1 || { echo "SKIP: Qt's Wayland platform (qt6-wayland) is missing"; exit 77; }
  for tool in dbus-daemon dbus-send timeout; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing"; exit 1; }
  done
  # The whole session is bounded, whatever hangs inside it.
  exec timeout -k 5 130 env KORVEX_WL_INNER=1 "$0" "$@"
fi

WORK=$(mktemp -d)
WESTON="" BUS="" DESKTOP="" PID=""
cleanup() {
  for p in $PID $DESKTOP $BUS $WESTON; do kill "$p" 2>/dev/null || true; done
  for p in $PID $DESKTOP $BUS $WESTON; do wait "$p" 2>/dev/null || true; done
  rm -rf "$WORK"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  echo "--- stand-in desktop:"; cat "$WORK/desktop.log" 2>/dev/null || true
  echo "--- korvex (last lines):"; grep -v '^\[' "$WORK/korvex.log" 2>/dev/null | tail -20 || true
  echo "--- weston (last lines):"; tail -5 "$WORK/weston.log" 2>/dev/null || true
  exit 1
}
# Waits up to 15 s for a condition (a command), else fails with the message.
wait_for() {
  local what=$1; shift
  for _ in $(seq 150); do "$@" && return 0; sleep 0.1; done
  fail "$what"
}

export XDG_RUNTIME_DIR=$WORK/run XDG_CONFIG_HOME=$WORK/cfg HOME=$WORK/home
export ASAN_OPTIONS=detect_leaks=0 XDG_CURRENT_DESKTOP=X-Generic
unset DISPLAY DESKTOP_SESSION XDG_ACTIVATION_TOKEN
mkdir -m 700 "$XDG_RUNTIME_DIR"
mkdir -p "$XDG_CONFIG_HOME" "$HOME" "$WORK/app/config"

# The compositor, with no configuration of the user's.
export WAYLAND_DISPLAY=korvex-wl-test
weston --backend=headless-backend.so --socket="$WAYLAND_DISPLAY" --no-config --idle-time=0 \
  >"$WORK/weston.log" 2>&1 &
WESTON=$!
wait_for "weston did not start" test -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY"

# A private session bus that activates nothing of this machine's.
cat >"$WORK/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=$WORK/bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
dbus-daemon --config-file="$WORK/bus.conf" --nofork --nopidfile >/dev/null 2>&1 &
BUS=$!
wait_for "dbus-daemon did not start" test -S "$WORK/bus"
export DBUS_SESSION_BUS_ADDRESS=unix:path=$WORK/bus

"$STANDIN" >"$WORK/desktop.log" 2>&1 &
DESKTOP=$!
said() { grep -q "^$1" "$WORK/desktop.log"; }
wait_for "the stand-in desktop did not start" said ready

cp "$BIN/korvex" "$BIN"/*.so "$WORK/app/"
printf '<?xml version="1.0" ?><xmlRoot><SYSTEM><bHotKey>1</bHotKey></SYSTEM></xmlRoot>' \
  >"$WORK/app/config/config.xml"

# Toplevels titled "Korvex" made so far, and whether the last one is gone.
shown_count() { grep -c 'set_title("Korvex")' "$WORK/korvex.log" 2>/dev/null || true; }
last_toplevel() {
  grep -o 'xdg_toplevel@[0-9]*\.set_title("Korvex")' "$WORK/korvex.log" | tail -1 | cut -d. -f1
}
window_up() { [ "$(shown_count)" -ge "$1" ] && ! grep -q " -> $(last_toplevel)\.destroy()" "$WORK/korvex.log"; }
window_gone() { [ "$(shown_count)" -ge 1 ] && grep -q " -> $(last_toplevel)\.destroy()" "$WORK/korvex.log"; }
press() {
  dbus-send --session --print-reply --dest=org.freedesktop.portal.Desktop /org/freedesktop/portal/desktop \
    org.korvex.StandIn.Press >/dev/null || fail "the stand-in portal did not take the press"
}

QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=client "$WORK/app/korvex" >"$WORK/korvex.log" 2>&1 &
PID=$!
wait_for "the window did not come up" window_up 1
wait_for "Korvex did not bind Alt+F5 through the portal" said "bind show-hide ALT+F5"
wait_for "Korvex's tray icon did not reach the tray host" said tray

shows=1
for i in 1 2; do
  press
  wait_for "Activated ($i) did not hide the window" window_gone
  press
  shows=$((shows + 1))
  wait_for "Activated ($i) did not show the window again" window_up "$shows"
done

# Hidden, then started again: the running one shows its window and the
# second start ends silently.
press
wait_for "Activated did not hide the window before the second start" window_gone
XDG_ACTIVATION_TOKEN=stand-in-token QT_QPA_PLATFORM=wayland "$WORK/app/korvex" >"$WORK/second.log" 2>&1 &
SECOND=$!
for _ in $(seq 150); do kill -0 "$SECOND" 2>/dev/null || break; sleep 0.1; done
kill -0 "$SECOND" 2>/dev/null && { kill "$SECOND"; fail "the second start did not end"; }
wait "$SECOND" || fail "the second start ended with an error: $(cat "$WORK/second.log")"
[ -s "$WORK/second.log" ] && fail "the second start said something: $(cat "$WORK/second.log")"
shows=$((shows + 1))
wait_for "the second start did not bring the window back" window_up "$shows"

kill -TERM "$PID"
for _ in $(seq 100); do kill -0 "$PID" 2>/dev/null || break; sleep 0.1; done
kill -0 "$PID" 2>/dev/null && fail "SIGTERM did not end Korvex"
wait "$PID" || fail "Korvex ended with an error"
PID=""
grep -q '<bHotKey>1</bHotKey>' "$WORK/app/config/config.xml" || fail "the settings were not written"
echo "wayland session: all cases passed"
