# SPDX-FileCopyrightText: 2024-2026 The Korvex developers
# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash
# Shared pieces of the test scripts that start programs on a desktop of their
# own (an X display with openbox, or a Wayland compositor). Sourced, never
# run:   . "$(dirname "${BASH_SOURCE[0]}")/../common/desktop_session.sh"
# A script then sets WORK (its temporary folder, removed at exit unless
# KEEP_WORK is set), names the variables holding its processes' ids with
# stop_at_exit, and may define fail_report to print its logs when it fails.

# --- failing, skipping, cleaning up ---
fail() {
  echo "FAIL: $*"
  if declare -F fail_report >/dev/null; then fail_report || true; fi
  exit 1
}
# Exits 77 (skipped) when one of the tools is missing.
skip_without() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing"; exit 77; }
  done
}
# Fails when one of the tools is missing.
fail_without() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing"; exit 1; }
  done
}

STOP_AT_EXIT=()
# The variables named hold ids of processes to end at exit, in this order
# (the program under test before what it stands on). Read at exit, so a
# variable emptied after its process ended is passed over.
stop_at_exit() { STOP_AT_EXIT+=("$@"); }
# Ends a process of this script: SIGTERM, SIGKILL after 5 s.
end_process() {
  local p=$1
  [ -n "$p" ] || return 0
  kill "$p" 2>/dev/null || true
  for _ in $(seq 50); do kill -0 "$p" 2>/dev/null || break; sleep 0.1; done
  kill -KILL "$p" 2>/dev/null || true
  wait "$p" 2>/dev/null || true
}
cleanup_session() {
  local v
  for v in "${STOP_AT_EXIT[@]}"; do end_process "${!v:-}"; done
  [ -n "${WORK:-}" ] || return 0
  if [ -n "${KEEP_WORK:-}" ]; then echo "kept: $WORK"; else rm -rf "$WORK"; fi
}
trap cleanup_session EXIT
# The bounded run's end (timeout signals the whole group): say what was
# running, rather than end without a word.
trap 'fail "ended by SIGTERM (out of time?) while running: $BASH_COMMAND, in ${FUNCNAME[*]:-the script} (called from lines ${BASH_LINENO[*]})"' TERM

# --- waiting ---
# Polls a condition (a command) every tenth of a second, at most $1 times,
# else fails with the message $2. Conditions are functions or commands: an
# argument like "$(...)" would be expanded once, before the polling starts.
wait_up_to() {
  local tenths=$1 what=$2
  shift 2
  for _ in $(seq "$tenths"); do "$@" && return 0; sleep 0.1; done
  fail "$what"
}
# The same with the script's own bound, WAIT_TENTHS.
wait_for() { wait_up_to "${WAIT_TENTHS:-50}" "$@"; }

# Waits up to $1 tenths for Korvex (PID) to end after $2, then for a clean end.
await_end() {
  local tenths=$1 what=$2
  for _ in $(seq "$tenths"); do kill -0 "$PID" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$PID" 2>/dev/null && fail "$what did not end Korvex within $((tenths / 10)) s"
  wait "$PID" || fail "Korvex ended with an error after $what"
  PID=""
}

# --- the session ---
# True in the run that the bounded start below made.
in_session() { [ -n "${KORVEX_DESKTOP_INNER:-}" ]; }
# Runs the command (this script again) with the whole run bounded by $1
# seconds, whatever hangs inside it.
rerun_bounded() {
  local seconds=$1
  shift
  exec timeout -k 5 "$seconds" env KORVEX_DESKTOP_INNER=1 "$@"
}
# The same on a fresh X display: the first free number from $2 (or
# KORVEX_XVFB_SERVERNUM) on, so that runs of other checkouts on this machine
# do not meet; $3 is the screen's size and depth.
rerun_on_xvfb() {
  local seconds=$1 first=$2 screen=$3
  shift 3
  rerun_bounded "$seconds" xvfb-run -a -n "${KORVEX_XVFB_SERVERNUM:-$first}" -s "-screen 0 $screen" "$@"
}

