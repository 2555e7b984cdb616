#!/usr/bin/env bash
# Runs one packaged document in DOSBox on a virtual display: pages through it, finds a word,
# then writes the text to OUT.TXT with the T command and leaves with Esc. The file must hold
# the document's text byte for byte. This goes through what no emulator test reaches: the DOS
# loader reading the MZ header, the real BIOS and DOS, and the program's exit back to DOS.
#
#   tools/dosbox_smoke.sh          exit code 0 when the file matches, 1 when it does not
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh --dosbox

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target selfview >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# An ASCII text with CR LF line ends is stored as it is, so the written file must equal it.
for i in $(seq 1 60); do
  printf 'Line %d of the smoke test ~1e in colour~07, a ~~ tilde' "$i"
  [ "$i" -eq 45 ] && printf ' and the word target'
  printf '\r\n'
done >"$work/doc.txt"
build/selfview pack "$work/doc.txt" -o "$work/DOC.EXE" --cp437 --title "Smoke test"

cat >"$work/dosbox.conf" <<CONF
[sdl]
usescancodes=false
[cpu]
cycles=max
[autoexec]
mount c "$work"
c:
DOC.EXE
exit
CONF

# DOSBox reads the keyboard of its window; xdotool types into it once the viewer is up.
cat >"$work/drive.sh" <<'DRIVE'
set -eu
dosbox -conf "$1/dosbox.conf" -noconsole >"$1/dosbox.log" 2>&1 &
dosbox=$!
window=$(xdotool search --sync --class dosbox | head -1)
xdotool windowfocus --sync "$window" 2>/dev/null || true
sleep 3
xdotool key --delay 150 Next Down Down Up Right Left End Home
xdotool key --delay 150 f t a r g e t Return
xdotool key --delay 150 t O U T period T X T Return
sleep 1
xdotool key Escape
wait "$dosbox"
DRIVE

if ! timeout 120 xvfb-run -a -s "-screen 0 800x600x24" bash "$work/drive.sh" "$work"; then
  echo "dosbox_smoke: DOSBox did not finish within 120 seconds; its log:" >&2
  cat "$work/dosbox.log" >&2
  exit 1
fi
if [ ! -f "$work/OUT.TXT" ]; then
  echo "dosbox_smoke: the viewer wrote no OUT.TXT" >&2
  exit 1
fi
if ! cmp "$work/doc.txt" "$work/OUT.TXT"; then
  echo "dosbox_smoke: OUT.TXT differs from the document's text" >&2
  exit 1
fi
echo "dosbox_smoke: the document ran under DOSBox and wrote its text unchanged"
