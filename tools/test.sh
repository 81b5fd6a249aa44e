#!/usr/bin/env bash
# Builds Kelmora and runs every test.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/tools/deps.sh"
jobs=$(nproc)

cmake -S "$here" -B "$here/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$here/build" -j "$jobs"
cd "$here/build"
ctest --output-on-failure -j "$jobs"
