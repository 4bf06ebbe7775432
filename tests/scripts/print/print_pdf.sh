#!/usr/bin/env bash
# Printing into the PDF that MORUKA_PRINT_PDF names, checked by tools we did
# not write (poppler's pdfinfo, pdftotext, pdffonts and pdftoppm, and
# ImageMagick's pixel probes at 100 dpi): the page and its title, text in
# points at 600 dpi with its font embedded, pen and brush ink, pictures
# fitted to the page, 簡易印刷 over pages, later jobs beside the first, a
# job left open at the end, and bad input.
set -u
moruka=$(realpath "$1")
for tool in pdfinfo pdftotext pdffonts pdftoppm convert iconv; do
  command -v $tool >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# No printer of the machine is ever reached.
export HOME="$tmp" XDG_CONFIG_HOME="$tmp/.config" CUPS_SERVER="$tmp/no-cups.sock"
fail=0

# run NAME SCRIPT [PDF]: the script (UTF-8) printing into PDF ($tmp/NAME.pdf);
# its output in NAME.out and NAME.err, its exit status in NAME.status.
run() {
  printf '%s\n' "$2" | iconv -t CP932 >"$tmp/$1.mrk"
  (cd "$tmp" && MORUKA_PRINT_PDF="${3:-$tmp/$1.pdf}" timeout 60 "$moruka" --console "$1.mrk" </dev/null \
    >"$1.out" 2>"$1.all.err")
  echo $? >"$tmp/$1.status"
  grep -v '^This plugin does not support' "$tmp/$1.all.err" >"$tmp/$1.err"
}
expect() {  # WHAT EXPECTED ACTUAL
  [ "$2" = "$3" ] || { printf '%s:\n  expected: %s\n  got:      %s\n' "$1" "$2" "$3"; fail=1; }
}
png() { pdftoppm -r 100 -singlefile -f "${2:-1}" -l "${2:-1}" -png "$tmp/$1.pdf" "$tmp/$1-p${2:-1}"; }
# colour NAME X Y: the colour at (x, y) of the first page's picture, as a
# word (pdftoppm smooths pictures, so each channel counts as on above 200
# and off below 60).
colour() {
  convert "$tmp/$1-p1.png" -format "%[fx:int(255*p{$2,$3}.r)] %[fx:int(255*p{$2,$3}.g)] %[fx:int(255*p{$2,$3}.b)]" info: |
    awk '{ k = ""; for (i = 1; i <= 3; i++) k = k ($i > 200 ? "1" : $i < 60 ? "0" : "?")
           n["111"] = "white"; n["000"] = "black"; n["100"] = "red"; n["010"] = "green"; n["001"] = "blue"
           print (k in n) ? n[k] : $0 }'
}
probes() {  # NAME then X,Y=COLOUR…
  local name=$1; shift
  for p in "$@"; do
    local at=${p%=*} want=${p#*=}
    expect "$name at ($at)" "$want" "$(colour "$name" "${at%,*}" "${at#*,}")"
  done
}

# ---- a page drawn in printer pixels
# A picture of two pixels: blue, then green.
convert -size 1x1 xc:blue xc:lime +append "$tmp/halves.png"
run page '用紙横サイズ取得して表示
用紙縦サイズ取得して表示
プリンタ設定して表示
「」のプリンタ文字幅取得して表示
「」でプリンタ描画開始
文字サイズは24
「印刷テスト」を(600,600)へプリンタ文字描画
ペン色は$0000FF
ペン太さは24
(600,1200)から(3000,1200)へプリンタ線
(600,2000)から(3000,2000)へプリンタ線
(500,1900)から(3100,2100)へプリンタ四角形
(-1000000000000,3000)から(1000000000000,3000)へプリンタ線
(600,4000)から(1800,4600)へプリンタ円形
「halves.png」を(3000,3600,4200,4800)へプリンタ画像描画
それ=「(600,5400)」
(3000,5400)へプリンタ線
「あ」のプリンタ文字高取得して表示
プリンタ描画終了'
expect "page: status" 0 "$(cat "$tmp/page.status")"
expect "page: sizes, setup, empty width" "$(printf '4958\n7017\n1\n0')" "$(head -4 "$tmp/page.out")"
# 24 points are 200 printer pixels; a line of IPAGothic is a little higher.
expect "page: text height" "yes" "$(tail -1 "$tmp/page.out" | awk '{ print ($1 >= 200 && $1 <= 240) ? "yes" : $1 }')"
info=$(pdfinfo "$tmp/page.pdf")
expect "page: pages" "Pages:           1" "$(grep '^Pages:' <<<"$info")"
expect "page: size" "Page size:       595 x 842 pts (A4)" "$(grep '^Page size:' <<<"$info")"
grep -Eq '^Title: +Moruka__[0-9]{2}_[0-9]{2}_[0-9]{2}__[0-9]{2}_[0-9]{2}_[0-9]{2}$' <<<"$info" ||
  { echo "page: title: $(grep '^Title:' <<<"$info")"; fail=1; }
# 600 printer pixels are 72 points; 24 points high.
box=$(pdftotext -bbox "$tmp/page.pdf" - | grep '>印刷テスト<' |
  sed -E 's/.*xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)".*/\1 \2 \4/')
expect "page: text box near (72,72), 24 pt high" "yes" \
  "$(awk '{ print ($1 > 70 && $1 < 74 && $2 > 70 && $2 < 74 && $3 - $2 > 22 && $3 - $2 < 26) ? "yes" : $0 }' <<<"$box")"
expect "page: IPAGothic embedded" "yes" "$(pdffonts "$tmp/page.pdf" | awk '$1 == "IPAGothic" { print $(NF-4) }')"
png page
# The red line at y 200 (4 pixels wide); the box covers the second line in
# white; the line from -1e12 to 1e12 crosses the whole page; the ellipse's
# edge and white inside; the picture stretched, its pixels kept apart; a
# line from the point それ holds.
probes page 300,900=red 300,910=white 150,200=red 150,210=white 150,190=white 150,333=white 83,333=red 2,500=red 824,500=red \
  100,717=red 200,717=white 550,700=blue 650,700=green 450,700=white

# ---- one-shot prints: 母艦 wide and square, an image, a text over pages
run oneshot '母艦の幅は600
母艦の高さは300
(0,0)にパネル1をパネルとして作成
パネル1のサイズは(0,0,600,300)
パネル1の背景色は$00FF00
母艦印刷
母艦の幅は400
母艦の高さは400
母艦印刷
イメージ1をイメージとして作成
イメージ1のサイズは(0,0,200,100)
塗り色は0
イメージ1の(0,0)から(200,100)へ四角形描画
イメージ1をイメージ印刷
A=「」
1から200まで繰り返す
  A=A&「行{それ}\n」
ここまで
Aを簡易印刷'
expect "oneshot: status" 0 "$(cat "$tmp/oneshot.status")"
cp "$tmp/oneshot-2.pdf" "$tmp/square.pdf" 2>/dev/null
cp "$tmp/oneshot-3.pdf" "$tmp/image.pdf" 2>/dev/null
png oneshot && png square && png image
# Wider than high: the page width is filled.
probes oneshot 5,5=green 820,5=green 400,1100=white
# Square: scaled by the page width too, so it stays on the page (scaled by
# the height it would run off the right edge, the panel reaching y 877).
probes square 5,300=green 820,300=green 400,700=white
probes image 5,5=black 820,5=black 5,405=black 5,420=white
expect "oneshot: 簡易印刷 pages" "Pages:           3" "$(pdfinfo "$tmp/oneshot-4.pdf" | grep '^Pages:')"
expect "oneshot: 簡易印刷 lines in order" "$(seq 1 200 | sed 's/^/行/')" \
  "$(pdftotext "$tmp/oneshot-4.pdf" - | tr -d '\f' | grep '^行')"
expect "oneshot: no fifth job" "" "$(ls "$tmp" | grep 'oneshot-5')"

# ---- 簡易印刷 cuts a long line at the right edge; text on the page keeps
# one line
run cut 'L=「」
300回、L=L&「あ」
Lを簡易印刷
「」でプリンタ描画開始
「上\n下」を(600,600)へプリンタ文字描画
プリンタ描画終了'
expect "cut: status" 0 "$(cat "$tmp/cut.status")"
# One line of fewer than 300 characters, ending within the last 20 of
# the page's 595 points.
expect "cut: one line, cut at the page's width" "yes" \
  "$(pdftotext -bbox "$tmp/cut.pdf" - | grep '<word' | sed -E 's/.*xMax="([0-9.]+)".*>(あ+)<.*/\1 \2/' |
    awk '{ n = gsub(/あ/, "", $2) } END { print (NR == 1 && n < 300 && $1 > 575 && $1 <= 595.3) ? "yes" : NR " lines, " n ", " $1 }')"
expect "cut: CR and LF draw nothing" "上下" "$(pdftotext "$tmp/cut-2.pdf" - | tr -d '\f' | grep .)"

# ---- a job still open at the end is sent; an empty picture prints nothing
run open 'イメージ1をイメージとして作成
イメージ1をイメージ印刷
「開いたまま」でプリンタ描画開始
「残る」を(600,600)へプリンタ文字描画'
expect "open: status" 0 "$(cat "$tmp/open.status")"
expect "open: title" "Title:           開いたまま" "$(pdfinfo "$tmp/open.pdf" | grep '^Title:')"
expect "open: text" "残る" "$(pdftotext "$tmp/open.pdf" - | grep 残る)"
expect "open: one job only" "open.pdf" "$(cd "$tmp" && ls open*.pdf)"

# ---- bad input: each script stops at its error
bad() {  # NAME SCRIPT EXPECTED-ERROR [PDF]
  run "$1" "$2" "${4:-}"
  expect "$1: status" 1 "$(cat "$tmp/$1.status")"
  expect "$1: error" "$3" "$(cat "$tmp/$1.err")"
}
bad outside '(1,1)から(2,2)へプリンタ線' \
  '[エラー] outside.mrk(1行目): 『プリンタ線』命令の実行中にエラー。理由は、印刷中ではありません。'
bad notopen 'プリンタ描画終了' \
  '[エラー] notopen.mrk(1行目): 『プリンタ描画終了』命令の実行中にエラー。理由は、印刷中ではありません。'
bad twice '「」でプリンタ描画開始
「」でプリンタ描画開始' \
  '[エラー] twice.mrk(2行目): 『プリンタ描画開始』命令の実行中にエラー。理由は、既に印刷中です。'
bad nofolder '「」でプリンタ描画開始' \
  "[エラー] nofolder.mrk(1行目): 『プリンタ描画開始』命令の実行中にエラー。理由は、\"$tmp/none/x.pdf\"へ印刷できません。No such file or directory" \
  "$tmp/none/x.pdf"
bad variable 'A=1
Aをイメージ印刷' \
  "$(printf '[エラー] variable.mrk(2行目): オブジェクト"A"は、作成されていません。\n[エラー] variable.mrk(2行目): 『イメージ印刷』命令の実行中にエラー。')"
exit $fail
