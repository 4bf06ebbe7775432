#!/usr/bin/env bash
# A refused action is not silent in the console: one warning line on
# standard error per refusal, naming the action and its path and the level,
# while standard output and the exit status stay as they were. At mid the
# answer いいえ refuses as high does; an answer it cannot read is asked again.
set -u
. "$(dirname "$0")/../robust/fixture.bash"
fail=0
mkdir prog
cat >prog/t.mrk <<'EOS'
「x」を「a.txt」へ書く
「x」を「../b.txt」へ追加保存
「d」へフォルダ作成
「x.ini」のINIファイル開く
「v」を「s」の「k」へINIファイル書く
「true」を起動
「ここまで」を表示
EOS
# run LEVEL INPUT EXPECTED-OUT EXPECTED-ERR
run() {
  printf '[t.mrk]\r\nsecurity=%s\r\n' "$1" >prog/security.ini
  local out err status
  out=$(cd prog && printf '%s' "$2" | "$moruka" --console t.mrk 2>"$work/err")
  status=$?
  err=$(grep -v '^This plugin does not support' "$work/err")
  [ "$status" -eq 0 ] || { echo "$1: exit status $status"; fail=1; }
  [ "$out" = "$3" ] || { echo "$1: standard output:"; diff <(printf '%s\n' "$3") <(printf '%s\n' "$out"); fail=1; }
  [ "$err" = "$4" ] || { echo "$1: standard error:"; diff <(printf '%s\n' "$4") <(printf '%s\n' "$err"); fail=1; }
}
run high "" "ここまで" "[注　意] t.mrk(1行目): セキュリティ(high)により中止しました: \"a.txt\"へ書き込みます。
[注　意] t.mrk(2行目): セキュリティ(high)により中止しました: ファイル\"../b.txt\"へ文字列を追加します。
[注　意] t.mrk(3行目): セキュリティ(high)により中止しました: \"d\" にフォルダを作成します。
[注　意] t.mrk(4行目): セキュリティ(high)により中止しました: 設定ファイル\"$work/prog/x.ini\"を作成します。
[注　意] t.mrk(6行目): セキュリティ(high)により中止しました: \"true\"を起動します。"
run mid "$(printf 'maybe\nいいえ\n')" "ファイル\"../b.txt\"へ文字列を追加します。よろしいですか？ [はい/いいえ/全てはい/全ていいえ]
ファイル\"../b.txt\"へ文字列を追加します。よろしいですか？ [はい/いいえ/全てはい/全ていいえ]
ここまで" "[注　意] t.mrk(2行目): セキュリティ(mid)により中止しました: ファイル\"../b.txt\"へ文字列を追加します。"
# End of input answers いいえ and says so.
run mid "" "ファイル\"../b.txt\"へ文字列を追加します。よろしいですか？ [はい/いいえ/全てはい/全ていいえ]
ここまで" "入力が終わったため、いいえと答えました。
[注　意] t.mrk(2行目): セキュリティ(mid)により中止しました: ファイル\"../b.txt\"へ文字列を追加します。"
[ -e b.txt ] && { echo "b.txt was written"; fail=1; }
exit $fail
