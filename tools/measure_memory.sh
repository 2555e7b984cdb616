#!/usr/bin/env bash
# The peak memory (maximum resident set, GNU time's %M) of pack --translit --split and of check
# --translit on a text of 16 MiB, the largest input a command reads, in which every line holds
# characters that --translit replaces and markup that looks unintended: what each keeps of its
# notes is bounded by what it prints, so both stay well under 64 MB.
#
#   tools/measure_memory.sh      (needs build/selfview, or SELFVIEW=PROGRAM, and /usr/bin/time)
set -euo pipefail
cd "$(dirname "$0")/.."
selfview=${SELFVIEW:-$PWD/build/selfview}
[ -x "$selfview" ] || { echo "measure_memory: $selfview is missing; build first" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# 16 MiB less a little, of lines like "apt (1.6~beta1) ━━ ✓ “quoted” — ~~~~ ok".
line='apt (1.6~beta1) ━━ ✓ “quoted” — ~~~~ ok'
python3 -c "
import sys
line = sys.argv[1].encode() + b'\n'
limit = (16 << 20) - len(line)
sys.stdout.buffer.write(line * (limit // len(line)))
" "$line" >"$work/big.txt"
echo "text: $(wc -c <"$work/big.txt") bytes, $(wc -l <"$work/big.txt") lines"
peak() {
  local what=$1
  shift
  /usr/bin/time -f %M -o "$work/peak" "$@" >/dev/null 2>"$work/err" || true
  printf '%-28s %6d kB peak, %d lines on stderr\n' "$what" "$(tail -1 "$work/peak")" "$(wc -l <"$work/err")"
}
peak "pack --translit --split" "$selfview" pack --translit --split "$work/big.txt" -o "$work/BIG.EXE"
peak "check --translit" "$selfview" check --translit "$work/big.txt"
peak "view --dump" "$selfview" view "$work/big.txt" --dump
