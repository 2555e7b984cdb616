#!/usr/bin/env bash
# Packs every text under /usr/share/doc and /usr/share/common-licenses (or the folders given) and
# counts how many pack as they are, with --translit, and with --translit --split, and why the
# rest still fail. The .gz files are unpacked into a temporary folder first. A file is taken for
# a text when, unpacked, it holds no NUL byte; symbolic links are skipped (they name files that
# are counted where they are).
#
#   tools/measure_texts.sh [FOLDER...]      (needs build/selfview)
set -euo pipefail
cd "$(dirname "$0")/.."
selfview="$PWD/build/selfview"
[ -x "$selfview" ] || { echo "measure_texts: build/selfview is missing; build first" >&2; exit 2; }
folders=("$@")
((${#folders[@]})) || folders=(/usr/share/doc /usr/share/common-licenses)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/texts" "$work/out"

# Every regular file, the .gz ones unpacked, under a numbered name beside the list of sources.
n=0
while IFS= read -r -d '' f; do
  n=$((n + 1))
  if [[ "$f" == *.gz ]]; then
    gzip -dc -- "$f" >"$work/texts/$n" 2>/dev/null || { rm -f "$work/texts/$n"; continue; }
  else
    cp -- "$f" "$work/texts/$n"
  fi
  if [ "$(tr -d '\000' <"$work/texts/$n" | wc -c)" != "$(wc -c <"$work/texts/$n")" ]; then
    rm "$work/texts/$n"
    continue
  fi
  printf '%s\t%s\n' "$n" "$f" >>"$work/sources"
done < <(find "${folders[@]}" -type f -print0 | sort -z)

# One line per text: its number, the first way that packs it, and the first error of the last
# way tried.
export selfview work
measure_one() {
  local n=$1 err
  for way in "as-is" "translit" "split"; do
    case $way in
      as-is) opts=() ;;
      translit) opts=(--translit) ;;
      split) opts=(--translit --split) ;;
    esac
    rm -rf "$work/out/$n" && mkdir "$work/out/$n"
    if err=$("$selfview" pack "${opts[@]}" "$work/texts/$n" -o "$work/out/$n/DOC.EXE" 2>&1 >/dev/null); then
      printf '%s\t%s\t\n' "$n" "$way"
      rm -rf "$work/out/$n"
      return
    fi
  done
  rm -rf "$work/out/$n"
  printf '%s\tfails\t%s\n' "$n" "$(grep -m1 'error: ' <<<"$err" | sed 's/^[^ ]*: error: //')"
}
export -f measure_one
cut -f1 "$work/sources" | xargs -P 6 -I{} bash -c 'measure_one {}' >"$work/results"

total=$(wc -l <"$work/sources")
count() { awk -F'\t' -v w="$1" '$2 == w' "$work/results" | wc -l; }
as_is=$(count as-is)
translit=$(count translit)
split=$(count split)
fails=$(count fails)
echo "texts: $total (files under ${folders[*]}, .gz unpacked, without NUL bytes)"
echo "pack as they are:               $as_is"
echo "pack with --translit:           $((as_is + translit))"
echo "pack with --translit --split:   $((as_is + translit + split))"
echo "still fail:                     $fails"
if ((fails)); then
  echo
  echo "why they fail (the first error; byte values, counts and quoted characters left out):"
  awk -F'\t' '$2 == "fails" { print $3 }' "$work/results" |
    sed -E 's/0x[0-9A-F]{2}/0x../g; s/ [0-9]+([ ,;])/ N\1/g; s/"[^"]*"/"..."/g' |
    sort | uniq -c | sort -rn
  echo
  echo "the files that fail:"
  awk -F'\t' 'NR == FNR { src[$1] = $2; next } $2 == "fails" { print src[$1] ": " $3 }' \
    "$work/sources" "$work/results" | sort
fi
