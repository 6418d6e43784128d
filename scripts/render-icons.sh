#!/usr/bin/env bash
# SPDX-FileCopyrightText: The Horvane developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Renders the desktop icon's PNGs, at the sizes desktops and software
# centres ask for, from packaging/horvane.svg into packaging/icons/. The
# PNGs are kept in the repository so that building needs no SVG renderer;
# run this again after changing the SVG and commit what it wrote.
# rsvg-convert comes from librsvg2-bin, installed here when missing.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/ensure-packages.sh
HORVANE_PACKAGES=(librsvg2-bin)
horvane_ensure_packages

for size in 48 128 256; do
  mkdir -p "packaging/icons/${size}x${size}"
  rsvg-convert --width "$size" --height "$size" --keep-aspect-ratio \
    --output "packaging/icons/${size}x${size}/horvane.png" packaging/horvane.svg
  echo "packaging/icons/${size}x${size}/horvane.png"
done
