#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2024-2026 The Korvex developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the engine's tests with ThreadSanitizer in a folder of its own and
# runs them: the engine hands its result from its thread to the caller's
# through an atomic, the reader hands blocks to the hasher, and OpenSSL and
# LibRHash are opened by whichever thread needs them first.
#   bench/hash/tsan.sh            folder: ${TMPDIR:-/tmp}/korvex-hash-tsan
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
dir=${TSAN_BUILD:-${TMPDIR:-/tmp}/korvex-hash-tsan}
cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS="-fsanitize=thread" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" \
    -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=thread" >/dev/null
cmake --build "$dir" --target tst_tqarith tst_tqarith_core tst_tqarith_lazy korvex-hash -j2
# Qt is not built for TSan: QtTest's watchdog thread shows up as a race.
supp=$dir/tsan.supp
printf 'race:libQt6Core.so.6\nrace:libQt6Test.so.6\n' >"$supp"
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$supp"
"$dir/tests/tst_tqarith"
"$dir/tests/tst_tqarith_core"
"$dir/tests/tst_tqarith_lazy"
printf abc | "$dir/bin/korvex-hash" sha256 -
