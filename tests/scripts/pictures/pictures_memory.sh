#!/usr/bin/env bash
# Pictures that cannot be had end the word with "メモリが足りません", never with
# a crash:
# - under a memory limit (ulimit -v) each filter that makes a new picture of
#   an 8000 × 8000 picture either works or gives the message;
# - part and main-window sizes past the pixel cap give capped drawing
#   surfaces: drawing on both at 100000 × 100000 takes less than 1 GB;
# - the run's picture budget (MORUKA_PICTURE_BUDGET) stops a series of small
#   files that decode to huge pictures.
set -u
moruka=$(realpath "$1")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export HOME="$tmp/home" TMPDIR="$tmp/t" QT_QPA_PLATFORM=offscreen
mkdir -p "$HOME" "$TMPDIR"
cd "$tmp"
fail=0
limited=0
# run LIMIT-KB SCRIPT: the runtime under the limit; its status in $status.
run() {
  (ulimit -v "$1"; timeout 120 "$moruka" --console "$2" >out 2>err)
  status=$?
}
# AddressSanitizer reserves more address space than any such limit allows,
# so a sanitizer build leaves the limit out (the other checks still run).
if ! ldd "$moruka" | grep -q libasan; then
for word in 右回転 10度画像平面回転 180度画像回転 20度画像ボカシ 100度画像シャープ 画像エッジ検出; do
  name=${word#*度}
  cat >f.mrk <<M
絵をイメージとして作成
絵の幅は8000
絵の高さは8000
(0,0)から(10,10)へ絵の線描画
絵を$word
「{絵の幅}」と言う
M
  run 600000 f.mrk
  if [ "$status" -eq 0 ]; then
    [ "$(cat out)" = 8000 ] || { echo "$word: $(cat out)"; fail=1; }
  elif [ "$status" -eq 1 ]; then
    limited=1
    grep -qx "\[エラー\] f.mrk(5行目): 『${name}』命令の実行中にエラー。理由は、メモリが足りません" err ||
      { echo "$word: $(cat err)"; fail=1; }
  else
    echo "$word: status $status under the limit"; fail=1
  fi
done
[ "$limited" = 1 ] || { echo "the limit never bit: the test proves nothing"; fail=1; }
fi

cat >big.mrk <<'M'
絵をイメージとして作成
絵の幅は100000
絵の高さは100000
(0,0)から(10,10)へ絵の線描画
母艦の幅は100000
母艦の高さは100000
(0,0)から(10,10)へ母艦の線描画
「{絵の幅}」と言う
M
# Peak resident memory: a surface of 32767 × 32767 would fill 4 GB.
/usr/bin/time -f %M -o peak timeout 120 "$moruka" --console big.mrk >out 2>err
status=$?
[ "$status" -eq 0 ] && [ "$(cat out)" = 32767 ] || { echo "huge sizes: status $status: $(cat out err)"; fail=1; }
[ "$(tail -1 peak)" -lt 1000000 ] || { echo "huge sizes took $(tail -1 peak) KB"; fail=1; }

# An 8000 × 8000 PNG of a few hundred kilobytes (192 MB as a picture), five
# times; a budget of 512 MB holds two of them.
/usr/bin/python3 - <<'P'
import struct, zlib
w = h = 8000
raw = zlib.compress((b"\0" + b"\xff" * (3 * w)) * h, 9)
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) + chunk(b"IDAT", raw) + chunk(b"IEND", b"")
open("bomb.png", "wb").write(png)
P
for i in 1 2 3 4 5; do
  printf '絵%sをイメージとして作成\n絵%sの画像は「bomb.png」\n「%s枚目」と言う\n' $i $i $i
done >bombs.mrk
MORUKA_PICTURE_BUDGET=512M timeout 120 "$moruka" --console bombs.mrk >out 2>err
status=$?
printf '1枚目\n2枚目\n' | diff -u - out || fail=1
[ "$status" -eq 1 ] && grep -q 'メモリが足りません' err || { echo "budget: status $status: $(cat err)"; fail=1; }
exit $fail
