#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (in build-fuzz/) and runs all at once for SECONDS
# each (default 300): the packaged-file loader, the text import, the viewer core on a document
# and keys, the terminal key parser and the --keys script parser. The corpus is kept in
# build-fuzz/corpus/, seeded with the sample texts, the documents packed from them, and the
# documents and key scripts of the differential tests; a crash leaves its input in
# build-fuzz/artifacts/ and makes this script fail.
#   tools/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-300}
if ! command -v clang++ >/dev/null; then
  echo "fuzz: clang++ is missing; tools/setup.sh installs it" >&2
  exit 2
fi

cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSELFVIEW_FUZZ=ON >/dev/null
targets=(packaged_file text_import viewer terminal_keys key_script ansi_art)
cmake --build build-fuzz --target "${targets[@]/%/_fuzz}" selfview_fuzz_seeds
cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target selfview

# Seeds: the differential tests' documents and scripts, every sample text, and the packaged
# document made from it. The text target reads its options from the first byte (0 is UTF-8 with
# tabs expanded every 8 columns), the viewer target the number of keys that lead the document.
corpus=build-fuzz/corpus
mkdir -p build-fuzz/artifacts
build-fuzz/fuzz/selfview_fuzz_seeds "$corpus"
for text in examples/*.txt; do
  [ -e "$text" ] || continue
  name=$(basename "$text" .txt)
  { printf '\0'; cat "$text"; } >"$corpus/text_import/seed-$name"
  { printf '\0'; cat "$text"; } >"$corpus/viewer/seed-$name"
  build/selfview pack "$text" -o "$corpus/packaged_file/seed-$name.EXE" || true
done
printf 'AB\n\n' | build/selfview pack - -o "$corpus/packaged_file/seed-two-lines.EXE"
mkdir -p "$corpus/ansi_art"
cp art/fixtures/*.ans "$corpus/ansi_art/"

pids=()
for target in "${targets[@]}"; do
  build-fuzz/fuzz/${target}_fuzz -max_total_time="$seconds" -max_len=70000 -timeout=10 \
    -rss_limit_mb=2048 -artifact_prefix="build-fuzz/artifacts/$target-" "$corpus/$target" \
    >"build-fuzz/$target.log" 2>&1 &
  pids+=($!)
done
passed=0
failed=0
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  if wait "${pids[$i]}"; then
    echo "fuzz: $target: $(grep -E '^Done|#[0-9]+.*DONE' "build-fuzz/$target.log" | tail -1)"
    passed=$((passed + 1))
  else
    echo "fuzz: $target FAILED; its log is build-fuzz/$target.log:" >&2
    tail -40 "build-fuzz/$target.log" >&2
    failed=$((failed + 1))
  fi
done
# The count that tools/test.sh adds to its own.
echo "tests: $passed passed, $failed failed"
((failed == 0))
