#!/usr/bin/env bash
# The window as a screen reader reads it and as a keyboard alone drives it:
# the program on a private X server (Xvfb) and a private D-Bus session with
# the accessibility bus, read through AT-SPI (atspi_window.py) and typed into
# with xdotool. Skips (77) only where the X server, the bus or the AT-SPI
# bindings are missing.
#   atspi_window.sh PROGRAM
set -u
program=$1
here=$(cd "$(dirname "$0")" && pwd)
python=/usr/bin/python3
for tool in Xvfb xdotool dbus-run-session; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing"; exit 77; }
done
[ -x /usr/libexec/at-spi-bus-launcher ] || { echo "SKIP: at-spi2-core is missing"; exit 77; }
"$python" -c 'import pyatspi' 2>/dev/null || { echo "SKIP: python3-pyatspi is missing"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export KELMORA_ATSPI_WORK=$work KELMORA_PROGRAM=$program
export XDG_RUNTIME_DIR=$work/run XDG_CONFIG_HOME=$work/config XDG_STATE_HOME=$work/state
mkdir -m 700 -p "$XDG_RUNTIME_DIR"
exec dbus-run-session -- bash -c '
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$KELMORA_ATSPI_WORK/display" 2>/dev/null &
  xvfb=$!
  for _ in $(seq 100); do [ -s "$KELMORA_ATSPI_WORK/display" ] && break; sleep 0.1; done
  [ -s "$KELMORA_ATSPI_WORK/display" ] || { echo "SKIP: Xvfb did not start"; kill $xvfb; exit 77; }
  export DISPLAY=:$(cat "$KELMORA_ATSPI_WORK/display")
  "$0" "$1"
  rc=$?
  kill $xvfb
  exit $rc
' "$python" "$here/atspi_window.py"
