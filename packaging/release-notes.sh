#!/bin/sh
# SPDX-FileCopyrightText: The Horvane developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Turns the release notes into what the package ships of them, so the
# notes stay the one place a release is described. Each
# "## VERSION (YYYY-MM-DD)" heading starts a release; under it every
# paragraph and every "- " item is one note; Markdown's backquotes are
# dropped.
#
#   release-notes.sh changelog NOTES PACKAGE MAINTAINER OUT.gz
#     the Debian changelog, each note a "*" item wrapped to 80 columns,
#     gzipped as Debian wants it (best compression, no name or time);
#   release-notes.sh metainfo NOTES TEMPLATE OUT
#     TEMPLATE with its line "@HORVANE_RELEASES@" replaced by the AppStream
#     <release> elements, a paragraph a <p>, items a <ul>.
set -eu
mode=$1 notes=$2

# Prints the notes as records: "R version date", then "P text" or "I text"
# for a paragraph or an item of that release.
records() {
  LC_ALL=C awk '
    function flush() { if (text != "") { gsub(/`/, "", text); print kind " " text }; text = "" }
    /^## / {
      flush()
      if (!match($0, /^## [0-9][0-9A-Za-z.+~-]* \([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]\)[ \t]*$/)) {
        print "release-notes: a release heading must read \"## VERSION (YYYY-MM-DD)\": " $0 > "/dev/stderr"
        bad = 1; exit 1
      }
      day = $3; gsub(/[()]/, "", day)
      print "R " $2 " " day; open = 1; releases++; next
    }
    /^#/ { flush(); open = 0; next }
    !open { next }
    /^[ \t]*$/ { flush(); next }
    /^- / { flush(); kind = "I"; text = substr($0, 3); next }
    { sub(/^[ \t]+/, ""); if (text == "") { kind = "P"; text = $0 } else text = text " " $0 }
    END {
      if (bad) exit 1
      flush()
      if (!releases) { print "release-notes: no release in the notes" > "/dev/stderr"; exit 1 }
    }
  ' "$notes"
}

case $mode in
changelog)
  package=$3 maintainer=$4 out=$5
  trap 'rm -f "$out.records" "$out.txt" "$out.tmp"' EXIT
  records >"$out.records"
  LC_ALL=C awk -v package="$package" -v maintainer="$maintainer" '
    function close_release() { if (when != "") { print ""; print " -- " maintainer "  " when } }
    $1 == "R" {
      close_release()
      command = "date -u -R -d " $3
      when = ""
      if ((command | getline when) <= 0 || when == "") { print "release-notes: no date " $3 > "/dev/stderr"; exit 1 }
      close(command)
      if (NR > 1) print ""
      print package " (" $2 ") stable; urgency=medium"
      print ""
      next
    }
    {
      line = ""; prefix = "  * "
      for (i = 2; i <= NF; i++) {
        if (line != "" && length(prefix line " " $i) > 78) { print prefix line; line = ""; prefix = "    " }
        line = (line == "") ? $i : line " " $i
      }
      if (line != "") print prefix line
    }
    END { close_release() }
  ' "$out.records" >"$out.txt"
  gzip -9 -n -c "$out.txt" >"$out.tmp"
  mv "$out.tmp" "$out"
  ;;
metainfo)
  template=$3 out=$4
  trap 'rm -f "$out.records" "$out.tmp"' EXIT
  records >"$out.records"
  LC_ALL=C awk -v records="$out.records" '
    function escaped(s) { gsub(/&/, "\\&amp;", s); gsub(/</, "\\&lt;", s); gsub(/>/, "\\&gt;", s); return s }
    function end_list() { if (inlist) { print indent "      </ul>"; inlist = 0 } }
    function end_release() { if (open) { end_list(); print indent "    </description>"; print indent "  </release>" }; open = 0 }
    index($0, "@HORVANE_RELEASES@") {
      indent = $0; sub(/@HORVANE_RELEASES@.*/, "", indent)
      print indent "<releases>"
      while ((getline record < records) > 0) {
        kind = substr(record, 1, 1); text = escaped(substr(record, 3))
        if (kind == "R") {
          end_release(); split(text, part, " ")
          print indent "  <release version=\"" part[1] "\" date=\"" part[2] "\">"
          print indent "    <description>"
          open = 1
        } else if (kind == "I") {
          if (!inlist) { print indent "      <ul>"; inlist = 1 }
          print indent "        <li>" text "</li>"
        } else {
          end_list(); print indent "      <p>" text "</p>"
        }
      }
      end_release()
      print indent "</releases>"
      next
    }
    { print }
  ' "$template" >"$out.tmp"
  mv "$out.tmp" "$out"
  ;;
*)
  echo "usage: release-notes.sh changelog|metainfo ..." >&2
  exit 2
  ;;
esac
