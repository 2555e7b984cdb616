#!/usr/bin/env bash
# Reports how much of the code the fuzz corpora reach: builds the five libFuzzer targets again
# with clang's source-based coverage (in build-fuzz-cov/), runs each once over its corpus in
# build-fuzz/corpus/ (which tools/fuzz.sh grows), and prints llvm-cov's line coverage of the
# files the targets are meant to reach: the viewer core, the text import and loader, the key
# parsers, the line editor and check.
#   tools/fuzz_coverage.sh            (after tools/fuzz.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
corpus=build-fuzz/corpus
if [ ! -d "$corpus" ]; then
  echo "fuzz_coverage: $corpus is missing; run tools/fuzz.sh first" >&2
  exit 2
fi
for tool in clang++ llvm-profdata llvm-cov; do
  if ! command -v "$tool" >/dev/null; then
    echo "fuzz_coverage: $tool is missing; tools/setup.sh fuzz installs it" >&2
    exit 2
  fi
done
# The targets are those tools/fuzz.sh grew a corpus for, one folder each.
targets=()
for dir in "$corpus"/*/; do
  targets+=("$(basename "$dir")")
done

coverage_flags="-fprofile-instr-generate -fcoverage-mapping"
cmake -S . -B build-fuzz-cov -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSELFVIEW_FUZZ=ON -DBUILD_TESTING=OFF -DSELFVIEW_WEB=OFF \
  -DCMAKE_CXX_FLAGS="$coverage_flags" -DCMAKE_EXE_LINKER_FLAGS="$coverage_flags" >/dev/null
cmake --build build-fuzz-cov --target "${targets[@]/%/_fuzz}" >/dev/null

profiles=build-fuzz-cov/profiles
rm -rf "$profiles"
mkdir -p "$profiles"
objects=()
for target in "${targets[@]}"; do
  binary=build-fuzz-cov/fuzz/${target}_fuzz
  LLVM_PROFILE_FILE="$profiles/$target.profraw" "$binary" -runs=0 -max_len=70000 \
    "$corpus/$target" 2>"$profiles/$target.log"
  echo "fuzz_coverage: $target: $(find "$corpus/$target" -type f | wc -l) inputs"
  objects+=(-object "$binary")
done
llvm-profdata merge -sparse "$profiles"/*.profraw -o "$profiles/merged.profdata"

sources=()
for file in image/*.cc image/*.h core/*.h screen/*.cc prompt/*.cc viewer/*.cc console/keyboard.cc \
  terminal/terminal_keys.cc console/memory_console.cc console/bios_screen.cc \
  console/memory_dos_services.cc cli/check.cc art/*.cc; do
  [[ "$file" == *_test.cc ]] || sources+=("$file")
done
# The first object is given plainly, the rest with -object.
llvm-cov report "${objects[@]:1}" -instr-profile="$profiles/merged.profdata" \
  -show-region-summary=false -show-branch-summary=false "${sources[@]}"
