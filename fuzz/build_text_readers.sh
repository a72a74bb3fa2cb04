#!/usr/bin/env bash
# Builds the libFuzzer targets of the training import's text readers (RTF and
# Word) and of the ZIP reader under the Word and archive imports, with address
# and undefined-behaviour checks, using Debian's clang (libzip itself is
# Debian's, not instrumented):
#
#   fuzz/build_text_readers.sh [out-dir]          # default /tmp/fuzz-text-readers
#   <out-dir>/fuzz_rtf -max_total_time=180 <work-corpus> fuzz/corpus/rtf
#   <out-dir>/fuzz_docx_text -max_total_time=180 <work-corpus> fuzz/corpus/docx
#   <out-dir>/fuzz_zip_entries -max_total_time=180 <work-corpus> fuzz/corpus/docx
#
# Run a target with a scratch corpus folder first and the checked-in seeds
# second, so that new findings do not land in the source tree. The seeds are
# replayed by tests/tst_import_train.cpp in the ordinary test run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-/tmp/fuzz-text-readers}
mkdir -p "$out"
moc=$(command -v moc || echo /usr/lib/qt5/bin/moc)
flags=(-std=c++17 -g -O1 -fPIC -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
       -I"$root/src" $(pkg-config --cflags Qt5Core))
libs=($(pkg-config --libs Qt5Core libzip) -lz)

"$moc" "$root/src/public/RtfParser.h" -o "$out/moc_RtfParser.cpp"
"$moc" "$root/src/public/ImportTrainThread.h" -o "$out/moc_ImportTrainThread.cpp"

clang++ "${flags[@]}" -o "$out/fuzz_rtf" "$root/fuzz/fuzz_rtf.cpp" "$root/src/public/RtfParser.cpp" \
    "$out/moc_RtfParser.cpp" "${libs[@]}"
clang++ "${flags[@]}" -o "$out/fuzz_docx_text" "$root/fuzz/fuzz_docx_text.cpp" \
    "$root/src/public/ImportTrainThread.cpp" "$root/src/public/RtfParser.cpp" "$root/src/public/ZipEntryReader.cpp" \
    "$root/src/CommonUtils.cpp" \
    "$out/moc_RtfParser.cpp" "$out/moc_ImportTrainThread.cpp" "${libs[@]}"
clang++ "${flags[@]}" -o "$out/fuzz_zip_entries" "$root/fuzz/fuzz_zip_entries.cpp" \
    "$root/src/public/ZipEntryReader.cpp" "${libs[@]}"
echo "built $out/fuzz_rtf, $out/fuzz_docx_text and $out/fuzz_zip_entries"
