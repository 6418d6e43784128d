#!/usr/bin/env bash
# SPDX-FileCopyrightText: The Horvane developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Gives every file of the checkout that lacks one the two-line licence
# header: whose the file is and under which licence, in the file's own
# comment syntax. Safe to run again at any time: a file that already names
# its licence is left as it is, so new files get their header and nothing
# else changes. Files that cannot carry a comment (pictures, binary corpora,
# fixtures), and those that .reuse/dep5 already covers, are left to
# .reuse/dep5; the script lists any it could not place in either, and
# `reuse lint` is the full check.
# Usage: scripts/spdx-headers.sh
set -euo pipefail
cd "$(dirname "$0")/.."

holder="The Horvane developers"
license="GPL-3.0-or-later"
# Spelt in two parts so that this file is not read as a header itself.
spdx=SPDX
copyright_line="$spdx-FileCopyrightText: $holder"
license_line="$spdx-License-Identifier: $license"

# The patterns of the Files: fields of .reuse/dep5.
dep5_patterns=()
if [ -f .reuse/dep5 ]; then
  in_files=0
  while IFS= read -r line; do
    if [[ $line == Files:* ]]; then
      in_files=1
      line=${line#Files:}
    elif [[ $line == [\ $'\t']* && $in_files -eq 1 ]]; then
      :
    else
      in_files=0
      continue
    fi
    read -r -a words <<<"$line"
    dep5_patterns+=("${words[@]}")
  done <.reuse/dep5
fi

covered_by_dep5() {
  local pattern
  for pattern in "${dep5_patterns[@]}"; do
    # shellcheck disable=SC2053  # the pattern is a glob; "*" spans folders as in dep5
    [[ $1 == $pattern ]] && return 0
  done
  return 1
}

# The comment style of a file, from its name or, failing that, its first
# line: slash, hash, xml, roff, css; nothing when it has none.
comment_style() {
  local path=$1 name=${1##*/}
  case $name in
    *.c | *.cc | *.cpp | *.cxx | *.h | *.hh | *.hpp | *.hxx | *.js | *.mjs | *.ts) echo slash ;;
    CMakeLists.txt | *.cmake | *.sh | *.bash | *.py | *.supp | *.desktop | *.toml | *.yml | *.yaml | \
      *.ini | *.cfg | *.conf | .gitignore | .gitattributes | .clang-format | .clang-tidy | Makefile)
      echo hash ;;
    *.xml | *.xml.in | *.svg | *.qrc | *.ui | *.html | *.htm | *.md) echo xml ;;
    *.[1-8] | *.[1-8].in) echo roff ;;
    *.css) echo css ;;
    *) [[ $(head -c 2 "$path") == '#!' ]] && echo hash ;;
  esac
  return 0
}

# A header line as this script writes it, in any of the comment syntaxes.
header_pattern="^(//|#|<!--|\\.\\\\\"|/\\*) *$spdx-License-Identifier:"

# Writes the header into the file: after a "#!" line, an XML declaration or
# a document type line, which must stay first; a blank line after it where
# the syntax allows one, so the file's own opening comment stays its own.
add_header() {
  local path=$1 style=$2 header first skip=0 blank=1 tmp
  case $style in
    slash) header="// $copyright_line"$'\n'"// $license_line" ;;
    hash) header="# $copyright_line"$'\n'"# $license_line" ;;
    xml) header="<!-- $copyright_line -->"$'\n'"<!-- $license_line -->"; blank=0 ;;
    roff) header=".\\\" $copyright_line"$'\n'".\\\" $license_line"; blank=0 ;;
    css) header="/* $copyright_line */"$'\n'"/* $license_line */" ;;
  esac
  [[ $path == *.md ]] && blank=1
  first=$(head -n 1 "$path")
  case $first in
    '#!'* | '<?xml'* | '<!DOCTYPE'* | '<!doctype'*) skip=1 ;;
  esac
  tmp=$(mktemp "$path.spdx.XXXXXX")
  {
    [ $skip -eq 1 ] && printf '%s\n' "$first"
    printf '%s\n' "$header"
    [ $blank -eq 1 ] && [ -s "$path" ] && [ -n "$(sed -n "$((skip + 1))p" "$path")" ] && echo
    tail -n "+$((skip + 1))" "$path"
  } >"$tmp"
  chmod --reference="$path" "$tmp"
  mv "$tmp" "$path"
}

paths=()
while IFS= read -r -d '' path; do
  [ -f "$path" ] && [ ! -L "$path" ] || continue
  case $path in
    LICENSE | COPYING | LICENSES/* | .reuse/*) continue ;;
  esac
  covered_by_dep5 "$path" || paths+=("$path")
done < <(git ls-files -z --cached --others --exclude-standard)

added=0
unplaced=()
# One grep finds the files without a header, so a run over a tree that has
# them all is quick.
while IFS= read -r -d '' path; do
  style=$(comment_style "$path")
  if [ -z "$style" ] || ! grep -Iq . "$path"; then
    unplaced+=("$path")
    continue
  fi
  add_header "$path" "$style"
  added=$((added + 1))
done < <([ ${#paths[@]} -eq 0 ] || printf '%s\0' "${paths[@]}" |
           xargs -0 grep -L -Z -E -e "$header_pattern" --)

echo "spdx-headers: $added file(s) given a header"
if [ ${#unplaced[@]} -gt 0 ]; then
  echo "spdx-headers: no comment syntax known for these; list them in .reuse/dep5:" >&2
  printf '  %s\n' "${unplaced[@]}" >&2
  exit 1
fi
