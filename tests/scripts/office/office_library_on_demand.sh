#!/usr/bin/env bash
# The Office words never load the window system, and libarchive is mapped
# only from the first of them that opens or saves a file.
set -u
. "$(dirname "$0")/../robust/fixture.bash"
probe='Aに「/proc/self/maps」を読む。
Aの中で「libarchive」が何文字目。もし、それ=0ならば「libarchiveなし」と言う。違えば「libarchiveあり」と言う。
Aの中で「libQt6Core」が何文字目。もし、それ=0ならば「Qtなし」と言う。違えば「Qtあり」と言う。'
cat >maps.mrk <<M
$probe
エクセル起動。「1」を(0,0)にエクセル設定。ワード起動。「a」をワード文字挿入
$probe
「a.xlsx」へエクセル保存。「a.docx」へワード保存。「a.xlsx」をエクセル開く
$probe
M
printf 'libarchiveなし\nQtなし\nlibarchiveなし\nQtなし\nlibarchiveあり\nQtなし\n' >expected
"$moruka" --console maps.mrk >out 2>err || { echo "maps: failed"; cat err; exit 1; }
diff -u expected out
