#!/usr/bin/env bash
# SPDX-FileCopyrightText: The Horvane developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Writes the seed corpora that only the program can make (valid documents
# and time table images of several shapes: empty, one line, thousands of
# lines, many employees, deleted lines) into fuzz/corpus/. Run it again after
# a change to the file formats, and commit what it writes.
#
#   fuzz/make-seeds.sh [build folder]    (default: build/seeds)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/seeds}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target horvane-fuzz-seeds -- -j"$(nproc)"
"$build/fuzz/horvane-fuzz-seeds" fuzz/corpus
ls -l fuzz/corpus/document fuzz/corpus/table_image
