#!/usr/bin/env bash
# A window run shows the debug window at デバッグ (on a virtual X display):
# 連続実行 (Alt+O) lets the run go on, 実行中断 (Alt+C) ends it before the
# next line. Skipped (77) without Xvfb or xdotool.
set -u
command -v xvfb-run >/dev/null && command -v xdotool >/dev/null || { echo "no xvfb-run or xdotool"; exit 77; }
moruka=$(realpath "$1")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export HOME="$tmp"
unset QT_QPA_PLATFORM
cd "$tmp" || exit 1
printf '「前」を「before.txt」へ保存\nデバッグ\n「後」を「after.txt」へ保存\nおわり\n' | iconv -t CP932 >d.mrk
cat >press.sh <<'S'
"$1" d.mrk & pid=$!
win=
for i in $(seq 1 60); do
  win=$(xdotool search --name "デバッグダイアログ" 2>/dev/null | head -1)
  [ -n "$win" ] && break
  sleep 0.5
done
[ -n "$win" ] || { echo "no debug window"; kill $pid; exit 1; }
sleep 0.5
xdotool key --window "$win" "$2"
for i in $(seq 1 40); do kill -0 $pid 2>/dev/null || break; sleep 0.5; done
kill -0 $pid 2>/dev/null && { echo "the run did not end"; kill $pid; exit 1; }
wait $pid
S
fail=0
for case in "alt+o after.txt" "alt+c -"; do
  set -- $case
  rm -f before.txt after.txt
  timeout 100 xvfb-run -a -s "-screen 0 1024x768x24" bash press.sh "$moruka" "$1" || { echo "$1: failed"; fail=1; }
  [ -f before.txt ] || { echo "$1: the line before デバッグ did not run"; fail=1; }
  if [ "$2" = after.txt ]; then
    [ -f after.txt ] || { echo "$1: the run did not go on"; fail=1; }
  else
    [ ! -f after.txt ] || { echo "$1: the line after デバッグ ran"; fail=1; }
  fi
done
exit $fail
