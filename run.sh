#!/usr/bin/env bash
# SPDX-FileCopyrightText: The Horvane developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Installs what is missing, builds a Release build and starts Horvane,
# passing the arguments on: ./run.sh week.hvn opens that document.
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

if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}${QT_QPA_PLATFORM:-}" ]; then
  echo "Horvane is a desktop program and needs a display (DISPLAY or WAYLAND_DISPLAY)." >&2
  echo "Without one, try: xvfb-run ./run.sh, or the command-line tool $build/cli/horvane-cli." >&2
  exit 1
fi
exec "$build/app/horvane" "$@"
