#!/usr/bin/env bash
# File names are bytes: a script in a folder whose name has no CP932 form
# runs and sees its folder; files named with characters outside CP932 or
# with bytes that are not UTF-8 are listed, opened, copied and deleted by the
# names the runtime shows; command-line arguments keep their bytes.
set -u
. "$(dirname "$0")/../robust/fixture.bash"
fail=0
check() {  # check WHAT EXPECTED ACTUAL
  if [ "$2" != "$3" ]; then
    echo "$1:"; diff <(printf '%s\n' "$2") <(printf '%s\n' "$3"); fail=1
  fi
}
latin=$(printf 'lat\xe9')  # Latin-1 bytes, not UTF-8
mkdir café data
printf '「動いた」を表示\n母艦のパスを表示\n' >café/x.mrk
out=$(cd "$work" && QT_QPA_PLATFORM=offscreen "$moruka" --console café/x.mrk 2>&1)
check "a script in café/" "$(printf '動いた\n%s/café/' "$work")" "$out"

printf one >data/café.txt
printf two >"data/$latin.txt"
printf three >data/日本.txt
printf four >"data/波〜.txt"   # WAVE DASH: converts to CP932 but not back
cat >names.mrk <<'EOS'
「data/*.txt」のファイル列挙
F=それ
Fを表示
N=0
Fを反復(
  N=N+1
  X=それ
  「data/{X}」を開く
  「data/{X}」から「data/copy{N}.bin」へファイルコピー
  「data/{X}」をファイル削除
)
「data/*.txt」のファイル列挙
それを表示
EOS
out=$(QT_QPA_PLATFORM=offscreen "$moruka" --console names.mrk 2>&1)
check "listing, reading, copying and deleting by the shown names" \
  "$(printf 'café.txt\n%s.txt\n日本.txt\n波〜.txt\n' "$latin" | LC_ALL=C sort)" \
  "$(printf '%s\n' "$out" | sed -n 1,4p | LC_ALL=C sort)"
[ -z "$(cd data && ls *.txt 2>/dev/null)" ] || { echo "files not deleted:"; ls data; fail=1; }
all=$(cd data && for f in copy*.bin; do cat "$f"; echo; done | LC_ALL=C sort | tr '\n' ' ')
check "copied contents" "four one three two " "$all"

# Arguments: a name given on the command line opens its file.
printf five >"$latin.dat"
printf 'コマンドライン引数#1を開く\nそれを表示\nコマンドライン引数#1を表示\n' >args.mrk
out=$(QT_QPA_PLATFORM=offscreen "$moruka" --console args.mrk "$latin.dat" 2>&1)
check "argument name" "$(printf 'five\n%s.dat' "$latin")" "$out"
# Messages name such a script by its own name: the warning about a stray
# byte, and the error log.
printf '「あいうえお」を表示\n「か\xffき」を表示\n無い命令\n' >ü.mrk
err=$(QT_QPA_PLATFORM=offscreen "$moruka" --console ü.mrk 2>&1 >/dev/null)
check "messages naming ü.mrk" "[注　意] ü.mrk(2行目): Shift_JISに変換できない文字を「?」にしました。
[エラー] ü.mrk(3行目): \"無い命令\"は未定義の命令です。(;o;)<綴りミスか、命令の引数に注意！" "$err"
exit $fail
