#!/usr/bin/env bash
# examples/form.mrk in the GUI host on a virtual X display: the window comes
# up, a screenshot of the screen (ImageMagick's import) is kept for review,
# and Japanese text was drawn (the screenshot is not all one colour).
# Skipped (77) where Xvfb is not installed.
set -u
command -v xvfb-run >/dev/null && command -v import >/dev/null || exit 77
moruka=$(realpath "$1")
example=$(realpath "$(dirname "$0")/../examples/form.mrk")
shot=${2:-$PWD/form_screenshot.png}
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  "$1" "$2" & pid=$!
  sleep 3
  import -window root "$3"
  kill $pid; wait $pid 2>/dev/null; true' _ "$moruka" "$example" "$shot"
[ -s "$shot" ] || { echo "no screenshot"; exit 1; }
colours=$(convert "$shot" -format '%k' info:)
[ "$colours" -gt 2 ] || { echo "the screen has $colours colours: nothing drawn"; exit 1; }
echo "screenshot kept: $shot"
