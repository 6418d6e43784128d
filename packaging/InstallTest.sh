#!/bin/sh
# Installs the build into a fresh prefix and checks that every file is in
# its place, that the desktop entry passes desktop-file-validate, that the
# MIME package is taken by update-mime-database and gives *.hvn its type,
# and that the installed program answers --version without a desktop.
# Usage: InstallTest.sh BUILD_DIR WORK_DIR BINDIR DATADIR
set -u
build=$1 work=$2 bindir=$3 datadir=$4
prefix=$work/prefix
rm -rf "$work" && mkdir -p "$work" || exit 1
failed=0
fail() { echo "FAIL: $*"; failed=1; }

cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; echo "FAIL: cmake --install"; exit 1; }

for file in \
  "$bindir/horvane" "$bindir/horvane-cli" \
  "$datadir/applications/horvane.desktop" \
  "$datadir/mime/packages/horvane.xml" \
  "$datadir/icons/hicolor/scalable/apps/horvane.svg" \
  "$datadir/horvane/help/index.html" \
  "$datadir/horvane/help/entry-minutes.html" \
  "$datadir/horvane/help/entry-hundredths.html" \
  "$datadir/horvane/help/settings.html"; do
  [ -s "$prefix/$file" ] || fail "missing $file"
done
for program in horvane horvane-cli; do
  [ -x "$prefix/$bindir/$program" ] || fail "$program is not executable"
done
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

[ $failed -eq 0 ] && echo "installed and checked under $prefix"
exit $failed
