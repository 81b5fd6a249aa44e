#!/usr/bin/env bash
# Runs clang-tidy with the checks of .clang-tidy over the program's sources
# (src/, not the generated pinyin table nor the files moc writes), using the
# compile commands of a configured build folder (default: build/). Fails on
# the first finding.
#   tools/tidy.sh [build folder]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
if [ ! -f "$build/compile_commands.json" ]; then
  echo "tidy: no $build/compile_commands.json; configure that build first" >&2
  exit 1
fi
# run-clang-tidy takes regular expressions matched against the full paths.
run-clang-tidy -quiet -j "$(nproc)" -p "$build" \
  "^$here/src/(app|apply|filelist|prep|rules|text|update)/(?!PinyinTable\.cpp)[^/]*\.cpp$"
