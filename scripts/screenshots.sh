#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2024-2026 The Korvex developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Makes the pictures of the six pages that the AppStream data names and the
# README shows (data/screenshots/*.png) again: builds Korvex (the Release
# build of `scripts/korvex.sh run`), starts it on a virtual display with
# openbox, with its own settings, home and clock (no personal data shows),
# picks each page with its real Ctrl+Numpad key and saves the window.
#   scripts/screenshots.sh [BUILD_DIR]   (default: build/)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$ROOT/build}
OUT=$ROOT/data/screenshots
# shellcheck source=../tests/common/desktop_session.sh
. "$ROOT/tests/common/desktop_session.sh"

if ! in_session; then
  fail_without Xvfb xvfb-run openbox xdotool xwd xwininfo xlogo python3 faketime timeout
  cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DKORVEX_TESTS=OFF >/dev/null
  cmake --build "$BUILD" -j2 --target korvex plosk TqArith korvex_gst korvex_help
  rerun_on_xvfb 300 140 1024x768x24 "$0" "$BUILD"
fi

WORK=$(mktemp -d)
PID="" WM=""
stop_at_exit PID WM
fail_report() { cat "$WORK/korvex.log" 2>/dev/null || true; }

# A private copy, so its config/ is not the build's.
APP=$WORK/Korvex
mkdir -p "$APP/config"
cp "$BUILD/bin/korvex" "$BUILD"/bin/*.so "$APP/"
cp -r "$BUILD/bin/help" "$APP/"
private_session
export HOME=$WORK/home TZ=Europe/London LANG=C.UTF-8 LC_ALL=C.UTF-8
mkdir -p "$HOME"
# Nothing of this machine's buses: no power-off can reach a real logind.
export DBUS_SESSION_BUS_ADDRESS=unix:path=$WORK/no-session-bus
export DBUS_SYSTEM_BUS_ADDRESS=unix:path=$WORK/no-system-bus
export KORVEX_AUDIO_SINK=fake ASAN_OPTIONS=detect_leaks=0
# The clock stands at a fixed time and runs on from there.
FAKETIME_LIB=$(find /usr/lib -name libfaketime.so.1 -path '*faketime*' -print -quit)
[ -n "$FAKETIME_LIB" ] || fail "libfaketime.so.1 not found"
DAY=2026-12-18
NOW="$DAY 09:41:00"
at() { date -d "$DAY $1" +%s; }
t1=$(at 06:45) t2=$(at 12:30) t3=$(at 17:00) t4=$(at 23:30)

# Three cities, three alarms and a power-off at 23:30, which a run of a
# minute at 09:41 never reaches.
cat >"$APP/config/timer.xml" <<XML
<?xml version="1.0" ?><xmlRoot><TIMER><city_num>3</city_num><city01>131</city01><city02>37</city02><city03>112</city03><alarm_num>3</alarm_num><alarm01.check>1</alarm01.check><alarm01.time>$t1</alarm01.time><alarm01.mode>62</alarm01.mode><alarm01.sound_type>0</alarm01.sound_type><alarm01.sound></alarm01.sound><alarm02.check>1</alarm02.check><alarm02.time>$t2</alarm02.time><alarm02.mode>65</alarm02.mode><alarm02.sound_type>0</alarm02.sound_type><alarm02.sound></alarm02.sound><alarm03.check>0</alarm03.check><alarm03.time>$t3</alarm03.time><alarm03.mode>1</alarm03.mode><alarm03.sound_type>0</alarm03.sound_type><alarm03.sound></alarm03.sound><shut_enable>1</shut_enable><shut_time>$t4</shut_time></TIMER></xmlRoot>
XML
# A play list of a few tracks (the list shows the paths, which need not
# exist for that), and three sets of patterns for the cleaner.
tracks=("Morning Light.mp3" "Harbour Walk.mp3" "Slow River.ogg" "Night Train.flac")
{
  printf '<?xml version="1.0" ?><xmlRoot><MEDIA>'
  for i in "${!tracks[@]}"; do
    printf '<media%03d>%s</media%03d>' "$i" "/home/user/Music/${tracks[$i]}" "$i"
  done
  printf '<random>0</random><repeat>1</repeat><media_num>%d</media_num><volumn>-1200</volumn></MEDIA></xmlRoot>' "${#tracks[@]}"
} >"$APP/config/media.xml"
printf '<?xml version="1.0" ?><xmlRoot><AUTODEL><match00>*.tmp;*.bak;*~</match00><match01>*.log</match01><match02>Thumbs.db;.DS_Store</match02><match_num>3</match_num><match_current>0</match_current><bMoveToTrash>1</bMoveToTrash></AUTODEL></xmlRoot>' \
  >"$APP/config/autodel.xml"

start_openbox
# NO_FAKE_STAT: libfaketime's faked stat() can hold the GUI thread for seconds.
FAKETIME="@$NOW" NO_FAKE_STAT=1 LD_PRELOAD=$FAKETIME_LIB "$APP/korvex" >"$WORK/korvex.log" 2>&1 &
PID=$!
wait_up_to 300 "the window did not appear" find_window --name '^Korvex$'
WID=$FOUND
xdotool windowactivate --sync "$WID" >/dev/null 2>&1 || true

# Openbox's frame: the window's ancestor that is a child of the root.
frame_of() {
  local w=$1 root parent
  root=$(xwininfo -root | awk '/Window id:/ {print $4}')
  for _ in 1 2 3 4 5 6; do
    parent=$(xwininfo -children -id "$w" | awk '/Parent window id:/ {print $4}')
    [ -z "$parent" ] || [ "$parent" = "$root" ] && break
    w=$parent
  done
  echo "$w"
}
dump() { xwd -silent -id "$FRAME" -out "$1"; }
# Polls until the window no longer looks like the dump $1: the key took
# effect and the new page is painted.
changed_from() { dump "$WORK/now.xwd" && ! cmp -s "$1" "$WORK/now.xwd"; }

# The hash page digests a file with a known SHA-1 and compares it with
# that value: clicks on its fields (window coordinates) and typed text.
fill_hash_page() {
  local file=/usr/share/common-licenses/GPL-3 sum
  sum=$(sha1sum "$file" | cut -c1-40)
  xdotool mousemove --window "$WID" 470 109 click 1 type --delay 10 "$file"
  xdotool mousemove --window "$WID" 387 177 click 1 type --delay 10 "$sum"
  dump "$WORK/typed.xwd"
  xdotool mousemove --window "$WID" 731 213 click 1 mousemove --window "$WID" 400 420
  wait_up_to 100 "the hash page showed no digest" changed_from "$WORK/typed.xwd"
  sleep 0.5
}

FRAME=$(frame_of "$WID")
# The first page shows at start; its clock ticks once a second, so a
# changed picture tells that it paints.
dump "$WORK/before.xwd"
wait_up_to 100 "the alarm clock page did not paint" changed_from "$WORK/before.xwd"

# Ctrl+Numpad1..6: alarm clock, hash, delete file, player, settings, about.
pages=(alarm-clock hash delete-file player settings about)
for i in "${!pages[@]}"; do
  if [ "$i" -gt 0 ]; then
    cp "$WORK/${pages[$((i - 1))]}.xwd" "$WORK/before.xwd"
    xdotool key --clearmodifiers "ctrl+KP_$((i + 1))"
    wait_up_to 100 "ctrl+KP_$((i + 1)) did not show the ${pages[$i]} page" changed_from "$WORK/before.xwd"
  fi
  # A page built on its first showing may still be laying out its controls.
  sleep 0.5
  if [ "${pages[$i]}" = hash ]; then fill_hash_page; fi
  dump "$WORK/${pages[$i]}.xwd"
  python3 "$ROOT/bench/clock/xwd2png.py" "$WORK/${pages[$i]}.xwd" "$WORK/${pages[$i]}.png"
done

mkdir -p "$OUT"
for p in "${pages[@]}"; do
  cp "$WORK/$p.png" "$OUT/$p.png"
done
echo "saved: ${pages[*]/%/.png} in $OUT"
