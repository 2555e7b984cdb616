#!/usr/bin/env bash
# Checks that every key that `selfview view --help` names is told where a reader learns the
# keys: in the KEYS section of the man page and the key table of docs/manual.md, and, for the
# keys the page has (those without Ctrl+, which the page's series list stands for), in the page's
# footer and its touch bar (web/page.html). The footer may name the four arrows as "arrows".
#   tools/keys_doc_test.sh ROOT SELFVIEW
set -euo pipefail
root=$1
selfview=$2

keys=$("$selfview" view --help | sed -n '/^Keys:/,/^$/p' |
  grep -oE '(Ctrl\+)?(Down|Up|PgDn|PgUp|Home|End|Right|Left|Esc|F[0-9]+|\<[A-Z]\>)' | sort -u)
[ -n "$keys" ] || { echo "keys_doc_test: view --help names no keys" >&2; exit 1; }

man=$(sed -n '/^\.SH KEYS/,/^\.SH MARKUP/p' "$root/packaging/selfview.1" | grep -E '^\.B[IR]? ')
table=$(sed -n '/^| Key | Does |$/,/^$/p' "$root/docs/manual.md" | cut -d'|' -f2)
footer=$(sed -n '/<footer>/,/<\/footer>/p' "$root/web/page.html")
bar=$(grep -oE 'data-key="[^"]*"' "$root/web/page.html" | cut -d'"' -f2)

failures=0
missing() {
  echo "keys_doc_test: $1 is named in view --help but not in $2" >&2
  failures=$((failures + 1))
}
names() { grep -qwF -- "$1" <<<"$2"; }
for key in $keys; do
  names "$key" "$man" || missing "$key" "the KEYS section of packaging/selfview.1"
  names "$key" "$table" || missing "$key" "the key table of docs/manual.md"
  [[ "$key" == Ctrl+* ]] && continue
  case "$key" in
    Up | Down | Left | Right) names "$key" "$footer" || names arrows "$footer" ;;
    *) names "$key" "$footer" ;;
  esac || missing "$key" "the footer of web/page.html"
  grep -qixF -- "$key" <<<"$bar" || missing "$key" "the touch bar of web/page.html"
done
exit $((failures > 0))
