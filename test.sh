#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/ensure-packages.sh
horvane_ensure_packages

build=build/test
werror=${HORVANE_WERROR:-OFF}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DHORVANE_WERROR="$werror" >/dev/null
cmake --build "$build" -- -j"$(nproc)"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" --timeout 300
