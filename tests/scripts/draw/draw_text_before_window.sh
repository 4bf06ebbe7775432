#!/usr/bin/env bash
# A console run starts the window system at its first window word; what 表示
# wrote before then is drawn on the new window at that moment. Each script
# runs without and with --snapshot (which starts the window system at once):
# the output, the objects' places and the saved picture must be the same.
set -u
moruka=$(realpath "$1")
dir=$(realpath "$(dirname "$0")/../../gui/text_before_window")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export HOME="$tmp"
fail=0
cp "$dir"/*.mrk "$tmp"/
cd "$tmp"
for script in shown picture; do
  for mode in lazy eager; do
    extra=()
    [ "$mode" = eager ] && extra=(--snapshot "$tmp/$script.png")
    QT_QPA_PLATFORM=offscreen timeout 60 "$moruka" --console "${extra[@]}" "$script.mrk" >"$tmp/$script.$mode.out" 2>"$tmp/err" ||
      { echo "$script ($mode): failed"; cat "$tmp/err"; fail=1; }
    [ -f pictures_kept.bmp ] && mv pictures_kept.bmp "$tmp/$script.$mode.bmp"
  done
  cmp -s "$tmp/$script.lazy.out" "$tmp/$script.eager.out" ||
    { echo "$script: output differs"; diff "$tmp/$script.lazy.out" "$tmp/$script.eager.out" | tail -5; fail=1; }
done
cmp -s "$tmp/picture.lazy.bmp" "$tmp/picture.eager.bmp" || { echo "picture: saved pictures differ"; fail=1; }
# The button sits below every line shown before it.
[ "$(tail -n 1 "$tmp/shown.lazy.out")" != "(10,10)" ] || { echo "shown: the button did not move below the lines"; fail=1; }
exit $fail
