#!/usr/bin/env bash
# SQLite files and ODBC, beside Python's sqlite3:
# - the errors, one case a line: each ends the run with its message, and the
#   table t is still whole afterwards (a second statement never ran);
# - Japanese both ways, CP932 in the script and UTF-8 in the file;
# - a new database file is a file written: asked first, nothing made when refused;
# - Qt is mapped only from the first database word on;
# - the same rows through QODBC: a libsqliteodbc DSN under DB_SQLSERVER, in a
#   private ODBCSYSINI/ODBCINI.
set -u
source "$(dirname "$0")/../robust/fixture.bash"
export QT_QPA_PLATFORM=offscreen HOME="$work"
py=/usr/bin/python3
fail=0

make_db() {
  rm -f t.db
  $py -c "
import sqlite3; c = sqlite3.connect('t.db')
c.execute('CREATE TABLE t(a INTEGER, b TEXT)')
c.execute('''INSERT INTO t VALUES(1, 'a\"b'), (2, NULL)''')
c.commit()"
}
rows() { $py -c "import sqlite3; print(sqlite3.connect('t.db').execute('SELECT count(*) FROM t').fetchone()[0])"; }

# run NAME STDIN: runs NAME.mrk in the console; NAME.got, NAME.gotErr, $status.
run() {
  timeout 60 "$moruka" --console "$1.mrk" <"${2:-/dev/null}" >"$1.got" 2>"$1.gotErr"
  status=$?
}

# Errors: sentences after a connection to t.db | the first message.
while IFS='|' read -r sentences message; do
  make_db
  printf 'DBプロバイダ=「SQLite」\nDBデータソース=「t.db」\nDB接続\n%b\n' "$sentences" >e.mrk
  run e
  first=$(head -n 1 e.gotErr | sed 's/^\[エラー\] e.mrk([0-9]*行目): //')
  [ "$status" -eq 1 ] && [ "$first" = "$message" ] || { echo "error case [$sentences]: status $status, got [$first], expected [$message]"; fail=1; }
  [ "$(rows)" = 2 ] || { echo "error case [$sentences]: t changed"; fail=1; }
done <<'CASES'
「SELEC 1」をDBSQL|ADOデータベースのエラー。near "SELEC": syntax error
「SELECT 1; DROP TABLE t」をDBSQL|ADOデータベースのエラー。SQL文は一つずつ実行してください。
「SELECT 1; DROP TABLE t」をDB問い合わせ|ADOデータベースのエラー。SQL文は一つずつ実行してください。
「t」の「a」から「a=1; DROP TABLE t」でDB検索|ADOデータベースのエラー。SQL文は一つずつ実行してください。
「SELECT 1 /* x */; -- y\\nDELETE FROM t」をDBSQL|ADOデータベースのエラー。SQL文は一つずつ実行してください。
「SELECT load_extension('/lib/x86_64-linux-gnu/libm.so.6')」をDBSQL|ADOデータベースのエラー。not authorized
「SELECT * FROM nothere」をDBSQL|ADOデータベースのエラー。no such table: nothere
DB切断\n「SELECT 1」をDBSQL|ADOデータベースのエラー。接続していません。
「DELETE FROM t WHERE a=9」をDBSQL\nDB全部取得|ADOデータベースのエラー。レコードセットがありません。
DB最後判定|ADOデータベースのエラー。レコードセットがありません。
「SELECT a FROM t」をDBSQL\nDB最後\nDB次\nDB次|ADOデータベースのエラー。現在のレコードがありません。
「SELECT a FROM t」をDBSQL\nDB前\nDB前|ADOデータベースのエラー。現在のレコードがありません。
「SELECT a FROM t」をDBSQL\n1番目のDBフィールド取得|"DBフィールド取得"命令の引数に誤りがあります。
CASES

# Japanese both ways: written by Python, read by the script, and back.
make_db
$py -c "
import sqlite3; c = sqlite3.connect('t.db')
c.execute(\"INSERT INTO t VALUES(3, '日本語の表ソ'), (4, '𠮷')\"); c.commit()"
cat >j.mrk <<'M'
DBプロバイダ=「SQLite」
DBデータソース=「t.db」
DB接続
「t」の「b」から「a>=3」でDB検索
DB全部取得を言う
「INSERT INTO t VALUES(5, '表示～―能')」をDBSQL
M
run j
printf '"日本語の表ソ"\n"?"\n\n' | diff -u - j.got || fail=1
[ "$($py -c "import sqlite3; print(sqlite3.connect('t.db').execute('SELECT b FROM t WHERE a=5').fetchone()[0])")" = "表示～―能" ] ||
  { echo "japanese: Python read another text"; fail=1; }

# A new file asks first (DB_ACCESS2000 is SQLite on that file): refused,
# nothing is made and the script is not connected; agreed, the file is made.
mkdir s
cat >s/new.mrk <<'M'
DBプロバイダ=DB_ACCESS2000
DBデータソース=「../new.mdb」
DB接続
「CREATE TABLE n(x)」をDBSQL
「作った」を言う
M
printf 'いいえ\n' >no.in
cd s; run new ../no.in; cd ..
[ "$status" -eq 1 ] || { echo "new refused: status $status"; fail=1; }
[ -e new.mdb ] && { echo "new refused: the file was made"; fail=1; }
printf '"../new.mdb"にデータベースを作成します。よろしいですか？ [はい/いいえ/全てはい/全ていいえ]\n' | diff -u - s/new.got || fail=1
grep -q '接続していません。' s/new.gotErr || { echo "new refused: connected"; cat s/new.gotErr; fail=1; }
printf 'はい\n' >yes.in
cd s; run new ../yes.in; cd ..
[ "$status" -eq 0 ] && [ -s new.mdb ] || { echo "new agreed: status $status"; cat s/new.gotErr; fail=1; }

# A console script maps no Qt before its first database word, and Qt SQL from it on.
cat >maps.mrk <<'M'
Aに「/proc/self/maps」を読む。Aの中で「libQt6」が何文字目。もし、それ=0ならば「Qtなし」と言う。
DBデータソース=「:memory:」
DB接続
Aに「/proc/self/maps」を読む。Aの中で「libQt6Sql」が何文字目。もし、それ>0ならば「Qt SQLあり」と言う。
M
run maps
printf 'Qtなし\nQt SQLあり\n' | diff -u - maps.got || { cat maps.gotErr; fail=1; }

# The same rows through ODBC, under DB_SQLSERVER.
make_db
cat >odbcinst.ini <<M
[SQLite3]
Driver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so
M
printf '[movesdsn]\nDriver=SQLite3\nDatabase=%s/t.db\n' "$work" >odbc.ini
cat >o.mrk <<'M'
DBプロバイダ=DB_SQLSERVER
DBデータソース=「movesdsn」
DB接続
「t」の「a,b」から「」でDB検索
DB全部取得を言う
「t」の「b」から「a=1; DROP TABLE t」でDB検索
M
if [ -f /usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so ]; then
  ODBCSYSINI="$work" ODBCINI="$work/odbc.ini" run o
  printf '"1","a""b"\n"2",""\n\n' | diff -u - o.got || fail=1
  head -n 1 o.gotErr | grep -q 'SQL文は一つずつ実行してください。' || { echo "odbc: a second statement passed"; fail=1; }
  [ "$(rows)" = 2 ] || { echo "odbc: t changed"; fail=1; }
else
  echo "odbc: skipped, libsqliteodbc is not installed"
fi
exit $fail
