#!/usr/bin/env bash
# Builds the fuzz target of the clip worker's WAV chunk reader with libFuzzer
# and the address and undefined-behaviour checks (needs clang), and runs it
# when asked:
#   fuzz/build_wav_layout.sh [build folder] [seconds to run, 0 = build only]
# The run starts from the checked-in seeds and writes what it finds new into
# the build folder, never into the seeds.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/build-fuzz}
seconds=${2:-0}
mkdir -p "$out/wav_layout_corpus"
# shellcheck disable=SC2046
clang++ -std=c++17 -g -O1 -fPIC -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$root/src" -I"$root/fuzz" $(pkg-config --cflags Qt5Core Qt5Multimedia) \
  "$root/fuzz/fuzz_wav_layout.cpp" "$root/src/public/WavLayout.cpp" "$root/src/public/WavHeader.cpp" \
  $(pkg-config --libs Qt5Core Qt5Multimedia) -o "$out/fuzz_wav_layout"
if [ "$seconds" -gt 0 ]; then
  "$out/fuzz_wav_layout" -max_total_time="$seconds" -max_len=4096 \
    "$out/wav_layout_corpus" "$root/fuzz/corpus/wav_layout"
fi
