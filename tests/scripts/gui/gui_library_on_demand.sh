#!/usr/bin/env bash
# The window system's library is loaded at the first GUI need: a console
# script maps no Qt library until it reads 母艦, and then it does. A copy of
# the program without its GUI library beside it still runs plain scripts,
# and a GUI word there fails with the message that says why.
set -u
moruka=$(realpath "$1")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export HOME="$tmp" QT_QPA_PLATFORM=offscreen
fail=0
cat >"$tmp/maps.utf8" <<'M'
Aに「/proc/self/maps」を読む。
Aの中で「libQt6Core」が何文字目。もし、それ=0ならば「Qtなし」と言う。違えば「Qtあり」と言う。
母艦の幅を言う。
Aに「/proc/self/maps」を読む。
Aの中で「libQt6Core」が何文字目。もし、それ=0ならば「Qtなし」と言う。違えば「Qtあり」と言う。
M
iconv -t CP932 "$tmp/maps.utf8" >"$tmp/maps.mrk"
printf 'Qtなし\n640\nQtあり\n' >"$tmp/maps.expected"
"$moruka" --console "$tmp/maps.mrk" >"$tmp/out" 2>"$tmp/err" || { echo "maps: failed"; cat "$tmp/err"; fail=1; }
diff -u "$tmp/maps.expected" "$tmp/out" || fail=1

mkdir "$tmp/alone"
cp "$moruka" "$tmp/alone/moruka"
printf '「こんにちは」と言う。\n母艦の幅を言う。\n「届かない」と言う。\n' | iconv -t CP932 >"$tmp/alone/gui.mrk"
"$tmp/alone/moruka" --console "$tmp/alone/gui.mrk" >"$tmp/out" 2>"$tmp/err"
status=$?
[ $status -eq 1 ] || { echo "alone: exit status $status, expected 1"; fail=1; }
printf 'こんにちは\n' | diff -u - "$tmp/out" || fail=1
printf '[エラー] gui.mrk(2行目): ウィンドウ機能のライブラリを読み込めません。理由は、%s/alone/moruka_gui.so: not found\n' "$tmp" |
  diff -u - "$tmp/err" || fail=1
exit $fail
