#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2024-2026 The Korvex developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The installed layout: `cmake --install` into a temporary /usr, then the
# files where desktops and the dynamic loader look for them, both validators
# on the desktop entry and the AppStream data (its screenshots in the
# repository, its releases the changelog's), the manual page and what
# --help and --version say, the run path of korvex, and a start of the
# installed program that keeps its settings in the user's folder and opens
# its libraries from the private one.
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
  share/man/man1/korvex.1.gz
  share/doc/korvex/copyright share/doc/korvex/changelog.Debian.gz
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
META=$PREFIX/share/metainfo/$APPID.metainfo.xml
# Clean even to the pedantic eye: not one remark.
appstreamcli validate --pedantic --no-net "$META" >"$WORK/as.log" 2>&1 || { cat "$WORK/as.log"; fail "appstreamcli validate"; }
grep -Eq '^[EWIP]: ' "$WORK/as.log" && { cat "$WORK/as.log"; fail "appstreamcli validate --pedantic has remarks"; }
# Every screenshot it names is a picture kept in the repository.
SRC=$(cd "$(dirname "$0")/../.." && pwd)
shots=$(grep -o '<image type="source">[^<]*</image>' "$META" | sed 's|.*/\([^/<]*\)</image>|\1|')
[ "$(echo "$shots" | wc -w)" -ge 6 ] || fail "fewer than six screenshots named: $shots"
for shot in $shots; do
  [ "$(head -c 8 "$SRC/data/screenshots/$shot" 2>/dev/null | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] ||
    fail "the screenshot $shot is not a PNG in data/screenshots/"
done
# The releases are the changelog's, dated by its entries.
if command -v dpkg-parsechangelog >/dev/null; then
  cl_version=$(dpkg-parsechangelog -l "$SRC/packaging/changelog" -S Version)
  cl_date=$(date -u -d "$(dpkg-parsechangelog -l "$SRC/packaging/changelog" -S Date)" +%F)
  grep -q "<release version=\"${cl_version%-*}\" date=\"$cl_date\">" "$META" ||
    fail "the first release is not the changelog's ${cl_version%-*} of $cl_date: $(grep '<release ' "$META")"
fi
grep -q '<project_license>GPL-3.0-or-later</project_license>' "$META" || fail "no project_license"
head -n 1 "$PREFIX/share/doc/korvex/copyright" | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "the copyright file is not machine-readable"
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

# --help and --version answer without a display, name the licence, and
# every option --help lists is in the manual page, which man renders
# without a warning.
for opt in --help --version; do
  env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM= "$PREFIX/bin/korvex" "$opt" >"$WORK/opt.log" 2>&1 ||
    { cat "$WORK/opt.log"; fail "korvex $opt failed"; }
  grep -q 'GPL-3.0-or-later' "$WORK/opt.log" || fail "korvex $opt does not name the licence: $(cat "$WORK/opt.log")"
done
grep -qx "Korvex ${cl_version%-*}" <(head -n 1 "$WORK/opt.log") || [ -z "${cl_version:-}" ] ||
  fail "korvex --version is not the changelog's ${cl_version%-*}: $(head -n 1 "$WORK/opt.log")"
PAGE=$PREFIX/share/man/man1/korvex.1.gz
gzip -t "$PAGE" || fail "korvex.1.gz is not gzip"
options=$(env -u DISPLAY "$PREFIX/bin/korvex" --help | grep -o -- '^ *--[a-z-]*' | tr -d ' ')
[ -n "$options" ] || fail "korvex --help lists no options"
zcat "$PAGE" | sed 's/\\-/-/g' >"$WORK/korvex.1" || fail "korvex.1.gz cannot be read"
for opt in $options; do
  grep -q -- "^\.B $opt\$" "$WORK/korvex.1" || fail "the manual page does not describe $opt"
done
if command -v man >/dev/null; then
  MANWIDTH=80 man --warnings -l "$PAGE" >"$WORK/man.txt" 2>"$WORK/man.err" || fail "man failed: $(cat "$WORK/man.err")"
  [ ! -s "$WORK/man.err" ] || fail "man warns: $(cat "$WORK/man.err")"
  for section in NAME SYNOPSIS DESCRIPTION OPTIONS FILES ENVIRONMENT; do
    grep -q "^$section" "$WORK/man.txt" || fail "the manual page has no $section"
  done
fi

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
