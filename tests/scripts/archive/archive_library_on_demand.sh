#!/usr/bin/env bash
# libarchive is opened at the first archive word: a console script maps it
# only from then on, and the archive words never load the window system.
set -u
. "$(dirname "$0")/../robust/fixture.bash"
probe='Aに「/proc/self/maps」を読む。
Aの中で「libarchive」が何文字目。もし、それ=0ならば「libarchiveなし」と言う。違えば「libarchiveあり」と言う。
Aの中で「libQt6Core」が何文字目。もし、それ=0ならば「Qtなし」と言う。違えば「Qtあり」と言う。'
cat >maps.mrk <<M
$probe
「a」を「a.txt」へ保存。
「a.txt」を「a.zip」へ圧縮。
$probe
「a.zip」を「dest」へ解凍。
Bに「dest/a.txt」を読む。Bを言う。
$probe
M
printf 'libarchiveなし\nQtなし\nlibarchiveあり\nQtなし\na\nlibarchiveあり\nQtなし\n' >expected
"$moruka" --console maps.mrk >out 2>err || { echo "maps: failed"; cat err; exit 1; }
diff -u expected out
