#!/usr/bin/env bash
# Undoes every mount and loop device left below the file-system test's folder
# (by a test that crashed or timed out), then removes the folder.
root=${1:?folder}
[ -d "$root" ] || exit 0
# Deepest first; mountinfo writes a space in a path as \040.
awk -v root="$root/" 'index($5, root) == 1 { print $5 }' /proc/self/mountinfo | sort -r |
  while read -r target; do
    fusermount -u "$target" 2>/dev/null || umount "$target" 2>/dev/null || umount -l "$target" 2>/dev/null
  done
if command -v losetup >/dev/null; then
  losetup -n -l -O NAME,BACK-FILE 2>/dev/null | awk -v root="$root/" 'index($2, root) == 1 { print $1 }' |
    while read -r device; do losetup -d "$device"; done
fi
# Removed only once nothing is mounted there any more.
if ! awk -v root="$root/" 'index($5, root) == 1 { found = 1 } END { exit !found }' /proc/self/mountinfo; then
  rm -rf "$root"
fi
exit 0
