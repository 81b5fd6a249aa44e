#!/usr/bin/env bash
# Screenshots of the window, the list after a preview, the message boxes, the
# folder picker, the progress dialog, and page 工具箱 with a history of a few
# batches and the question before an undo, at scale factors 1, 1.5 and 2, on
# Qt's offscreen platform.
#   tools/grabs.sh [output folder] [build folder]
# The 1x window is the README's picture: cp <out>/window-1x.png docs/window.png
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-$here/build/grabs}"
build="${2:-$here/build}"
cmake --build "$build" -j2 --target window_grabs
# A screen large enough that no dialog is squeezed at 2x (the offscreen
# platform's own screen is 800 x 600 device pixels).
screen="$(mktemp --suffix=.json)"
trap 'rm -f "$screen"' EXIT
echo '{"screens":[{"name":"grabs","x":0,"y":0,"width":3840,"height":2400,"logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]}' >"$screen"
export QT_QPA_PLATFORM="offscreen:configfile=$screen"
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
for f in 1 1.5 2; do
  if [ "$f" = 1 ]; then unset QT_SCALE_FACTOR; else export QT_SCALE_FACTOR=$f; fi
  "$build/tests/window_grabs" "$out"
done
