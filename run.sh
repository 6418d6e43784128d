#!/usr/bin/env bash
# Installs what is missing, builds a Release build and starts Horvane.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/ensure-packages.sh
horvane_ensure_packages

build=build/release
if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHORVANE_TESTS=OFF >/dev/null
fi
cmake --build "$build" -- -j"$(nproc)" | grep -v '^ninja: no work to do' || true
test "${PIPESTATUS[0]}" -eq 0

if [ -x "$build/app/horvane" ]; then
  exec "$build/app/horvane" "$@"
elif [ -x "$build/cli/horvane-cli" ]; then
  # Until the main window exists the command-line tool is the program; with
  # nothing to do it says how to use it.
  [ $# -gt 0 ] || set -- --help
  exec "$build/cli/horvane-cli" "$@"
else
  echo "Built the Horvane libraries:"
  find "$build" -maxdepth 2 -name 'libhorvane_*.a' -printf '  %f\n' | sort
  echo "The program itself is not there yet."
fi
