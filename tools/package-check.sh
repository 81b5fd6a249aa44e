#!/usr/bin/env bash
# Builds the Debian package in a configured build folder and checks it the
# way a distribution would: lintian (an error fails the check), the AppStream
# metainfo, the desktop entry and the file managers' context-menu entries
# through their validators, and the package's own promises (file name and
# version, icons, dependencies, changelog, manual pages).
# Usage: tools/package-check.sh [build folder]   (default: build/)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}

fail() { echo "package check: $*" >&2; exit 1; }

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || fail "no project version in $build/CMakeCache.txt"
arch=$(dpkg --print-architecture)
deb="$build/kelmora_${version}_${arch}.deb"
rm -f "$deb"
cmake --build "$build" --target package >/dev/null
[ -f "$deb" ] || fail "the package target did not write $deb"
echo "== Package $(basename "$deb")"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = kelmora ] || fail "package name is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "package version '$(field Version)' is not $version"
# The window is drawn in Chinese: some CJK font must come with it; Qt's own
# Chinese texts for the standard dialogs too.
field Depends | grep -Eq '(^|[ ,|])fonts-(wqy-zenhei|noto-cjk)' || fail "no CJK font in Depends: $(field Depends)"
field Depends | grep -q 'libqt6widgets6' || fail "dpkg-shlibdeps found no Qt library: $(field Depends)"
field Depends | grep -q 'qt6-translations-l10n' || fail "qt6-translations-l10n not in Depends: $(field Depends)"

# lintian: errors fail the check; warnings and notes are shown. It warns when
# run as root, which a CI container is: that line says nothing about the
# package.
echo "== lintian"
status=0
report=$(lintian --fail-on error --display-level '>=info' "$deb" 2>&1) || status=$?
grep -v 'running with root privileges' <<<"$report" || true
[ "$status" -eq 0 ] || fail "lintian reports errors (exit status $status)"

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
id=org.kelmora.Kelmora
desktop=$root/usr/share/applications/$id.desktop
metainfo=$root/usr/share/metainfo/$id.metainfo.xml
[ -f "$desktop" ] || fail "no desktop entry $id.desktop"
[ -f "$metainfo" ] || fail "no metainfo $id.metainfo.xml"
echo "== desktop-file-validate, appstreamcli validate"
desktop-file-validate "$desktop"
appstreamcli validate --no-net "$metainfo"
# The tree check also ties the metainfo to its desktop entry.
appstreamcli validate-tree --no-net "$root"

# The release the software centre shows, the Debian changelog and the package
# all name the same version.
release=$(grep -o '<release version="[^"]*"' "$metainfo" | head -n1 | cut -d'"' -f2)
[ "$release" = "$version" ] || fail "newest metainfo release is '$release', not $version"
changelog=$(zcat "$root/usr/share/doc/kelmora/changelog.gz" | head -n1 | sed -n 's/^kelmora (\([^)]*\)).*/\1/p')
[ "$changelog" = "$version" ] || fail "newest changelog entry is '$changelog', not $version"

# The icon that the desktop entry names exists in every size the theme needs.
icon=$(sed -n 's/^Icon=//p' "$desktop")
hicolor=$root/usr/share/icons/hicolor
[ -f "$hicolor/scalable/apps/$icon.svg" ] || fail "no scalable icon $icon.svg"
for size in 48 64 128 256; do
  png=$hicolor/${size}x${size}/apps/$icon.png
  [ -f "$png" ] || fail "no ${size}x${size} icon $icon.png"
  file -b "$png" | grep -q "PNG image data, $size x $size," || fail "$png is not $size x $size: $(file -b "$png")"
done
[ -x "$root/usr/bin/kelmora" ] || fail "no program usr/bin/kelmora"

# The manual page in English and in Chinese.
for page in man1/kelmora.1.gz zh_CN/man1/kelmora.1.gz; do
  [ -f "$root/usr/share/man/$page" ] || fail "no manual page usr/share/man/$page"
done

# Files handed over by a file manager arrive as paths (%F), from the menu
# entry ("open with") and from the context-menu entries of the file managers
# that read them system-wide: Dolphin's service menu, Nemo's action, the
# FileManager-Actions folder (Caja), Thunar's "Send To" folder and a
# Nautilus extension.
echo "== file-manager entries"
grep -qx 'Exec=kelmora %F' "$desktop" || fail "the desktop entry's Exec does not pass %F"
menu='用 Kelmora 批量改名'
servicemenu=$root/usr/share/kio/servicemenus/$id.desktop
nemo=$root/usr/share/nemo/actions/$id.nemo_action
fmaction=$root/usr/share/file-manager/actions/$id.desktop
sendto=$root/usr/share/Thunar/sendto/$id.desktop
for f in "$servicemenu" "$nemo" "$fmaction" "$sendto"; do
  [ -f "$f" ] || fail "no file-manager entry ${f#"$root"}"
  grep -qxF "Name=$menu" "$f" || fail "${f#"$root"} does not name its entry '$menu'"
  grep -qx 'Exec=kelmora %F' "$f" || fail "${f#"$root"} does not run 'kelmora %F'"
