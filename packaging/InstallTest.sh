#!/bin/sh
# SPDX-FileCopyrightText: The Horvane developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Installs the build into a fresh prefix and checks that every file is in
# its place, that the desktop entry passes desktop-file-validate, that the
# MIME package is taken by update-mime-database and gives *.hvn its type,
# and that the installed program answers --version without a desktop.
# Then makes the Debian package and checks what it holds the way Debian and
# the software centres would: lintian with no error and no warning, the
# AppStream metadata under appstreamcli validate --strict, both manual
# pages rendered by man without a warning, the completion, the icons at
# their sizes under the desktop entry's icon name, the changelog and the
# copyright file.
# Usage: InstallTest.sh BUILD_DIR WORK_DIR BINDIR DATADIR MANDIR APPSTREAM_ID [PACKAGE]
# PACKAGE "no" stops after the install (a sanitizer build is never shipped).
set -u
build=$1 work=$2 bindir=$3 datadir=$4 mandir=$5 appid=$6 package=${7:-yes}
prefix=$work/prefix
rm -rf "$work" && mkdir -p "$work" || exit 1
failed=0
fail() { echo "FAIL: $*"; failed=1; }

cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; echo "FAIL: cmake --install"; exit 1; }

# The files of an install, below its prefix ($1).
check_files() {
  for file in \
    "$bindir/horvane" "$bindir/horvane-cli" \
    "$datadir/applications/horvane.desktop" \
    "$datadir/mime/packages/horvane.xml" \
    "$datadir/icons/hicolor/scalable/apps/horvane.svg" \
    "$datadir/icons/hicolor/48x48/apps/horvane.png" \
    "$datadir/icons/hicolor/128x128/apps/horvane.png" \
    "$datadir/icons/hicolor/256x256/apps/horvane.png" \
    "$datadir/metainfo/$appid.metainfo.xml" \
    "$mandir/man1/horvane.1.gz" "$mandir/man1/horvane-cli.1.gz" \
    "$datadir/bash-completion/completions/horvane-cli" \
    "$datadir/doc/horvane/copyright" "$datadir/doc/horvane/changelog.gz" \
    "$datadir/horvane/help/index.html" \
    "$datadir/horvane/help/entry-minutes.html" \
    "$datadir/horvane/help/entry-hundredths.html" \
    "$datadir/horvane/help/settings.html"; do
    [ -s "$1/$file" ] || fail "missing $file in $2"
  done
  for program in horvane horvane-cli; do
    [ -x "$1/$bindir/$program" ] || fail "$program is not executable in $2"
  done
}
check_files "$prefix" "the install"
# Every page the contents link to is installed.
for page in $(sed -n 's/.*href="\([a-z0-9-]*\.html\)".*/\1/p' "$prefix/$datadir/horvane/help/index.html"); do
  [ -s "$prefix/$datadir/horvane/help/$page" ] || fail "the contents link to a missing $page"
done

if ! command -v desktop-file-validate >/dev/null || ! command -v update-mime-database >/dev/null; then
  echo "SKIP: desktop-file-validate or update-mime-database missing (desktop-file-utils, shared-mime-info)"
  exit 77
fi
desktop-file-validate "$prefix/$datadir/applications/horvane.desktop" || fail "desktop-file-validate"

mkdir -p "$work/mime/packages"
cp "$prefix/$datadir/mime/packages/horvane.xml" "$work/mime/packages/"
update-mime-database "$work/mime" || fail "update-mime-database refused the package"
grep -q '^application/x-horvane:\*\.hvn$' "$work/mime/globs" || fail "*.hvn has no type after update-mime-database"

version=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$prefix/$bindir/horvane" --version) ||
  fail "horvane --version"
case $version in "horvane "[0-9]*) ;; *) fail "horvane --version printed '$version'" ;; esac

# The package.
if [ "$package" = no ]; then
  [ $failed -eq 0 ] && echo "installed and checked under $prefix; no package made of this build"
  exit $failed
fi
for tool in cpack dpkg-deb lintian appstreamcli man; do
  command -v $tool >/dev/null || { echo "SKIP: $tool missing (lintian, appstream, man-db)"; exit 77; }
