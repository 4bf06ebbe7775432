#!/usr/bin/env bash
# The pixels of pictures_show.mrk, read back by ImageMagick from --snapshot:
# the 16 × 12 sample at (10,10), below it the same resampled to 32 × 24.
set -u
moruka=$(realpath "$1")
dir=$(dirname "$(realpath "$0")")
command -v convert >/dev/null || exit 77
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$dir"
QT_QPA_PLATFORM=offscreen timeout 60 "$moruka" --console --snapshot "$tmp/s.png" pictures_show.mrk >/dev/null 2>&1 ||
  { echo "the run failed"; exit 1; }
fail=0
check() {  # x y expected-RRGGBB
  local got
  got=$(convert "$tmp/s.png" -format "%[hex:p{$1,$2}]" info: 2>/dev/null)
  [ "${got:0:6}" = "$3" ] || { echo "pixel ($1,$2): '$got', expected $3"; fail=1; }
}
check 9 10 FFFFFF    # left of the picture
check 10 10 FF0000   # its top-left pixel
check 17 15 FF0000
check 18 10 00C000
check 25 21 0000FF   # its bottom-right pixel
check 26 21 FFFFFF
check 10 22 FF0000   # the enlarged picture starts right below
check 41 45 0000FF   # and ends 32 × 24 later
check 42 45 FFFFFF
check 10 46 FFFFFF
exit $fail
