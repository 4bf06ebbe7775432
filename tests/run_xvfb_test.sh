#!/usr/bin/env bash
# examples/form.mrk in the GUI host on a virtual X display: the window comes
# up, a screenshot of the screen (ImageMagick's import) is kept for review,
# and its label's Japanese text was drawn (dark pixels on the first line of
# the white window). Skipped (77) where Xvfb is not installed.
set -u
command -v xvfb-run >/dev/null && command -v import >/dev/null || exit 77
moruka=$(realpath "$1")
example=$(realpath "$(dirname "$0")/../examples/form.mrk")
shot=${2:-$PWD/form_screenshot.png}
rm -f "$shot"
# The screen is taken once the window is up (a busy machine may need longer).
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  "$1" "$2" & pid=$!
  for i in $(seq 1 20); do
    sleep 1
    import -window root "$3"
    [ "$(convert "$3" -trim -format %w info: 2>/dev/null)" = 640 ] && break
  done
  sleep 1
  import -window root "$3"
  kill $pid; wait $pid 2>/dev/null; true' _ "$moruka" "$example" "$shot"
[ -s "$shot" ] || { echo "no screenshot"; exit 1; }
# The window: what is not the black root around it.
read -r w h x y < <(convert "$shot" -trim -format '%w %h %X %Y' info: | tr -d '+')
[ "$w" -eq 640 ] && [ "$h" -ge 400 ] || { echo "the window is ${w}x${h} at $x,$y, expected 640 wide, 400 high or more"; exit 1; }
# The label sits at (10,10) of the client area, below the menu bar.
dark=$(convert "$shot" -crop "300x40+$((x + 10))+$((y + h - 400 + 5))" -colorspace gray -threshold 50% \
  -format '%[fx:round(w*h*(1-mean))]' info:)
[ "$dark" -gt 150 ] || { echo "the label's line has $dark dark pixels: no text drawn"; exit 1; }
echo "screenshot kept: $shot (label line: $dark dark pixels)"
