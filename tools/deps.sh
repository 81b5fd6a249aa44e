#!/usr/bin/env bash
# Installs the Debian packages Kelmora needs to build, run and test, when any
# is missing. Used by run.sh and test.sh; safe to run again.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libcurl4-openssl-dev           # the update check's HTTP client
  libsqlite3-dev                 # the history of renames
  qt6-declarative-dev            # tests only: a JavaScript engine for the character routines
  qt6-base-private-dev           # tests only: drops delivered through the window system interface
  fonts-wqy-zenhei fonts-arphic-uming   # the program face (WenQuanYi Zen Hei Mono); a Song-style face for the tabs
  qt6-translations-l10n          # Qt's own dialogs in Chinese (qtbase_zh_CN.qm)
  xvfb xauth xdotool imagemagick  # headless window tests and screenshots
  at-spi2-core dbus dbus-daemon python3-pyatspi gir1.2-atspi-2.0  # tests only: the window read through AT-SPI
  clang libclang-rt-14-dev        # fuzzing and the sanitizer build
  clang-tidy                      # tools/tidy.sh, run by test.sh
  clang-format                    # tools/format-check.sh, run by test.sh
  nodejs                          # tests only: a second JavaScript engine
  qt6-translations-l10n           # Qt's own Chinese texts for the standard dialogs
  dpkg-dev fakeroot file          # the Debian package: dpkg-shlibdeps, building, checks
  lintian appstream desktop-file-utils  # checks of the package, its metainfo and menu entry
  caja-actions python3-gi gir1.2-nautilus-4.0  # the package check runs the context-menu entries through Caja's and Nautilus's own code
  unicode-data bzip2              # the pinyin generator's reference run (Unihan readings)
  libfuse3-dev                    # tests and benchmarks only: the delaying file system (kelmora_delayfs)
  exfatprogs exfat-fuse ntfs-3g dosfstools fusefat fuse3 btrfs-progs xfsprogs  # tests only: file-system images
  python3                         # tests only: the Nautilus extension with stand-ins for its bindings
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then SUDO=(); else SUDO=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -qq
"${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