done
cpack --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; echo "FAIL: cpack"; exit 1; }
deb=$(ls "$work"/package/*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || { cat "$work/cpack.log"; echo "FAIL: cpack made no .deb"; exit 1; }
package_version=$(dpkg-deb -f "$deb" Version)
root=$work/root
dpkg-deb -x "$deb" "$root" || { echo "FAIL: dpkg-deb -x"; exit 1; }
usr=$root/usr
check_files "$usr" "the package"

# Informational tags are shown for a look; errors and warnings fail.
lintian --fail-on error,warning --display-info --tag-display-limit 0 "$deb" >"$work/lintian.raw" 2>&1
lintian_status=$?
grep -v '^running with root privileges is not recommended!$' "$work/lintian.raw" >"$work/lintian.log"
[ $lintian_status -eq 0 ] || fail "lintian: $(cat "$work/lintian.log")"
[ -s "$work/lintian.log" ] && { echo "lintian says:"; sed 's/^/  /' "$work/lintian.log"; }

metainfo=$usr/$datadir/metainfo/$appid.metainfo.xml
appstreamcli validate --strict --no-net "$metainfo" >"$work/appstream.log" 2>&1 ||
  fail "appstreamcli validate --strict: $(cat "$work/appstream.log")"
# The tree as a whole: the desktop entry and the icon the metadata names.
appstreamcli validate-tree --strict --no-net "$root" >"$work/appstream-tree.log" 2>&1 ||
  fail "appstreamcli validate-tree --strict: $(cat "$work/appstream-tree.log")"
grep -q "<id>$appid</id>" "$metainfo" || fail "the metainfo's id is not $appid"
grep -q '<launchable type="desktop-id">horvane.desktop</launchable>' "$metainfo" ||
  fail "the metainfo does not launch horvane.desktop"
grep -q "<release version=\"$package_version\"" "$metainfo" ||
  fail "the metainfo has no release $package_version"

for page in horvane horvane-cli; do
  file=$usr/$mandir/man1/$page.1.gz
  text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$file" 2>"$work/man-$page.err" | col -b)
  [ -s "$work/man-$page.err" ] && fail "man warns about $page(1): $(cat "$work/man-$page.err")"
  for section in NAME SYNOPSIS DESCRIPTION FILES "EXIT STATUS" EXAMPLES "SEE ALSO"; do
    printf '%s\n' "$text" | grep -q "^$section\$" || fail "$page(1) has no $section"
  done
  printf '%s\n' "$text" | grep -qE '^(OPTIONS|COMMANDS)$' || fail "$page(1) has no OPTIONS or COMMANDS"
  printf '%s\n' "$text" | grep -q "^       $page - " || fail "$page(1) names another program"
done

completion=$usr/$datadir/bash-completion/completions/horvane-cli
registered=$(bash -c '. "$1" && complete -p horvane-cli' sh "$completion" 2>&1)
[ "$registered" = "complete -F _horvane_cli horvane-cli" ] ||
  fail "the completion does not complete horvane-cli: $registered"

# The icons are found under the name the desktop entry asks for.
icon=$(sed -n 's/^Icon=//p' "$usr/$datadir/applications/horvane.desktop")
[ -s "$usr/$datadir/icons/hicolor/scalable/apps/$icon.svg" ] || fail "no scalable icon named $icon"
for size in 48 128 256; do
  png=$usr/$datadir/icons/hicolor/${size}x${size}/apps/$icon.png
  # Width and height, big-endian, after the signature and the IHDR header.
  set -- $(od -An -tu1 -j16 -N8 "$png" 2>/dev/null) 0 0 0 0 0 0 0 0
  width=$(( ($1 << 24) + ($2 << 16) + ($3 << 8) + $4 ))
  height=$(( ($5 << 24) + ($6 << 16) + ($7 << 8) + $8 ))
  [ "$width" -eq "$size" ] && [ "$height" -eq "$size" ] ||
    fail "the ${size}x${size} icon is ${width}x${height}"
done

doc=$usr/$datadir/doc/horvane
gzip -t "$doc/changelog.gz" || fail "changelog.gz is not gzip"
newest=$(zcat "$doc/changelog.gz" | head -n 1)
case $newest in
  "horvane ($package_version) "*) ;;
  *) fail "the changelog's newest entry is '$newest', not version $package_version" ;;
esac
head -n 1 "$doc/copyright" | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$' ||
  fail "the copyright file is not machine-readable"

[ $failed -eq 0 ] && echo "installed, packaged and checked under $work"
exit $failed