# Runtime and config folders below WORK and a plain desktop, so that nothing
# of the user's session is read or written.
private_session() {
  export XDG_RUNTIME_DIR=$WORK/run XDG_CONFIG_HOME=$WORK/cfg
  export XDG_CURRENT_DESKTOP=X-Generic DESKTOP_SESSION=""
  mkdir -p "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
}
# An xdg-open first in the PATH that records each address it is given, one a
# line, in $WORK/opened.
record_xdg_open() {
  mkdir -p "$WORK/fakebin"
  printf '#!/bin/sh\nprintf "%%s\\n" "$*" >> "%s/opened"\n' "$WORK" >"$WORK/fakebin/xdg-open"
  chmod +x "$WORK/fakebin/xdg-open"
  export PATH=$WORK/fakebin:$PATH
  : >"$WORK/opened"
}

# A private bus run by the dbus-daemon $1 on the socket $2, of the session
# type so that nothing of this machine's is activated on it. Pid in BUS,
# output in $WORK/bus.log.
start_private_bus() {
  local daemon=$1 socket=$2
  cat >"$WORK/bus.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=$socket</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
EOF
  "$daemon" --config-file="$WORK/bus.conf" --nofork --nopidfile >"$WORK/bus.log" 2>&1 &
  BUS=$!
  wait_up_to 150 "the private bus did not start" test -S "$socket"
}

# --- the X display ---
# A window manager holds the display: the root names a check window that is
# still there and names itself. A window manager that crashed leaves the
# root's property behind, naming a window that is gone; a window mapped as
# it went stays unmapped for good (the map request went to the one that
# ended).
wm_running() {
  local id
  id=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -o '0x[0-9a-f]*$') || return 1
  xprop -id "$id" _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "# $id\$"
}
# Our openbox runs and holds the display.
wm_alive() { [ -n "${WM:-}" ] && kill -0 "$WM" 2>/dev/null && wm_running; }
# Openbox drops a map request that comes after it took the display but
# before it has finished starting (at start it takes over only the windows
# already shown): a window mapped then never shows. A small probe window
# that shows tells that openbox has started; one that does not is ended and
# the next is tried.
wm_manages() {
  local probe shown=""
  xlogo -geometry 8x8+0+0 -name korvex-wm-probe >/dev/null 2>&1 &
  probe=$!
  for _ in $(seq 20); do
    if xdotool search --onlyvisible --classname '^korvex-wm-probe$' >/dev/null 2>&1; then
      shown=1
      break
    fi
    sleep 0.1
  done
  end_process "$probe"
  [ -n "$shown" ]
}
# Starts openbox (pid in WM, output in $WORK/openbox.log) and waits until it
# holds the display and shows new windows. Openbox now and then has not
# taken a freshly started display within the wait: it gets one more start,
# once the first has ended.
start_openbox() {
  local attempt
  for attempt in 1 2; do
    openbox >"$WORK/openbox.log" 2>&1 &
    WM=$!
    for _ in $(seq 200); do
      wm_alive && wm_manages && return 0
      kill -0 "$WM" 2>/dev/null || break
      sleep 0.1
    done
    echo "openbox attempt $attempt: $(kill -0 "$WM" 2>/dev/null && echo running || echo ended): $(tr '\n' ' ' <"$WORK/openbox.log")"
    end_process "$WM"
    WM=""
  done
  fail "openbox did not start"
}
# Waits for another program's window, started as process $1 and named $2
# in messages, until the condition that follows holds: up to 60 s, as a
# loaded machine may take (within each script's own bound); at once a
# failure when the program or openbox ended (a window mapped as openbox
# went would never show).
await_program() {
  local pid=$1 what=$2
  shift 2
  for _ in $(seq 600); do
    "$@" && return 0
    kill -0 "$pid" 2>/dev/null || fail "$what ended at start"
    wm_alive || fail "openbox ended before $what's window was mapped"
    sleep 0.1
  done
  echo "$what: $(process_state "$pid"); openbox: $(process_state "$WM")"
  echo "top-level windows:"
  xwininfo -root -children 2>&1 | grep -E '^ +0x' | head -20
  fail "$what's window was not mapped"
}
# A process's state and where it waits in the kernel.
process_state() {
  echo "$(awk '/^State:/ {print $2, $3}' "/proc/$1/status" 2>/dev/null) in $(cat "/proc/$1/wchan" 2>/dev/null)"
}
# The first visible window xdotool finds with these search options (e.g.
# --name RE), in FOUND; true when there is one.
find_window() {
  FOUND=$(xdotool search --onlyvisible "$@" 2>/dev/null | head -1 || true)
  [ -n "$FOUND" ]
}
# The first visible window whose name matches $1, or nothing.
window_of() { find_window --name "$1" || true; echo "$FOUND"; }
