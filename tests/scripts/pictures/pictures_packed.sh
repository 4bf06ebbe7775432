#!/usr/bin/env bash
# A picture packed into a stand-alone executable is loaded from the bundle:
# the executable runs in an empty folder and still shows the picture's size.
set -u
moruka=$(realpath "$1")
dir=$(dirname "$(realpath "$0")")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export HOME="$tmp/home" TMPDIR="$tmp/t"
mkdir -p "$HOME" "$TMPDIR" "$tmp/src" "$tmp/run"
cp "$dir/pictures_sample.png" "$tmp/src/packed.png"
cd "$tmp/src"
cat >app.mrk <<'M'
絵をイメージとして作成
絵の画像は「packed.png」
「{絵の幅}×{絵の高さ}」を表示
「packed.png」を画像表示
M
printf '「app.mrk」と「packed.png」から「app」へもるか実行ファイル作成\n' >build.mrk
QT_QPA_PLATFORM=offscreen timeout 60 "$moruka" --console build.mrk >/dev/null 2>&1 || { echo "build failed"; exit 1; }
cp app "$tmp/run/"
cd "$tmp/run"
got=$(QT_QPA_PLATFORM=offscreen timeout 60 ./app --console 2>&1)
[ "$got" = "16×12" ] || { echo "got: $got"; exit 1; }
exit 0
