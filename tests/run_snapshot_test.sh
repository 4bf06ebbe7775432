#!/usr/bin/env bash
# --snapshot writes 母艦's client area: a green panel at (50,50) must give a
# 640x400 PNG whose pixel (60,60) ImageMagick reads as #00FF00, also when the
# run ends by an error.
set -u
moruka=$(realpath "$1")
dir=$(realpath "$(dirname "$0")")/gui
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail=0
check() {  # script, expected exit status
  QT_QPA_PLATFORM=offscreen timeout 60 "$moruka" --console --snapshot "$tmp/s.png" "$dir/$1" >/dev/null 2>&1
  local status=$?
  [ "$status" -eq "$2" ] || { echo "$1: exit status $status, expected $2"; fail=1; }
  local size pixel
  size=$(identify -format '%wx%h' "$tmp/s.png" 2>/dev/null)
  pixel=$(convert "$tmp/s.png" -format '%[hex:p{60,60}]' info: 2>/dev/null)
  [ "$size" = "640x400" ] || { echo "$1: size '$size', expected 640x400"; fail=1; }
  [ "${pixel:0:6}" = "00FF00" ] || { echo "$1: pixel (60,60) '$pixel', expected 00FF00"; fail=1; }
  rm -f "$tmp/s.png"
}
check snapshot_panel.mrk 0
check snapshot_error.mrk 1
exit $fail
