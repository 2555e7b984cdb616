# bash completion for selfview: the commands, each command's options, and file names.

_selfview() {
  local cur prev words cword split
  _init_completion -s || return

  # Each command's options; the install test holds them to the command's --help. An option
  # that takes a value also has a case below.
  local -A options=(
    [pack]="-o --output --title --cp437 --tab-size --keep-tabs -h --help"
    [unpack]="-o --output --utf8 --title -h --help"
    [check]="--cp437 --tab-size --keep-tabs -h --help"
    [view]="--keys --dump --dump=ansi --dump=html --png -v --verbose -h --help"
  )
  if ((cword == 1)); then
    COMPREPLY=($(compgen -W "${!options[*]} -h --help --version" -- "$cur"))
    return
  fi
  local command=${words[1]}
  [[ -v options[$command] ]] || return

  # The value of an option: a file name, or a text or a number, for which nothing is offered.
  case $command:$prev in
    pack:-o | pack:--output | unpack:-o | unpack:--output | view:--png)
      _filedir
      return ;;
    pack:--title | pack:--tab-size | check:--tab-size | view:--keys)
      return ;;
    view:--dump) # only as --dump=ansi or --dump=html
      if $split; then
        COMPREPLY=($(compgen -W "ansi html" -- "$cur"))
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
