#!/usr/bin/env bash
# Builds Kelmora and runs every test, three ways:
#   1. with AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/),
#   2. the fuzz targets with clang and libFuzzer, a short run each (build-fuzz/),
#   3. the plain optimised build (build/), whose sources are checked with
#      clang-tidy (tools/tidy.sh) and whose Debian package is built and
#      checked (tools/package-check.sh) before its tests run, so that the
#      tests' summary closes the output.
# All three builds treat compiler warnings as errors (KELMORA_WERROR). First
# of all, the sources are checked against .clang-format.
# KELMORA_FUZZ_SECONDS sets how long each fuzz target runs (default 20).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/tools/deps.sh"
echo "== Format"
bash "$here/tools/format-check.sh"
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

echo "== Sanitizer build"
cmake -S "$here" -B "$here/build-asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DKELMORA_SANITIZE=ON -DKELMORA_BUILD_BENCHMARKS=OFF -DKELMORA_WERROR=ON >/dev/null
cmake --build "$here/build-asan" -j "$jobs"
ctest --test-dir "$here/build-asan" --output-on-failure -j "$jobs"

echo "== Fuzz targets"
CXX=clang++ cmake -S "$here" -B "$here/build-fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKELMORA_FUZZ=ON -DKELMORA_FUZZ_SECONDS="${KELMORA_FUZZ_SECONDS:-20}" -DKELMORA_WERROR=ON >/dev/null
cmake --build "$here/build-fuzz" -j "$jobs"
ctest --test-dir "$here/build-fuzz" --output-on-failure -j "$jobs"

echo "== Plain build"
cmake -S "$here" -B "$here/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELMORA_WERROR=ON >/dev/null
cmake --build "$here/build" -j "$jobs"
echo "== clang-tidy"
bash "$here/tools/tidy.sh" "$here/build"
bash "$here/tools/package-check.sh" "$here/build"
ctest --test-dir "$here/build" --output-on-failure -j "$jobs"
