#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2024-2026 The Korvex developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Every file of the tree states its licence as `reuse lint` checks it (a new
# file without a header fails here), and scripts/spdx-headers.sh puts the
# header on each kind of file so that reuse reads it: on a small repository
# of its own, where it must keep shebangs, XML declarations, doctypes and
# modes in place, and change nothing when run again.
# Usage: reuse_lint.sh SOURCE_DIR
set -uo pipefail
SRC=${1:?source folder}
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
command -v reuse >/dev/null || { echo "reuse is not installed: skipped"; exit 77; }
command -v git >/dev/null || { echo "git is not installed: skipped"; exit 77; }
# The tree is what git tracks or would track; an unpacked archive holding a
# build folder is no such tree.
git -C "$SRC" rev-parse --is-inside-work-tree >/dev/null 2>&1 ||
  { echo "$SRC is not a git work tree: skipped"; exit 77; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

# 1. The tree.
if ! reuse --root "$SRC" lint >"$WORK/tree.log" 2>&1; then
  grep -v '^$' "$WORK/tree.log" | head -n 60
  fail "reuse lint fails on $SRC (scripts/spdx-headers.sh adds the missing headers)"
fi

# 2. The script, on files of every kind it knows.
R=$WORK/repo
mkdir -p "$R/scripts" "$R/sub" "$R/.reuse" "$R/LICENSES"
cp "$SRC/scripts/spdx-headers.sh" "$R/scripts/"
cp "$SRC/LICENSES/GPL-3.0-or-later.txt" "$R/LICENSES/"
git -C "$R" init -q
printf '#!/bin/sh\necho run\n' >"$R/sub/run.sh"
chmod 755 "$R/sub/run.sh"
printf '#!/usr/bin/env bash\necho ci\n' >"$R/sub/ci"
chmod 755 "$R/sub/ci"
printf '#pragma once\nint f();\n' >"$R/sub/a.h"
printf 'int f() { return 1; }\n' >"$R/sub/a.cpp"
printf 'int g(void) { return 2; }' >"$R/sub/b.c" # no last newline
printf 'add_library(a a.cpp)\n' >"$R/sub/CMakeLists.txt"
printf '# Title\n\nText.\n' >"$R/README.md"
printf '<!DOCTYPE html>\n<html><body>x</body></html>\n' >"$R/sub/page.htm"
printf '<?xml version="1.0" encoding="UTF-8"?>\n<svg xmlns="http://www.w3.org/2000/svg"/>\n' >"$R/sub/icon.svg"
printf 'body { color: red; }\n' >"$R/sub/style.css"
printf '{ global: f; local: *; };\n' >"$R/sub/exports.map"
printf '[Desktop Entry]\nType=Application\nName=A\nExec=a\n' >"$R/sub/a.desktop.in"
printf '.TH A 1\n.SH NAME\na\n' >"$R/sub/a.1"
printf '\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR' >"$R/sub/shot.png"
printf 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n\nFiles: sub/*.png\nCopyright: 2026 Someone\nLicense: GPL-3.0-or-later\n' >"$R/.reuse/dep5"
git -C "$R" add -A
# A file git does not track yet is also the tree's.
printf 'int h();\n' >"$R/sub/new.h"

"$R/scripts/spdx-headers.sh" >"$WORK/first.log" 2>&1 || { cat "$WORK/first.log"; fail "spdx-headers.sh failed"; }
reuse --root "$R" lint >"$WORK/repo.log" 2>&1 || { cat "$WORK/repo.log"; fail "reuse lint fails after spdx-headers.sh"; }
first_line() { head -n 1 "$R/$1"; }
[ "$(first_line sub/run.sh)" = '#!/bin/sh' ] || fail "the shebang of run.sh moved: $(first_line sub/run.sh)"
[ "$(first_line sub/ci)" = '#!/usr/bin/env bash' ] || fail "the shebang of ci moved"
[ "$(first_line sub/icon.svg)" = '<?xml version="1.0" encoding="UTF-8"?>' ] || fail "the XML declaration moved"
[ "$(first_line sub/page.htm)" = '<!DOCTYPE html>' ] || fail "the doctype moved"
[ "$(stat -c %a "$R/sub/run.sh")" = 755 ] || fail "run.sh lost its mode"
[ "$("$R/sub/run.sh")" = run ] || fail "run.sh no longer runs"
# REUSE-IgnoreStart
grep -q '^// SPDX-License-Identifier: GPL-3.0-or-later$' "$R/sub/a.h" || fail "a.h: $(cat "$R/sub/a.h")"
# REUSE-IgnoreEnd
tail -n 1 "$R/sub/b.c" | grep -qx 'int g(void) { return 2; }' || fail "b.c lost its text: $(cat "$R/sub/b.c")"
grep -q 'SPDX' "$R/sub/shot.png" && fail "a header was written into a picture"
if command -v desktop-file-validate >/dev/null; then
  cp "$R/sub/a.desktop.in" "$WORK/a.desktop"
  desktop-file-validate "$WORK/a.desktop" || fail "the header broke the desktop entry"
fi

# Again: nothing changes.
git -C "$R" add -A
"$R/scripts/spdx-headers.sh" >"$WORK/second.log" 2>&1 || { cat "$WORK/second.log"; fail "second run failed"; }
git -C "$R" diff --quiet || { git -C "$R" diff | head -n 40; fail "a second run changed files"; }
grep -q 'added to 0 file' "$WORK/second.log" || fail "second run: $(cat "$WORK/second.log")"

# A text file of a kind the script does not know is named, and it fails.
printf 'data\n' >"$R/sub/table.dat"
if "$R/scripts/spdx-headers.sh" >"$WORK/third.log" 2>&1; then
  fail "spdx-headers.sh passed over sub/table.dat"
fi
grep -q 'sub/table.dat' "$WORK/third.log" || fail "the unknown file was not named: $(cat "$WORK/third.log")"
echo "reuse lint OK"
