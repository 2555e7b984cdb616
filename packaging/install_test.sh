#!/usr/bin/env bash
# Installs the build into a scratch DESTDIR and checks what a user gets: the files in place,
# the installed program at work on the sample document, the man page rendered without a
# warning, and the man page and the bash completion both naming every command and every
# option that the program's own --help lists.
#   install_test.sh CMAKE BUILD_DIR VERSION
set -uo pipefail
cmake=$1 build=$2 version=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
  echo "install test: $*" >&2
  failures=$((failures + 1))
}

DESTDIR=$scratch/root "$cmake" --install "$build" --prefix /usr >"$scratch/install.log" 2>&1 ||
  { cat "$scratch/install.log" >&2; exit 1; }
root=$scratch/root/usr
bin=$root/bin/selfview
man_page=$root/share/man/man1/selfview.1.gz
completion=$root/share/bash-completion/completions/selfview

installed=$(cd "$root" && find . -type f | sed 's|^\./||' | sort)
expected='bin/selfview
share/bash-completion/completions/selfview
share/doc/selfview/LICENSE
share/doc/selfview/README.md
share/doc/selfview/changelog.gz
share/doc/selfview/copyright
share/doc/selfview/examples/welcome.txt
share/doc/selfview/manual.md
share/man/man1/selfview.1.gz'
[ "$installed" = "$expected" ] ||
  fail "the installed files differ from the expected ones:"$'\n'"$(diff <(echo "$expected") <(echo "$installed"))"

# The installed program works, and makes what the build's own makes.
[ "$("$bin" --version)" = "selfview $version" ] || fail "'selfview --version' says '$("$bin" --version)'"
sample=$root/share/doc/selfview/examples/welcome.txt
mkdir "$scratch/installed" "$scratch/built"
"$bin" pack "$sample" -o "$scratch/installed/WELCOME.EXE" &&
  "$build/selfview" pack "$sample" -o "$scratch/built/WELCOME.EXE" &&
  cmp -s "$scratch/installed/WELCOME.EXE" "$scratch/built/WELCOME.EXE" ||
  fail "the installed pack makes another document"
"$bin" view "$scratch/installed/WELCOME.EXE" --keys "PgDn" --dump >"$scratch/installed.screen" &&
  "$build/selfview" view "$scratch/built/WELCOME.EXE" --keys "PgDn" --dump >"$scratch/built.screen" &&
  [ -s "$scratch/installed.screen" ] && cmp -s "$scratch/installed.screen" "$scratch/built.screen" ||
  fail "the installed view shows another screen"

# The changelog's latest entry is this version.
zcat "$root/share/doc/selfview/changelog.gz" | head -n 1 | grep -q "^selfview ($version) " ||
  fail "packaging/changelog does not begin with an entry for $version"

# The man page renders without a warning, both by groff and by man; wide lines keep every
# option whole for the checks below.
rendered=$(zcat "$man_page" | groff -ww -man -Tutf8 -P-cbou -rLL=200n 2>"$scratch/groff.err")
[ -s "$scratch/groff.err" ] && fail "groff warns of the man page: $(cat "$scratch/groff.err")"
MANWIDTH=80 man -l "$man_page" >"$scratch/man.out" 2>"$scratch/man.err" && [ -s "$scratch/man.out" ] &&
  ! [ -s "$scratch/man.err" ] || fail "man -l does not render the page cleanly: $(cat "$scratch/man.err")"

# What the completion offers for a command line (the cursor at its end).
set +u  # bash-completion reads variables that may be unset
source /usr/share/bash-completion/bash_completion
source "$completion"
completions() {
  COMP_LINE=$1 COMP_POINT=${#1}
  read -ra COMP_WORDS <<<"$1"
  [[ $1 == *' ' ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _selfview
  printf '%s\n' "${COMPREPLY[@]}" | sort
}
# The options in the first column of a --help, as "-o", "--output", "--dump=ansi".
help_options() {
  "$bin" "$1" --help | sed -nE 's/^ +(-[A-Za-z0-9-].*)$/\1/p' | sed -E 's/  .*//' |
    grep -oE '(^|[ ,])--?[A-Za-z0-9][A-Za-z0-9=-]*' | tr -d ' ,' | sort -u
}

[ "$(completions 'selfview pa')" = pack ] || fail "'selfview pa<Tab>' offers '$(completions 'selfview pa')'"
commands=$("$bin" --help | sed -nE 's/^  ([a-z]+)  .*/\1/p' | sort)
[ "$(completions 'selfview ' | grep -v '^-')" = "$commands" ] ||
  fail "the completion's commands differ from --help's:"$'\n'"$(completions 'selfview ' | grep -v '^-')"
for command in $commands; do
  grep -qE "^\s+selfview $command " <<<"$rendered" || fail "the man page has no section for $command"
  options=$(help_options "$command")
  offered=$(completions "selfview $command -")
  [ "$offered" = "$options" ] || fail "packaging/selfview.bash offers other options for $command" \
    "than its --help lists:"$'\n'"$(diff <(echo "$options") <(echo "$offered"))"
  for option in $options; do
    grep -qE -- "(^|[^-[:alnum:]])$option([^-=[:alnum:]]|$)" <<<"$rendered" ||
      fail "packaging/selfview.1 does not name $command's option $option"
  done
done

exit $((failures > 0))
