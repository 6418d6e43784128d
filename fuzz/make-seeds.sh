#!/usr/bin/env bash
# Writes the seed corpora that only the engine can make (valid table images
# of several shapes) into fuzz/corpus/. Run it again after a change to the
# file formats, and commit what it writes.
#
#   fuzz/make-seeds.sh [build folder]    (default: build/seeds)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/seeds}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target horvane-fuzz-seeds -- -j"$(nproc)" >/dev/null
"$build/fuzz/horvane-fuzz-seeds" fuzz/corpus/table_image
ls -l fuzz/corpus/table_image
