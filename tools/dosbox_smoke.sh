#!/usr/bin/env bash
# Runs one packaged document in DOSBox on a virtual display: pages through it, finds a word,
# writes the text to OUT.TXT with the T command and leaves with Esc; then a small DOS program
# saves the screen. OUT.TXT must hold the document's text byte for byte, and the screen must be
# the one the C++ viewer core leaves after the same keys. This goes through what no emulator
# test reaches: the DOS loader reading the MZ header, a real BIOS and DOS, and the program's
# exit back to DOS.
#
#   tools/dosbox_smoke.sh          exit code 0 when both match, 1 when one does not
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh build test dosbox

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target selfview selfview_emu_screen >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# An ASCII text with CR LF line ends is stored as it is, so the written file must equal it.
for i in $(seq 1 60); do
  printf 'Line %d of the smoke test ~1e in colour~07, a ~~ tilde' "$i"
  [ "$i" -eq 45 ] && printf ' and the word target'
  [ $((i % 4)) -eq 0 ] && printf ' ~3b'   # the lines after it start, and scrolls fill, in 0x3B
  printf '\r\n'
done >"$work/doc.txt"
build/selfview pack "$work/doc.txt" -o "$work/DOC.EXE" --cp437 --title "Smoke test"
nasm -f bin -o "$work/SAVESCR.COM" emu/dosbox/save_screen.asm

# The same keys twice: as xdotool names them, and as a key script for the C++ core.
typed=(Next Down Down Up Right Left End Home f t a r g e t Return
       t O U T period T X T Return Home Down Down Down Up Escape)
script="PgDn Down Down Up Right Left End Home f t a r g e t Enter t O U T . T X T Enter"
script+=" Home Down Down Down Up Esc"
build/emu/selfview_emu_screen "$work/DOC.EXE" "$script" "$work/expected.bin"

cat >"$work/dosbox.conf" <<CONF
[sdl]
usescancodes=false
[cpu]
cycles=max
[autoexec]
@echo off
mount c "$work"
c:
DOC.EXE
SAVESCR.COM
exit
CONF

# The last keys scroll, so the screen left behind shows the BIOS scrolls too.
# DOSBox reads the keyboard of its window; xdotool types into it once the viewer is up.
cat >"$work/drive.sh" <<'DRIVE'
set -eu
work=$1
shift
dosbox -conf "$work/dosbox.conf" -noconsole >"$work/dosbox.log" 2>&1 &
dosbox=$!
window=$(xdotool search --sync --class dosbox | head -1)
xdotool windowfocus --sync "$window" 2>/dev/null || true
sleep 3
xdotool key --delay 150 "$@"
wait "$dosbox"
DRIVE

if ! timeout 120 xvfb-run -a -s "-screen 0 800x600x24" bash "$work/drive.sh" "$work" "${typed[@]}"; then
  echo "dosbox_smoke: DOSBox did not finish within 120 seconds; its log:" >&2
  cat "$work/dosbox.log" >&2
  exit 1
fi
status=0
if [ ! -f "$work/OUT.TXT" ]; then
  echo "dosbox_smoke: the viewer wrote no OUT.TXT" >&2
  status=1
elif ! cmp "$work/doc.txt" "$work/OUT.TXT"; then
  echo "dosbox_smoke: OUT.TXT differs from the document's text" >&2
  status=1
fi
if [ ! -f "$work/SCREEN.BIN" ]; then
  echo "dosbox_smoke: SAVESCR.COM saved no screen" >&2
  status=1
elif ! cmp "$work/expected.bin" "$work/SCREEN.BIN"; then
  echo "dosbox_smoke: the screen under DOSBox differs from the C++ core's (cell = offset / 2)" >&2
  status=1
fi
[ "$status" -eq 0 ] && echo "dosbox_smoke: the document ran under DOSBox, wrote its text unchanged and left the C++ core's screen"
exit "$status"
