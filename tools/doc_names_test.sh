#!/usr/bin/env bash
# Checks that the README's folder map and "Where to change what" name only what exists: each
# name in backticks that is a path (it has a slash or a source file's extension) must be a file
# or folder of the tree, and each name that is an identifier must stand, as a whole word, in one
# of the files or folders that its paragraph names (or anywhere, if the paragraph names none).
#   tools/doc_names_test.sh [ROOT]
set -euo pipefail
root=${1:-$(dirname "$0")/..}
cd "$root"

section=$(sed -n '/^## Layout$/,/^## Dependencies$/p' README.md)
[ -n "$section" ] || { echo "doc_names_test: README.md has no Layout section" >&2; exit 1; }

failures=0
fail() {
  echo "README.md: $1" >&2
  failures=$((failures + 1))
}

# Paragraphs, one to a record, separated by blank lines.
while IFS= read -r -d $'\x1e' paragraph; do
  names=$(grep -o '`[^`]*`' <<<"$paragraph" | tr -d '`' || true)
  places=()
  symbols=()
  while IFS= read -r name; do
    [ -n "$name" ] || continue
    if [[ "$name" == */* || "$name" =~ \.(h|cc|asm|js|mjs|html|sh|bash|1|md|txt|cmake)$ ]]; then
      if [[ "$name" == */* ]]; then
        [ -e "$name" ] || { fail "\`$name\` is no file or folder"; continue; }
        places+=("$name")
      else
        found=$(find . -name "$name" -type f -not -path './build*' -not -path '*/node_modules/*' |
                  sed 's|^\./||')
        [ -n "$found" ] || { fail "no file is named \`$name\`"; continue; }
        while IFS= read -r f; do places+=("$f"); done <<<"$found"
      fi
    elif [[ "$name" =~ ^[A-Za-z_][A-Za-z0-9_]*$ ]]; then
      symbols+=("$name")
    fi
  done <<<"$names"
  ((${#places[@]})) || places=(.)
  for symbol in "${symbols[@]}"; do
    grep -rqw --exclude='*.md' -- "$symbol" "${places[@]}" ||
      fail "\`$symbol\` stands in none of ${places[*]}"
  done
done < <(awk 'BEGIN { RS = ""; ORS = "\x1e" } { print }' <<<"$section")

if ((failures)); then
  echo "doc_names_test: $failures names in README.md that the tree does not hold" >&2
  exit 1
fi