done
# Thunar's "Send To" entries are application entries: the validator takes them whole.
desktop-file-validate "$sendto"
# The validator knows only the types Application, Link and Directory. A
# service menu (Type=Service) and a FileManager-Actions file (Type=Action)
# are checked all the same: the errors about their type and about the keys
# their type defines are expected, any other one fails.
validate_typed() {
  local report
  report=$(desktop-file-validate "$1" 2>&1 || true)
  report=$(grep -v -e 'is not a registered type value' -e 'is only valid for type "Application"' \
    -e '"all/all" which is an invalid MIME type' -e 'key "\(Tooltip\|Profiles\)" in group "Desktop Entry"' \
    <<<"$report" || true)
  [ -z "$report" ] || fail "desktop-file-validate: $report"
}
validate_typed "$servicemenu"
grep -qx 'Type=Service' "$servicemenu" && grep -qx 'MimeType=all/all;' "$servicemenu" &&
  grep -qx 'Actions=renameWithKelmora;' "$servicemenu" && grep -qx '\[Desktop Action renameWithKelmora\]' "$servicemenu" ||
  fail "the service menu is not a service menu for files and folders"
validate_typed "$fmaction"
grep -qx 'Type=Action' "$fmaction" && grep -qx 'Profiles=selection;' "$fmaction" &&
  grep -qx '\[X-Action-Profile selection\]' "$fmaction" && grep -qx 'MimeTypes=all/all;' "$fmaction" ||
  fail "the FileManager-Actions file does not act on every selection"
# Nemo reads its actions as key files with one group of its own.
[ "$(head -n1 "$nemo")" = '[Nemo Action]' ] || fail "the Nemo action does not start with [Nemo Action]"
grep -c '^\[' "$nemo" | grep -qx 1 || fail "the Nemo action holds more than one group"
for key in Active=true Selection=notnone 'Extensions=any;' 'Icon-Name=org.kelmora.Kelmora' Quote=double; do
  grep -qxF "$key" "$nemo" || fail "the Nemo action lacks $key"
done
grep -vqE '^(\[Nemo Action\]|[A-Za-z-]+(\[[A-Za-z_@]+\])?=.*|#.*|)$' "$nemo" && fail "the Nemo action holds a line that is no key"
# Nautilus reads no entries from data files: a Python extension puts it there.
nautilus=$root/usr/share/nautilus-python/extensions/kelmora.py
[ -f "$nautilus" ] || fail "no Nautilus extension ${nautilus#"$root"}"
grep -qF "\"$menu\"" "$nautilus" || fail "the Nautilus extension does not name its entry '$menu'"

# Two file managers' own code reads the installed entries and is asked to
# run them on a file and a folder whose names hold a blank and Chinese.
check=$root/check
mkdir -p "$check/bin" "$check/selected/中文 夹"
: >"$check/selected/a b.txt"
selection=("$check/selected/a b.txt" "$check/selected/中文 夹")
# Caja's action engine (caja-actions) runs its entry; a stand-in kelmora
# writes down the arguments it is handed.
printf '#!/bin/sh\nprintf "%%s\\n" "$@" >"%s.part" && mv "%s.part" "%s"\n' \
  "$check/args" "$check/args" "$check/args" >"$check/bin/kelmora"
chmod +x "$check/bin/kelmora"
PATH=$check/bin:$PATH XDG_DATA_DIRS=$root/usr/share XDG_CONFIG_HOME=$check/config \
  caja-actions-run -i "$id" -t "${selection[0]}" -t "${selection[1]}" >/dev/null 2>&1 ||
  fail "caja-actions-run could not run the entry"
for _ in $(seq 50); do [ -f "$check/args" ] && break; sleep 0.1; done
[ "$(cat "$check/args" 2>/dev/null)" = "$(printf '%s\n' "${selection[@]}")" ] ||
  fail "Caja's entry handed kelmora: $(cat "$check/args" 2>/dev/null)"
# Nautilus's Python bindings load the extension and build its entry.
/usr/bin/python3 "$here/tools/nautilus-menu-check.py" "$nautilus" "${selection[@]}" ||
  fail "the Nautilus extension does not offer its entry"
echo "== Package checks passed: $(basename "$deb")"
