# bash completion for selfview: the commands, each command's options, and file names.

_selfview() {
  local cur prev words cword split
  _init_completion -s || return

  # Each command's options; the install test holds them to the command's --help. An option
  # that takes a value also has a case below.
  local text="--literal --from --cp437 --translit --tab-size --keep-tabs --text --ansi"  # read as pack does
  local -A options=(
    [pack]="-o --output --title --split $text -h --help"
    [unpack]="-o --output --utf8 --title --ansi --no-sauce -h --help"
    [check]="$text -h --help"
    [view]="--keys --dump --dump=ansi --dump=html --dump=cells --png -v --verbose --strict --title $text -h --help"
    [html]="-o --output --title $text -h --help"
  )
  if ((cword == 1)); then
    COMPREPLY=($(compgen -W "${!options[*]} -h --help --version" -- "$cur"))
    return
  fi
  local command=${words[1]}
  [[ -v options[$command] ]] || return

  # The value of an option: a file name, or a text or a number, for which nothing is offered.
  case $command:$prev in
    *:-o | *:--output | view:--png)
      _filedir
      return ;;
    pack:--title | view:--title | html:--title | *:--tab-size | *:--from | view:--keys)
      return ;;
    view:--dump) # only as --dump=ansi, --dump=html or --dump=cells
      if $split; then
        COMPREPLY=($(compgen -W "ansi html cells" -- "$cur"))
        return
      fi ;;
  esac
  $split && return

  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W "${options[$command]}" -- "$cur"))
    return
  fi
  _filedir
}
complete -F _selfview selfview
