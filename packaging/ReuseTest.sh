#!/bin/sh
# SPDX-FileCopyrightText: The Horvane developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Every file of the checkout says under which licence it is given and whose
# it is, in its own header or, for files that cannot carry a comment, in
# .reuse/dep5, as `reuse lint` reads them. scripts/spdx-headers.sh gives a
# new file its header.
# Usage: ReuseTest.sh SOURCE_DIR
set -u
command -v reuse >/dev/null || { echo "SKIP: reuse is not installed"; exit 77; }
# Outside git, reuse would read the build folders too.
git -C "$1" rev-parse --is-inside-work-tree >/dev/null 2>&1 ||
  { echo "SKIP: $1 is not a git checkout"; exit 77; }
cd "$1" && reuse lint
