#!/usr/bin/env bash
# Packs every text under /usr/share/doc and /usr/share/common-licenses (or the folders given) and
# counts how many pack as they are, with --translit, with --translit --split, and with the
# encoding that the refusal of a text that is not UTF-8 names (--from ...), how many "?" the
# transliteration leaves in them, and why the rest still fail. Each .gz file is given to pack as
# it is (pack reads it as the text it holds); a file is taken for a text when, unpacked, it holds
# no NUL byte, and symbolic links are skipped (they name files that are counted where they are).
#
#   tools/measure_texts.sh [FOLDER...]      (needs build/selfview, or SELFVIEW=PROGRAM)
#
# SELFVIEW=PROGRAM measures another build of selfview, an older one say: one that cannot read a
# .gz file is given the unpacked copy (SELFVIEW_UNPACK=1), and one without --from is simply never
# offered the encoding.
set -euo pipefail
cd "$(dirname "$0")/.."
selfview=${SELFVIEW:-$PWD/build/selfview}
[ -x "$selfview" ] || { echo "measure_texts: $selfview is missing; build first" >&2; exit 2; }
folders=("$@")
((${#folders[@]})) || folders=(/usr/share/doc /usr/share/common-licenses)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/texts" "$work/out"

# Every regular file without NUL bytes once unpacked, under a numbered name (a .gz file as it is)
# beside the list of sources; the unpacked copy of each is kept for counting its own "?".
n=0
while IFS= read -r -d '' f; do
  n=$((n + 1))
  if [[ "$f" == *.gz ]]; then
    gzip -dc -- "$f" >"$work/texts/$n.plain" 2>/dev/null || { rm -f "$work/texts/$n.plain"; continue; }
    if [ -n "${SELFVIEW_UNPACK:-}" ]; then cp "$work/texts/$n.plain" "$work/texts/$n"; else cp -- "$f" "$work/texts/$n"; fi
  else
    cp -- "$f" "$work/texts/$n.plain"
    cp -- "$f" "$work/texts/$n"
  fi
  if [ "$(tr -d '\000' <"$work/texts/$n.plain" | wc -c)" != "$(wc -c <"$work/texts/$n.plain")" ]; then
    rm "$work/texts/$n" "$work/texts/$n.plain"
    continue
  fi
  printf '%s\t%s\n' "$n" "$f" >>"$work/sources"
done < <(find "${folders[@]}" -type f -print0 | sort -z)

# One line per text: its number, the first way that packs it, the "?" that the transliteration
# left in it (those of the packed text less those of the input), and the first error of the last
# way tried.
export selfview work
measure_one() {
  local n=$1 err from="" opts
  for way in "as-is" "translit" "split" "from"; do
    case $way in
      as-is) opts=() ;;
      translit) opts=(--translit) ;;
      split) opts=(--translit --split) ;;
      from)
        # The option that the refusal names: --from X, or --from utf-8,X.
        from=$(grep -o -m1 -e '--from [A-Za-z0-9_.:,-]*' <<<"$err" | head -1 | cut -d' ' -f2 | sed 's/[,;:]$//' || true)
        [ -n "$from" ] && [ "$from" != "ENCODING" ] || break
        opts=(--from "$from" --translit --split) ;;
    esac
    rm -rf "$work/out/$n" && mkdir "$work/out/$n"
    if err=$("$selfview" pack "${opts[@]}" "$work/texts/$n" -o "$work/out/$n/DOC.EXE" 2>&1 >/dev/null); then
      local left=0
      if [ "$way" != "as-is" ]; then
        local after before
        after=$(for doc in "$work/out/$n"/*.EXE; do "$selfview" unpack --utf8 "$doc"; done | tr -cd '?' | wc -c)
        before=$(tr -cd '?' <"$work/texts/$n.plain" | wc -c)
        left=$((after > before ? after - before : 0))
      fi
      printf '%s\t%s\t%s\t\n' "$n" "$way" "$left"
      rm -rf "$work/out/$n"
      return
    fi
  done
  rm -rf "$work/out/$n"
  printf '%s\tfails\t0\t%s\n' "$n" "$(grep -m1 'error: ' <<<"$err" | sed 's/^[^ ]*: error: //')"
}
export -f measure_one
cut -f1 "$work/sources" | xargs -P 6 -I{} bash -c 'measure_one {}' >"$work/results"

total=$(wc -l <"$work/sources")
count() { awk -F'\t' -v w="$1" '$2 == w' "$work/results" | wc -l; }
as_is=$(count as-is)
translit=$(count translit)
split=$(count split)
from=$(count from)
fails=$(count fails)
unknown=$(awk -F'\t' '{ q += $3 } END { print q + 0 }' "$work/results")
with_unknown=$(awk -F'\t' '$3 > 0' "$work/results" | wc -l)
echo "texts: $total (files under ${folders[*]}, .gz included, without NUL bytes once unpacked)"
echo "pack as they are:                    $as_is"
echo "pack with --translit:                $((as_is + translit))"
echo "pack with --translit --split:        $((as_is + translit + split))"
echo "pack with the --from their refusal names: $((as_is + translit + split + from))"
echo "still fail:                          $fails"
echo "\"?\" that --translit leaves:          $unknown, in $with_unknown texts"
if ((fails)); then
  echo
  echo "why they fail (the first error; byte values, counts and quoted characters left out):"
  awk -F'\t' '$2 == "fails" { print $4 }' "$work/results" |
    sed -E 's/0x[0-9A-F]{2}/0x../g; s/ [0-9]+([ ,;])/ N\1/g; s/"[^"]*"/"..."/g; s/U\+[0-9A-F]+ \([^)]*\)/U+..../g' |
    sort | uniq -c | sort -rn
  echo
  echo "the files that fail:"
  awk -F'\t' 'NR == FNR { src[$1] = $2; next } $2 == "fails" { print src[$1] ": " $4 }' \
    "$work/sources" "$work/results" | sort
fi
