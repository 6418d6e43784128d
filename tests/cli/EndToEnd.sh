#!/bin/sh
# SPDX-FileCopyrightText: The Horvane developers
# SPDX-License-Identifier: GPL-3.0-or-later

# horvane-cli end to end: the installed program, real files, exit codes.
# Usage: EndToEnd.sh PATH-TO-horvane-cli [SCRATCH-FOLDER]
set -u
cli=$1
scratch=${2:-${TMPDIR:-/tmp}}
mkdir -p "$scratch"
work=$(mktemp -d "$scratch/cli-e2e-XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
  XDG_DATA_HOME="$work/home/.local/share" XDG_DOCUMENTS_DIR="$work/home/Documents"
mkdir -p "$HOME"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
expect_exit() {  # expected-code description command...
  want=$1; what=$2; shift 2
  "$@" >"$work/out" 2>"$work/err"
  got=$?
  [ "$got" -eq "$want" ] || { fail "$what: exit $got, expected $want"; cat "$work/err"; }
}

expect_exit 0 "help" "$cli" --help
expect_exit 0 "version" "$cli" --version
expect_exit 2 "no arguments" "$cli"
expect_exit 2 "unknown command" "$cli" frobnicate

printf 'employee,start,stop\r\nann,8:00,12:00\r\nBOB,22:00,6:00\r\n"o'"'"'brien",09:00,09:30\r\n' \
  >"$work/lines.csv"
expect_exit 0 "import" "$cli" import "$work/lines.csv" -o "$work/week.hvn" \
  --pay-date 2026-03-15 --clock 24
[ -s "$work/week.hvn" ] || fail "import wrote no document"
expect_exit 0 "check of an imported document" "$cli" check "$work/week.hvn"
expect_exit 0 "info" "$cli" info "$work/week.hvn" --json
grep -q '"batch_total_ms":45000000' "$work/out" || fail "info: batch total"
grep -q '"pay_period_ending":"2026-03-15"' "$work/out" || fail "info: pay date"
expect_exit 0 "export" "$cli" export "$work/week.hvn" -o "$work/week.csv"
printf 'Record Number,Employee ID,Start Time,Stop Time,Elapsed,Elapsed Hours\r\n1,ANN,08:00,12:00,4:00,4\r\n2,BOB,22:00,06:00,8:00,8\r\n3,O'"'"'BRIEN,09:00,09:30,:30,0.5\r\n' \
  >"$work/expected.csv"
cmp -s "$work/week.csv" "$work/expected.csv" || fail "export: CSV differs"

expect_exit 0 "report" "$cli" report "$work/week.hvn" -o "$work/week.pdf" --title "Week 11"
head -c 5 "$work/week.pdf" | grep -q '%PDF-' || fail "report: not a PDF"
expect_exit 0 "report of one employee with a quote" "$cli" report "$work/week.hvn" \
  -o "$work/obrien.pdf" --employee "o'brien" --separate-pages --no-shading
[ -s "$work/obrien.pdf" ] || fail "report of one employee: no PDF"
expect_exit 1 "report of an employee without lines" "$cli" report "$work/week.hvn" \
  -o "$work/nobody.pdf" --employee NOBODY
[ ! -e "$work/nobody.pdf" ] || fail "report of nobody: a PDF was written"
expect_exit 2 "report without -o" "$cli" report "$work/week.hvn"
expect_exit 2 "report of a missing file" "$cli" report "$work/absent.hvn" -o "$work/x.pdf"
expect_exit 2 "report to a folder that does not exist" "$cli" report "$work/week.hvn" \
  -o "$work/no/such/folder/week.pdf"

printf 'ann,8:00,25:00\n' >"$work/bad.csv"
expect_exit 1 "import of an invalid time" "$cli" import "$work/bad.csv" -o "$work/bad.hvn"
grep -q 'line 1, column stop' "$work/err" || fail "invalid time: line and column not named"
[ ! -e "$work/bad.hvn" ] || fail "invalid time: a document was written"

# UTF-8 in and out; two spellings of one accented ID are one employee.
printf 'jos\303\251,8:00,9:00\nJOS\303\211,10:00,11:00\n' >"$work/accents.csv"
expect_exit 0 "import of accented IDs" "$cli" import "$work/accents.csv" -o "$work/accents.hvn"
expect_exit 0 "info of accented IDs" "$cli" info "$work/accents.hvn" --json
grep -qF "$(printf '"employees":[{"employee":"JOS\303\211","lines":2,')" "$work/out" ||
  fail "accented IDs: not one employee in UTF-8"

printf 'ann,8:00,9:00\nzo\342\234\223,8:00,9:00\n' >"$work/outside.csv"
expect_exit 1 "import of a character outside Windows-1252" "$cli" import "$work/outside.csv" \
  -o "$work/outside.hvn"
grep -q 'line 2, column employee: the character' "$work/err" ||
  fail "character outside Windows-1252: line and column not named"
[ ! -e "$work/outside.hvn" ] || fail "character outside Windows-1252: a document was written"

head -c 5000 "$work/week.hvn" >"$work/cut.hvn"
expect_exit 1 "info of a truncated document" "$cli" info "$work/cut.hvn"
expect_exit 1 "check of a truncated document" "$cli" check "$work/cut.hvn"
expect_exit 2 "check of a missing file" "$cli" check "$work/absent.hvn"

mkfifo "$work/pipe"
expect_exit 2 "check of a pipe, which must not wait for a writer" timeout 20 "$cli" check "$work/pipe"
expect_exit 0 "export to standard output by name" "$cli" export "$work/week.hvn" -o /dev/stdout
grep -q '^1,ANN,08:00,12:00' "$work/out" || fail "export -o /dev/stdout: no lines"
expect_exit 2 "export over its own document" "$cli" export "$work/week.hvn" -o "$work/week.hvn"
expect_exit 0 "check of the document after that" "$cli" check "$work/week.hvn"

[ ! -e "$HOME/Documents" ] || fail "the tool touched the user's settings folder"

[ "$failures" -eq 0 ] && echo "horvane-cli end to end: all passed"
exit "$failures"
