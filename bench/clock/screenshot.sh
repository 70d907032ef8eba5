#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2024-2026 The Korvex developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The alarm clock page on a virtual desktop (Xvfb + openbox) with three
# cities, two alarms and the power-off line, saved as a PNG. The power-off
# time is 03:30:00 and the program runs a few seconds: it never falls due.
#   bench/clock/screenshot.sh BUILD_DIR OUT.png [DISPLAY_NUMBER]   (default :32)
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
BUILD=$1 OUT=$2 NUM=${3:-32}
WORK=$(mktemp -d)
XVFB= WM= APP=
cleanup() {
  # Korvex writes its settings as it ends: let it finish before the folder goes.
  for p in $APP $WM $XVFB; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done
  rm -rf "$WORK"
}
trap cleanup EXIT
# A private copy, so its config/ is not the build's.
cp "$BUILD/bin/korvex" "$BUILD"/bin/*.so "$WORK/"
cp -r "$BUILD/bin/help" "$WORK/" 2>/dev/null || true
mkdir -p "$WORK/config" "$WORK/run" && chmod 700 "$WORK/run"
t1=$(date -d "today 07:30:00" +%s) t2=$(date -d "today 21:15:30" +%s) t3=$(date -d "today 03:30:00" +%s)
cat > "$WORK/config/timer.xml" <<XML
<?xml version="1.0" ?><xmlRoot><TIMER><city_num>3</city_num><city01>131</city01><city02>37</city02><city03>112</city03><alarm_num>2</alarm_num><alarm01.check>1</alarm01.check><alarm01.time>$t1</alarm01.time><alarm01.mode>62</alarm01.mode><alarm01.sound_type>2</alarm01.sound_type><alarm01.sound>/usr/share/sounds/alarm.wav</alarm01.sound><alarm02.check>1</alarm02.check><alarm02.time>$t2</alarm02.time><alarm02.mode>65</alarm02.mode><alarm02.sound_type>0</alarm02.sound_type><alarm02.sound>/home/me/Music/bell.mp3</alarm02.sound><shut_enable>1</shut_enable><shut_time>$t3</shut_time></TIMER></xmlRoot>
XML
export DISPLAY=:$NUM XDG_RUNTIME_DIR=$WORK/run XDG_CONFIG_HOME=$WORK/cfg
Xvfb ":$NUM" -screen 0 1024x700x24 >/dev/null 2>&1 & XVFB=$!
sleep 1
openbox >/dev/null 2>&1 & WM=$!
sleep 1
"$WORK/korvex" >/dev/null 2>&1 & APP=$!
sleep 4
xwd -root -silent -out "$WORK/screen.xwd"
python3 "$HERE/xwd2png.py" "$WORK/screen.xwd" "$OUT"
echo "saved $OUT"
