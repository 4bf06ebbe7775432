#!/usr/bin/env bash
# Names with control characters: a file named "keep.doc" CR LF "x.tmp" lists
# as one name, so a cleanup loop over *.tmp deletes it and a.tmp, never the
# real keep.doc; it opens by the name shown, as does a name with a tab.
# Words that create names refuse a name with a line break.
set -u
. "$(dirname "$0")/../robust/fixture.bash"
export HOME="$work/home" TMPDIR="$work/t" QT_QPA_PLATFORM=offscreen
mkdir -p "$HOME" "$TMPDIR" d
fail=0
printf keep >d/keep.doc
printf crafted >"d/$(printf 'keep.doc\r\nx.tmp')"
printf gone >d/a.tmp
printf tabbed >"d/$(printf 'a\tb.txt')"
cat >clean.mrk <<'M'
「d/*」のファイル列挙
F=それ
Fの行数
「{それ}件」と言う
「d/*.tmp」のファイル列挙
T=それ
Tを反復(
  X=それ
  「d/{X}」を開く
  それを言う
  「d/{X}」をファイル削除
)
「d/*.txt」のファイル列挙
それを反復(
  「d/{それ}」を開く
  それを言う
)
N=「d/new」&文字(13)&文字(10)&「line.txt」
「x」をNに保存
M
"$moruka" --console clean.mrk >out 2>err
status=$?
printf '4件\ncrafted\ngone\ntabbed\n' | diff -u - <(sed -n 1p out; sed -n 2,3p out | sort; sed -n 4p out) || fail=1
[ "$(cat d/keep.doc 2>/dev/null)" = keep ] || { echo "keep.doc was deleted"; fail=1; }
[ "$(ls d | od -c)" = "$(printf 'a\tb.txt\nkeep.doc\n' | od -c)" ] || { echo "files now: $(ls d | od -c)"; fail=1; }
[ "$status" -eq 1 ] && grep -q '読み込みか書き込みに、失敗しました' err || { echo "a name with a line break: status $status: $(cat err)"; fail=1; }
exit $fail
