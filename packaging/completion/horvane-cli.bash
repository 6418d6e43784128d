# SPDX-FileCopyrightText: The Horvane developers
# SPDX-License-Identifier: GPL-3.0-or-later

# bash completion for horvane-cli: the commands, each command's options and
# their fixed values, documents (*.hvn) where a document is read, CSV files
# for import. Uses bash's own compgen only, so it works with or without the
# bash-completion package that loads it.

_horvane_cli_files() {
  # $1: the extension wanted; folders too, so the path can be walked.
  local IFS=$'\n'
  compopt -o filenames 2>/dev/null
  COMPREPLY+=($(compgen -d -- "$cur"))
  COMPREPLY+=($(compgen -f -X "!*.$1" -- "$cur"))
}

_horvane_cli() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
  local commands="info export check import pay report"
  COMPREPLY=()

  if [[ $COMP_CWORD -eq 1 ]]; then
    COMPREPLY=($(compgen -W "$commands --help --version" -- "$cur"))
    return 0
  fi

  local command=${COMP_WORDS[1]}
  # "--format=js" reaches us as "--format", "=" and "js".
  [[ $prev == = && $COMP_CWORD -ge 3 ]] && prev=${COMP_WORDS[COMP_CWORD - 2]}
  case $prev in
    --format)
      if [[ $command == pay ]]; then
        COMPREPLY=($(compgen -W "text csv json" -- "$cur"))
      else
        COMPREPLY=($(compgen -W "csv json" -- "$cur"))
      fi
      return 0
      ;;
    --clock) COMPREPLY=($(compgen -W "12 24" -- "$cur")); return 0 ;;
    --entry-units | --result-units) COMPREPLY=($(compgen -W "min 100ths" -- "$cur")); return 0 ;;
    --rounding) COMPREPLY=($(compgen -W "0 1 2 3 4 5 6 7 8" -- "$cur")); return 0 ;;
    --pay-date | --employee | --title | --rate | --break-after | --break-minutes | \
      --daily-overtime | --period-overtime | --overtime-multiplier) return 0 ;;
    -o)
      case $command in
        import) _horvane_cli_files hvn ;;
        report) _horvane_cli_files pdf ;;
        export)
          local format=csv i
          for ((i = 2; i < COMP_CWORD; i++)); do
            if [[ ${COMP_WORDS[i]} == --format ]]; then
              format=${COMP_WORDS[i + 1]}
              [[ $format == = ]] && format=${COMP_WORDS[i + 2]}
            fi
            [[ ${COMP_WORDS[i]} == --format=* ]] && format=${COMP_WORDS[i]#--format=}
          done
          _horvane_cli_files "$format"
          ;;
      esac
      return 0
      ;;
  esac

  local options
  case $command in
    info) options="--json" ;;
    export) options="--format -o" ;;
    check) options="" ;;
    import)
      options="-o --pay-date --clock --entry-units --result-units --rounding --rate"
      options+=" --break-after --break-minutes --daily-overtime --period-overtime"
      options+=" --overtime-multiplier"
      ;;
    pay) options="--format" ;;
    report) options="-o --employee --separate-pages --no-shading --title" ;;
    *) return 0 ;;
  esac
  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W "$options" -- "$cur"))
  elif [[ $command == import ]]; then
    _horvane_cli_files csv
  else
    _horvane_cli_files hvn
  fi
  return 0
}

complete -F _horvane_cli horvane-cli
