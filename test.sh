#!/usr/bin/env bash
# SPDX-FileCopyrightText: The Horvane developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Installs what is missing, builds everything and runs the whole test suite:
# first the normal build, then the same suites built with AddressSanitizer and
# UndefinedBehaviorSanitizer. Set HORVANE_SANITIZE=0 to skip the second pass.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/ensure-packages.sh
horvane_ensure_packages

werror=${HORVANE_WERROR:-OFF}
jobs=$(nproc)
status=0

run_suite() {
  local build=$1
  shift
  echo "== $build"
  cmake -S . -B "$build" -G Ninja -DHORVANE_WERROR="$werror" "$@" >/dev/null
  cmake --build "$build" -- -j"$jobs"
  ctest --test-dir "$build" --output-on-failure -j"$jobs" --timeout 600 || status=1
}

run_suite build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHORVANE_BENCH=ON
if [ "${HORVANE_SANITIZE:-1}" != 0 ]; then
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    run_suite build/asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHORVANE_SANITIZE=ON -DHORVANE_BENCH=OFF
fi
exit $status
