#!/usr/bin/env bash
# SPDX-FileCopyrightText: The Horvane developers
# SPDX-License-Identifier: GPL-3.0-or-later

# The manual pages and the bash completion name the commands and options
# that `--help` names, each under the commands that take it, and no others:
# the three are written by hand, and this is where they meet.
# Usage: OptionsTest.sh HORVANE HORVANE_CLI MAN_DIR COMPLETION
set -u
horvane=$1 cli=$2 man=$3 completion=$4
failed=0

# The option names in text: "-o", "--pay-date"; not the dashes inside
# words ("horvane-cli", "UTF-8", "YYYY-MM-DD").
option_names() {
  grep -oE '(^|[^A-Za-z0-9-])--?[a-z][a-z0-9-]*' | sed 's/^[^-]*//' | sort -u | tr '\n' ' '
}

# A manual page's section as plain lines: roff's escaped dashes and font
# changes taken out.
man_section() {
  awk -v name="$2" '/^\.SH / { inside = ($2 == name); next } inside' "$1" |
    sed -e 's/\\-/-/g' -e 's/\\f[BIRP]//g'
}

# The lines of a section that head an entry: the line after each ".TP".
tags() { awk 'tag { print; tag = 0 } /^\.TP/ { tag = 1 }'; }

same() { # what, expected, actual
  if [ "$2" != "$3" ]; then
    echo "FAIL: $1"
    echo "  --help:  $2"
    echo "  other:   $3"
    failed=1
  fi
}

# horvane: two options and no commands.
help=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen "$horvane" --help) ||
  { echo "FAIL: horvane --help"; exit 1; }
same "horvane(1) OPTIONS" "$(option_names <<<"$help")" \
  "$(man_section "$man/horvane.1" OPTIONS | tags | option_names)"

# horvane-cli: each command's synopsis names the options it takes; the
# options for all of them come after "Options:".
help=$("$cli" --help) || { echo "FAIL: horvane-cli --help"; exit 1; }
declare -A takes=()
commands=""
section=""
while IFS= read -r line; do
  case $line in
    Commands:) section=commands; continue ;;
    Options:) section=options; continue ;;
    "") [ "$section" = options ] && section="" ;;
  esac
  if [ "$section" = commands ]; then
    if [[ $line =~ ^\ \ ([a-z]+)(\ |$) ]]; then
      command=${BASH_REMATCH[1]}
      commands+="$command "
      takes[$command]=$(option_names <<<"$line")
    elif [[ $line =~ ^\ {7,}\[ ]]; then
      takes[$command]+=$(option_names <<<"$line")
    fi
  elif [ "$section" = options ]; then
    takes[_all]+=$(option_names <<<"$line")
  fi
done <<<"$help"
[ -n "$commands" ] || { echo "FAIL: no commands in horvane-cli --help"; exit 1; }
for command in "${!takes[@]}"; do
  takes[$command]=$(tr ' ' '\n' <<<"${takes[$command]}" | grep . | sort -u | tr '\n' ' ')
done

all=$(printf '%s\n' "${takes[@]}" | option_names)
same "horvane-cli(1) OPTIONS" "$all" "$(man_section "$man/horvane-cli.1" OPTIONS | tags | option_names)"
same "horvane-cli(1) COMMANDS" "$(tr ' ' '\n' <<<"$commands" | grep . | sort | tr '\n' ' ')" \
  "$(man_section "$man/horvane-cli.1" COMMANDS | tags | awk '{ print $1 }' | sort | tr '\n' ' ')"

# In the page each option's entry starts with the commands that take it,
# "(export, import, report)"; the options of no command have none.
sorted_words() { tr ' ' '\n' | grep . | sort | tr '\n' ' '; }
while IFS=$'\t' read -r option users; do
  expected=""
  for command in $commands; do
    [[ " ${takes[$command]} " == *" $option "* ]] && expected+="$command "
  done
  same "horvane-cli(1): the commands that take $option" "$(sorted_words <<<"$expected")" \
    "$(sorted_words <<<"$users")"
done < <(man_section "$man/horvane-cli.1" OPTIONS | awk '
  function flush() { if (option != "") print option "\t" users; option = "" }
  /^\.TP/ { flush(); state = 1; next }
  state == 1 { match($0, /--?[a-z][a-z0-9-]*/); option = substr($0, RSTART, RLENGTH); users = ""
               state = 2; next }
  state == 2 { if ($0 ~ /^\.RB \(/) { line = $0; sub(/^\.RB /, "", line); gsub(/[",()]/, " ", line)
                                      users = line }
               state = 3 }
  END { flush() }')

# The completion offers the same commands and, after "-", each command's
# options.
complete_words() {
  bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _horvane_cli
           printf "%s\n" "${COMPREPLY[@]}"' completion "$completion" "$@" | grep . | sort | tr '\n' ' '
}
same "completion of the first word" \
  "$(tr ' ' '\n' <<<"$commands ${takes[_all]}" | grep . | sort | tr '\n' ' ')" \
  "$(complete_words horvane-cli "")"
for command in $commands; do
  same "completion of $command's options" "${takes[$command]}" \
    "$(complete_words horvane-cli "$command" "-")"
done

[ $failed -eq 0 ] && echo "the manual pages and the completion agree with --help"
exit $failed
