#!/usr/bin/env bash
# UTF-8 text files on request (--files=utf8, or the script's first line):
# a file read and written back keeps every byte (a byte-order mark, emoji, é, 〜,
# LF and CR LF lines, a stray byte); a CSV with a mark gives its first header
# clean; appending, handles' lines and INI files convert at the file's edge
# too. Without the request files stay Shift_JIS bytes, as before.
set -u
. "$(dirname "$0")/../robust/fixture.bash"
fail=0
expect() {  # expect WHAT EXPECTED ACTUAL
  [ "$2" = "$3" ] || { printf '%s:\n  expected [%s]\n  got      [%s]\n' "$1" "$2" "$3"; fail=1; }
}

printf '\xEF\xBB\xBF名前,値\r\nりんご 🍎,café 〜\nstray \xFF byte\r\n' >odd.txt
cp odd.txt odd.orig
head -c 300000 /dev/urandom | base64 | sed 's/A/表/g; s/B/😀/g; s/C/〜/g' >big.txt
cat >copy.mrk <<'MRK'
Aに「odd.txt」を読む
Aを「odd.txt」へ保存
Bに「big.txt」を読む
Bを「big.out」へ保存
MRK
"$moruka" --console --files=utf8 copy.mrk || fail=1
cmp -s odd.orig odd.txt || { echo "odd.txt changed in a round trip"; cmp odd.orig odd.txt; fail=1; }
cmp -s big.txt big.out || { echo "big.txt changed in a round trip"; fail=1; }

# The CSV's first header, a character count, 追加保存 (no second mark), handles and INI.
printf '\xEF\xBB\xBF名前,値\r\nみかん,3\r\n' >data.csv
printf '\xEF\xBB\xBF[設定]\r\n名前=太郎\r\n' >conf.ini
cat >words.mrk <<'MRK'
' moruka: files=utf8
表に「data.csv」を読む
(表#0#0)を表示
(表#1#0)の文字数を表示
「ぶどう,5\n」を「data.csv」へ追加保存
Hで「data.csv」のハンドルを開く
LにHのハンドルを一行読む
Lを表示
Hのハンドルを最後に移動
「終わり」をHのハンドルへ一行書く
Hのハンドルを閉じる
「conf.ini」のINIファイル開く
Vに「設定」の「名前」をINIファイル読む
Vを表示
「花子」を「設定」の「別名」へINIファイル書く
INIファイル閉じる
MRK
out=$("$moruka" --console words.mrk 2>&1)
expect "the words' output" "$(printf '名前\n3\n名前,値\n太郎')" "$out"
expect "data.csv" "$(printf '\xEF\xBB\xBF名前,値\r\nみかん,3\r\nぶどう,5\r\n終わり\r\n')" "$(cat data.csv)"
grep -q $'^\xEF\xBB\xBF\\[設定\\]' conf.ini && grep -q '^別名=花子' conf.ini ||
  { echo "conf.ini lost its mark or the key:"; od -c conf.ini | head -5; fail=1; }

# Without the request the bytes are read as Shift_JIS: みかん's 9 UTF-8 bytes.
printf '表に「data.csv」を読む\n(表#1#0)のバイト数を表示\n' >plain.mrk
expect "without the request" "9" "$("$moruka" --console plain.mrk 2>&1)"
exit $fail
