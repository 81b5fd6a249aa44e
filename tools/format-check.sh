#!/usr/bin/env bash
# Checks that the C++ sources follow .clang-format (the generated pinyin
# table turns formatting off itself). With --fix, formats them in place.
#   tools/format-check.sh [--fix]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
mapfile -d '' files < <(find "$here/src" "$here/tests" "$here/bench" "$here/fuzz" \
  \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)
if [ "${1:-}" = "--fix" ]; then
  clang-format -i "${files[@]}"
else
  clang-format --dry-run -Werror "${files[@]}"
fi
