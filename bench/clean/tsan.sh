#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2024-2026 The Korvex developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The cleaner's threaded parts (engine, hand-over, page) under ThreadSanitizer.
# Builds the tests in a folder of its own (TSAN_BUILD, default in TMPDIR)
# and fails on any report from our code. QtTest's own watchdog thread is not
# instrumented and is suppressed.
set -euo pipefail
src=$(cd "$(dirname "$0")/../.." && pwd)
build=${TSAN_BUILD:-${TMPDIR:-/tmp}/korvex-clean-tsan}
supp=$build/tsan.supp

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS=-fsanitize=thread -DCMAKE_C_FLAGS=-fsanitize=thread \
    -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread -DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=thread >/dev/null
fi
cmake --build "$build" --target tst_cleaner_engine tst_cleaner_handover tst_cleaner_page -j2 >/dev/null
cat >"$supp" <<'SUPP'
race:QWaitCondition
race:QTest::qRun
SUPP

status=0
for t in tst_cleaner_engine tst_cleaner_handover tst_cleaner_page; do
  log=$build/$t.tsan.log
  if QT_QPA_PLATFORM=offscreen TSAN_OPTIONS="suppressions=$supp halt_on_error=0" \
       "$build/tests/$t" >"$log" 2>&1 && ! grep -q "WARNING: ThreadSanitizer" "$log"; then
    echo "$t: clean ($(grep -m1 '^Totals' "$log"))"
  else
    echo "$t: FAILED, see $log"
    status=1
  fi
done
exit $status
