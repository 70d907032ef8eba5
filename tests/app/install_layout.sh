#!/usr/bin/env bash
# The installed layout: `cmake --install` into a temporary /usr, then the
# files where desktops and the dynamic loader look for them, both validators
# on the desktop entry and the AppStream data, the run path of korvex, and a
# start of the installed program that keeps its settings in the user's
# folder and opens its libraries from the private one.
# Usage: install_layout.sh BUILD_DIR
set -uo pipefail
BUILD=${1:?build folder}
# shellcheck source-path=SCRIPTDIR source=../common/desktop_session.sh
. "$(dirname "${BASH_SOURCE[0]}")/../common/desktop_session.sh"
WORK=$(mktemp -d)
PID=""
stop_at_exit PID

skip_without desktop-file-validate appstreamcli readelf ldd

PREFIX=$WORK/usr
cmake --install "$BUILD" --prefix "$PREFIX" >"$WORK/install.log" 2>&1 || { cat "$WORK/install.log"; fail "cmake --install"; }

APPID=app.korvex.korvex
expect=(
  bin/korvex
  lib/korvex/libplosk.so lib/korvex/libTqArith.so lib/korvex/libkorvex_gst.so
  share/applications/korvex.desktop
  share/icons/hicolor/scalable/apps/korvex.svg
  share/metainfo/$APPID.metainfo.xml
  share/korvex/help/index.htm
)
# Every help topic the program opens.
topics=$(grep -o '"::/[^"]*"' "$(dirname "$0")/../../base/Utils.h" | tr -d '"' | sed 's|^::/||')
[ -n "$topics" ] || fail "no help topics found in base/Utils.h"
for t in $topics; do expect+=("share/korvex/help/$t"); done
for f in "${expect[@]}"; do
  [ -f "$PREFIX/$f" ] || fail "missing $f"
done
[ -x "$PREFIX/bin/korvex" ] || fail "bin/korvex is not executable"
# Nothing else lands in bin/: the libraries are private.
[ "$(ls "$PREFIX/bin")" = korvex ] || fail "bin/ holds more than korvex: $(ls "$PREFIX/bin")"

desktop-file-validate "$PREFIX/share/applications/korvex.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$PREFIX/share/metainfo/$APPID.metainfo.xml" || fail "appstreamcli validate"
entry=$PREFIX/share/applications/korvex.desktop
grep -qx 'Exec=korvex' "$entry" || fail "the desktop entry does not start korvex from the PATH"
grep -qx 'Icon=korvex' "$entry" || fail "the desktop entry does not name the theme icon"
grep -q '<launchable type="desktop-id">korvex.desktop</launchable>' "$PREFIX/share/metainfo/$APPID.metainfo.xml" ||
  fail "the AppStream data does not name the desktop entry"

# The run path leads from bin/ to the private folder.
runpath=$(readelf -d "$PREFIX/bin/korvex" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')
[ -n "$runpath" ] || fail "korvex has no RUNPATH"
reached=""
IFS=: read -ra dirs <<<"$runpath"
for d in "${dirs[@]}"; do
  d=${d//\$ORIGIN/$PREFIX/bin}
  [ -f "$d/libplosk.so" ] && reached=$(cd "$d" && pwd)
done
[ "$reached" = "$PREFIX/lib/korvex" ] || fail "RUNPATH '$runpath' does not reach lib/korvex"
# Everything installed finds what it links.
for elf in "$PREFIX"/bin/korvex "$PREFIX"/lib/korvex/*.so; do
  missing=$(ldd "$elf" | grep 'not found')
  [ -z "$missing" ] || fail "$elf: $missing"
done

# The installed program, started from the PATH as a user would.
HOMEDIR=$WORK/home
mkdir -p "$HOMEDIR" "$WORK/run"
chmod 700 "$WORK/run"
env -u XDG_CONFIG_HOME HOME="$HOMEDIR" XDG_RUNTIME_DIR="$WORK/run" PATH="$PREFIX/bin:$PATH" \
  QT_QPA_PLATFORM=offscreen LD_DEBUG=files LD_DEBUG_OUTPUT="$WORK/ld" \
  korvex >"$WORK/out.log" 2>&1 &
PID=$!
config=$HOMEDIR/.config/korvex/config.xml
for _ in $(seq 1 600); do
  [ -f "$config" ] && break
  kill -0 "$PID" 2>/dev/null || { cat "$WORK/out.log"; fail "korvex ended before writing $config"; }
  sleep 0.1
done
[ -f "$config" ] || fail "no $config within 60 s"
# It keeps running (a missing companion library would end it), then a
# termination request ends it in order.
for _ in $(seq 1 20); do
  grep -qs "lib/korvex/libplosk.so" "$WORK"/ld.* && break
  sleep 0.1
done
kill -0 "$PID" 2>/dev/null || { cat "$WORK/out.log"; fail "korvex ended on its own"; }
kill -TERM "$PID"
for _ in $(seq 1 300); do
  kill -0 "$PID" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$PID" 2>/dev/null && fail "korvex did not end within 30 s of SIGTERM"
wait "$PID"
rc=$?
PID=""
[ "$rc" -eq 0 ] || { cat "$WORK/out.log"; fail "korvex ended with $rc"; }
grep -q "<bHash>1</bHash>" "$config" || fail "config.xml lacks the saved settings: $(cat "$config")"
grep -qs "file=$PREFIX/lib/korvex/libplosk.so" "$WORK"/ld.* || fail "libplosk.so was not opened from lib/korvex"
[ ! -e "$PREFIX/bin/config" ] || fail "settings were written beside the installed program"
grep -q "Can't find" "$WORK/out.log" && fail "$(cat "$WORK/out.log")"
echo "install layout OK"
