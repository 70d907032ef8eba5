#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2024-2026 The Korvex developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The desktop pieces of Korvex on a real X display with openbox and a tray
# (trayer): runs tst_x11_desktop there on the xcb platform.
# Usage: x11_desktop.sh TEST   Exit code 77 (skipped) only when Xvfb or
# openbox is missing.
set -euo pipefail
TEST=$1
# shellcheck source-path=SCRIPTDIR source=../common/desktop_session.sh
. "$(dirname "${BASH_SOURCE[0]}")/../common/desktop_session.sh"
if ! in_session; then
  skip_without Xvfb xvfb-run openbox
  fail_without xdotool xprop xwininfo trayer xlogo timeout
  rerun_on_xvfb 110 44 800x600x24 "$0" "$@"
fi

WORK=$(mktemp -d)
TRAYER="" WM=""
stop_at_exit TRAYER WM
private_session
export ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=xcb

start_openbox
trayer --edge bottom --align right --widthtype pixel --width 60 --height 24 >/dev/null 2>&1 &
TRAYER=$!
# The test waits (bounded) for the tray to be there.

"$TEST" || fail "tst_x11_desktop failed"
echo "PASS"
