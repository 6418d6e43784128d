#!/usr/bin/env bash
# SPDX-FileCopyrightText: The Horvane developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Installs the Debian packages the build (ccache keeps rebuilds quick), the
# tests and the window need, when missing. Qt 6 Widgets and PrintSupport
# come with qt6-base-dev; the
# platform plugins (a desktop's xcb and the tests' offscreen) with
# qt6-qpa-plugins; DejaVu gives the windows readable faces where the
# designed ones are not installed; poppler-utils reads the report's PDFs
# back in the tests. The desktop's own tools check and refresh the file
# association and the installed desktop entry (desktop-file-utils,
# shared-mime-info, gio from libglib2.0-bin); dpkg-dev lets CPack work out
# the Debian package's dependencies. The package check reads what the
# package holds the way Debian and the software centres would: lintian,
# appstreamcli (appstream), man (man-db), and reuse for the licence notes
# of the sources.
# Sourced by run.sh and test.sh; quick when everything is already there.

HORVANE_PACKAGES=(
  cmake ninja-build g++ pkg-config ccache
  libgtest-dev libgmock-dev
  libbenchmark-dev libsqlite3-dev
  clang libclang-rt-14-dev
  qt6-base-dev qt6-qpa-plugins libgl-dev fonts-dejavu-core
  poppler-utils desktop-file-utils shared-mime-info libglib2.0-bin dpkg-dev
  lintian appstream man-db reuse
)

horvane_missing_packages() {
  local pkg
  for pkg in "${HORVANE_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' ||
      printf '%s\n' "$pkg"
  done
}

horvane_ensure_packages() {
  local missing
  mapfile -t missing < <(horvane_missing_packages)
  [ ${#missing[@]} -eq 0 ] && return 0

  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
      sudo=(sudo -n)
    else
      echo "Horvane needs these Debian packages; please install them: ${missing[*]}" >&2
      return 1
    fi
  fi
  echo "Installing: ${missing[*]}"
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get update -qq &&
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
      "${missing[@]}" >/dev/null
}
