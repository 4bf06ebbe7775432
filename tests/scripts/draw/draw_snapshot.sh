#!/usr/bin/env bash
# Drawing as --snapshot writes it, read back by ImageMagick: fades end at
# bytes ≤ 5 (out) and ≥ 250 (in) without waiting in the console, 表示's
# lines keep their ink within [y, y + line step), a centred line is centred,
# a one-pixel box has its right edge at x2 − 1. Skipped without ImageMagick.
set -u
moruka=$(realpath "$1")
dir=$(realpath "$(dirname "$0")/../../gui/draw_snapshot")
command -v convert >/dev/null && command -v identify >/dev/null || { echo "ImageMagick missing: skipped"; exit 77; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export HOME="$tmp"
fail=0
run() {  # script → $tmp/s.png, standard output in $tmp/out
  rm -f "$tmp/s.png"
  QT_QPA_PLATFORM=offscreen timeout 30 "$moruka" --console --snapshot "$tmp/s.png" "$dir/$1" >"$tmp/out" 2>"$tmp/err"
  local status=$?
  [ "$status" -eq 0 ] || { echo "$1: exit status $status"; cat "$tmp/err"; fail=1; }
}
expect() {  # what, got, wanted
  [ "$2" = "$3" ] || { echo "$1: got '$2', expected '$3'"; fail=1; }
}
# Ink: the darkest grey level (0..255) inside a region WxH+X+Y.
darkest() { convert "$tmp/s.png" -crop "$1" +repage -colorspace Gray -format '%[fx:round(255*minima)]' info:; }

run fade_out.mrk
expect "fade-out: largest byte" "$(convert "$tmp/s.png" -separate -evaluate-sequence max -format '%[fx:round(255*maxima)]' info:)" 5
run fade_in.mrk
expect "fade-in: smallest byte" "$(convert "$tmp/s.png" -separate -evaluate-sequence min -format '%[fx:round(255*minima)]' info:)" 250

run text_lines.mrk
y=$(sed -n 's/^(10,\([0-9]*\))$/\1/p' "$tmp/out")
if [ -z "$y" ]; then
  echo "text: no cursor position in: $(cat "$tmp/out")"; fail=1
else
  step=$(( (y - 10) / 2 ))
  [ "$step" -gt 10 ] || { echo "text: line step $step"; fail=1; }
  expect "text: above the first line" "$(darkest 640x10+0+0)" 255
  expect "text: left of the cursor" "$(darkest 10x400+0+0)" 255
  [ "$(darkest 630x${step}+10+10)" -lt 128 ] || { echo "text: no ink on line 1"; fail=1; }
  [ "$(darkest 630x${step}+10+$((10 + step)))" -lt 128 ] || { echo "text: no ink on line 2"; fail=1; }
  expect "text: below the last line" "$(darkest 640x$((400 - y))+0+$y)" 255
fi

run text_centred.mrk
box=$(convert "$tmp/s.png" -format '%@' info:)   # WxH+X+Y of the ink
w=${box%%x*}; rest=${box#*+}; x=${rest%%+*}; top=${box##*+}
left=$x; right=$((640 - x - w))
diff=$((left - right)); diff=${diff#-}
[ "$diff" -le 2 ] || { echo "centred: $left pixels left of the ink, $right right ($box)"; fail=1; }
[ "$top" -ge 100 ] || { echo "centred: ink above the cursor ($box)"; fail=1; }

run rectangle.mrk
for p in "10,30 000000" "49,30 000000" "50,30 FFFFFF" "30,10 000000" "30,49 000000" "30,50 FFFFFF" "30,30 FFFFFF"; do
  at=${p% *}
  expect "rectangle ($at)" "$(convert "$tmp/s.png" -format "%[hex:p{$at}]" info: | cut -c1-6)" "${p#* }"
done
exit $fail
