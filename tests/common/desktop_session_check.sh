#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2024-2026 The Korvex developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The shared pieces of the desktop test scripts (desktop_session.sh) on a
# real X display: openbox is seen running only while it holds the display
# (one that crashed leaves the root's check property behind), another
# openbox starts after that, a wait for a program's window ends when the
# program ended, and the clean-up at exit ends the processes named (one
# ignores SIGTERM) and removes the work folder.
# Exit code 77 (skipped) only when Xvfb or openbox is missing.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=desktop_session.sh
. "$(dirname "${BASH_SOURCE[0]}")/desktop_session.sh"
if ! in_session; then
  skip_without Xvfb xvfb-run openbox
  fail_without xprop xdotool xlogo timeout
  rerun_on_xvfb 90 41 640x480x24 "$0" "$@"
fi

WORK=$(mktemp -d)
WM="" CLIENT=""
stop_at_exit WM CLIENT
# Another client: the server keeps its state while one is connected (with
# none left it starts afresh, properties and all).
xprop -root -spy _NET_ACTIVE_WINDOW >/dev/null 2>&1 &
CLIENT=$!

start_openbox
wm_running || fail "openbox holds the display, yet is not seen running"
# A window manager that crashes leaves the root's check property behind.
first=$WM
kill -KILL "$WM"
wait "$WM" 2>/dev/null || true
WM=""
xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' \
  || fail "no check property was left behind: the case below would be plain"
! wm_running || fail "openbox ($first) crashed, yet a window manager is seen running"
! wm_alive || fail "openbox ($first) crashed, yet it is seen alive"
start_openbox
wm_alive || fail "openbox started after a crashed one is not seen running"
# Waiting for another program's window ends at once when the program ended.
sleep 0 &
gone=$!
wait "$gone"
out=$(await_program "$gone" the-program false) && fail "await_program returned for a program that ended"
[ "$out" = "FAIL: the-program ended at start" ] || fail "await_program said: $out"
end_process "$WM"
WM=""
! wm_running || fail "openbox ended, yet a window manager is seen running"

# A waited condition that never holds fails with its message, and exits.
out=$(wait_up_to 3 "the condition never held" false) && fail "wait_up_to returned on a condition that never held"
[ "$out" = "FAIL: the condition never held" ] || fail "wait_up_to said: $out"

# The clean-up at exit of a script: its processes (one ignores SIGTERM)
# end, its work folder goes, unless it is to be kept.
lib="$(dirname "${BASH_SOURCE[0]}")/desktop_session.sh"
child() {
  KEEP_WORK=$1 bash -c '. "$1"; WORK=$(mktemp -d -p "$2"); A="" B=""
    sleep 300 >/dev/null & A=$!; (trap "" TERM; exec sleep 300) >/dev/null & B=$!; stop_at_exit A B
    echo "$A $B $WORK"' _ "$lib" "$WORK"
}
read -r a b folder <<<"$(child "")"
for p in $a $b; do ! kill -0 "$p" 2>/dev/null || fail "process $p outlived the script that started it"; done
[ ! -e "$folder" ] || fail "the work folder $folder was left behind"
read -r a b folder <<<"$(child 1 | head -1)"
[ -d "$folder" ] || fail "KEEP_WORK did not keep the work folder"
echo "desktop session helpers: all cases passed"
