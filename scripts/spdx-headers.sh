#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2024-2026 The Korvex developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Puts the licence header on every file of the tree that lacks one (tracked
# files and new ones git does not ignore), in the file's own comment syntax:
# after a shebang line, an XML declaration or an HTML doctype, otherwise at
# the top. Running it again changes nothing. Binary files (pictures) and
# the files .reuse/dep5 names are left alone; `reuse lint` tells what is
# left. A text file of a kind this script does not know is named and the
# script fails, so a new kind of file gets a rule here or a line in dep5.
#   scripts/spdx-headers.sh          add the missing headers
#   scripts/spdx-headers.sh --check  only list the files that lack one
set -euo pipefail
cd "$(dirname "$0")/.."

# REUSE-IgnoreStart
COPYRIGHT="SPDX-FileCopyrightText: 2024-2026 The Korvex developers"
LICENCE="SPDX-License-Identifier: GPL-3.0-or-later"
TAG="SPDX-License-Identifier:"
# REUSE-IgnoreEnd

CHECK=0
[ "${1:-}" = --check ] && CHECK=1

# The comment style of a file: hash, slashes, cblock (/* */ a line), xml,
# troff, or nothing.
style_of() {
  local path=$1 name=${1##*/}
  case "$name" in
    CMakeLists.txt | *.cmake | *.sh | *.py | .gitignore | .clang-format | *.desktop | *.desktop.in | *.yml | *.yaml | *.toml | lintian-overrides)
      echo hash ;;
    *.c | *.cpp | *.h | *.hpp | *.cpp.in | *.h.in)
      echo slashes ;;
    *.css | *.map)
      echo cblock ;;
    *.md | *.htm | *.html | *.xml | *.xml.in | *.svg | *.ui)
      echo xml ;;
    *.[1-9])
      echo troff ;;
    *)
      # A script without an extension shows its kind on its first line.
      if head -n 1 "$path" | grep -q '^#!'; then echo hash; fi ;;
  esac
}

# The header lines for a style.
header_for() {
  case "$1" in
    hash) printf '# %s\n# %s\n' "$COPYRIGHT" "$LICENCE" ;;
    slashes) printf '// %s\n// %s\n' "$COPYRIGHT" "$LICENCE" ;;
    cblock) printf '/* %s */\n/* %s */\n' "$COPYRIGHT" "$LICENCE" ;;
    xml) printf '<!--\n%s\n%s\n-->\n' "$COPYRIGHT" "$LICENCE" ;;
    troff) printf '.\\" %s\n.\\" %s\n' "$COPYRIGHT" "$LICENCE" ;;
  esac
}

# How many first lines stay above the header.
keep_above() {
  local first
  first=$(head -n 1 "$1")
  case "$first" in
    '#!'*) echo 1 ;;
    '<?xml'*) echo 1 ;;
    '<!DOCTYPE'* | '<!doctype'*) echo 1 ;;
    *) echo 0 ;;
  esac
}

# The files .reuse/dep5 covers (its globs: * also matches a slash).
covered=()
if [ -f .reuse/dep5 ]; then
  while read -r key rest; do
    [ "$key" = Files: ] || continue
    read -ra globs <<<"$rest"
    covered+=("${globs[@]}")
  done <.reuse/dep5
fi
in_dep5() {
  local g
  for g in "${covered[@]}"; do
    # shellcheck disable=SC2053 # the glob is meant to match
    [[ $1 == $g ]] && return 0
  done
  return 1
}

added=0
missing=0
unknown=()
while IFS= read -r -d '' f; do
  case "$f" in
    LICENSES/* | .reuse/*) continue ;;
  esac
  [ -f "$f" ] && [ ! -L "$f" ] || continue
  [ -s "$f" ] || continue
  # Binary content: dep5 covers it.
  grep -Iq . "$f" || continue
  grep -q "$TAG" "$f" && continue
  in_dep5 "$f" && continue
  style=$(style_of "$f")
  if [ -z "$style" ]; then
    unknown+=("$f")
    continue
  fi
  if [ "$CHECK" -eq 1 ]; then
    echo "no licence header: $f"
    missing=$((missing + 1))
    continue
  fi
  n=$(keep_above "$f")
  tmp=$(mktemp "$f.XXXXXX")
  {
    head -n "$n" "$f"
    header_for "$style"
    tail -n +"$((n + 1))" "$f"
  } >"$tmp"
  chmod --reference="$f" "$tmp"
  mv "$tmp" "$f"
  added=$((added + 1))
done < <(git ls-files -z --cached --others --exclude-standard)

for f in "${unknown[@]}"; do
  echo "no comment style known for $f: give it a rule in $0 or a line in .reuse/dep5" >&2
done
if [ "$CHECK" -eq 1 ]; then
  [ "$missing" -eq 0 ] && [ ${#unknown[@]} -eq 0 ]
  exit
fi
echo "licence header added to $added file(s)"
[ ${#unknown[@]} -eq 0 ]
