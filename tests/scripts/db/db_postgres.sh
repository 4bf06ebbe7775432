#!/usr/bin/env bash
# PostgreSQL on a private server this fixture starts in a temporary folder
# (UTF8, scram passwords, no TCP: its socket lies in that folder), run as an
# unprivileged user when the fixture runs as root, and stopped however the
# fixture ends:
# - DB接続 with a password holding ; ' " and a space;
# - NUMERIC exact, booleans, dates, NULL and Japanese;
# - one statement per call, with ";" in quotes and dollar quotes passing;
# - a wrong password appears in no output and not in the server's log;
# - the server stopped mid-run: the next word fails with the driver's words,
#   and after a restart DB接続 works again.
set -u
source "$(dirname "$0")/../robust/fixture.bash"
export QT_QPA_PLATFORM=offscreen HOME="$work"
bin=/usr/lib/postgresql/15/bin
[ -x "$bin/initdb" ] && [ -x "$bin/pg_ctl" ] || { echo "skipped: no PostgreSQL 15 server programs in $bin"; exit 77; }
pg=$(mktemp -d)
chmod 755 "$pg"
as_owner=()
if [ "$(id -u)" = 0 ]; then
  chown nobody "$pg"
  as_owner=(runuser -u nobody --)
fi
server() { (cd "$pg" && "${as_owner[@]}" "$bin/pg_ctl" -D "$pg/data" -l "$pg/log" "$@"); }
trap 'server -m immediate stop >/dev/null 2>&1; rm -rf "$pg" "$work"' EXIT
password="a;b 'c\"d e"
printf '%s\n' "$password" >"$pg/pw"
chmod 644 "$pg/pw"
"${as_owner[@]}" "$bin/initdb" -D "$pg/data" -U moru --pwfile="$pg/pw" -E UTF8 --locale=C.UTF-8 \
  --auth=scram-sha-256 >"$pg/initdb.log" 2>&1 || { echo "skipped: initdb failed:"; tail -n 5 "$pg/initdb.log"; exit 77; }
start() { server -w -o "-c listen_addresses='' -k $pg" start >/dev/null; }
start || { echo "skipped: the server did not start:"; tail -n 5 "$pg/log"; exit 77; }
PGPASSWORD="$password" "$bin/createdb" -h "$pg" -U moru moru || { echo "createdb failed"; exit 1; }
fail=0

# run NAME: runs NAME.mrk (made from stdin, with @PG@ as the socket folder).
run() {
  sed "s|@PG@|$pg|g" >"$1.mrk"
  timeout 60 "$moruka" --console "$1.mrk" >"$1.got" 2>"$1.gotErr"
  status=$?
}
connect='DBプロバイダ=「PostgreSQL」
DBデータソース=「@PG@」
DBユーザーID=「moru」
DBパスワード=『a;b '"'"'c"d e』
DB接続'

run values <<M
$connect
「CREATE TABLE t(a int, n numeric(20,2), f boolean, d date, ts timestamp, s text)」をDBSQL
「INSERT INTO t VALUES(1, 12345678901234567.89, true, '2024-01-31', '2024-01-31 09:05:00', '日本語の表'), (2, NULL, false, NULL, NULL, NULL)」をDBSQL
「t」の「*」から「true ORDER BY a」でDB検索
DBタブ区切りで全部取得。それの「\t」を「|」に置換して言う
『SELECT \$\$a;b\$\$, 'c;d', E'\\';', \$x\$;\$x\$ -- ;』をDBSQL
DBレコード取得を言う
「SELECT 1.5::float8, 2::bigint, 'x'::bytea;」をDBSQL
DBレコード取得を言う
「SELECT 1; DROP TABLE t」をDBSQL
M
printf '1|12345678901234567.89|True|2024/01/31|2024/01/31 09:05:00|日本語の表\n2||False|||\n\n"a;b","c;d","'"'"';",";"\n"1.5","2","x"\n' |
  diff -u - values.got || fail=1
head -n 1 values.gotErr | grep -q 'ADOデータベースのエラー。SQL文は一つずつ実行してください。$' || { echo "values: the second statement passed"; cat values.gotErr; fail=1; }
run count <<M
$connect
「t」の「a」から「a=1; DROP TABLE t」でDB検索
M
head -n 1 count.gotErr | grep -q 'SQL文は一つずつ実行してください。$' || { echo "condition: the second statement passed"; cat count.gotErr; fail=1; }
[ "$(PGPASSWORD="$password" "$bin/psql" -h "$pg" -U moru -tAc 'SELECT count(*) FROM t')" = 2 ] || { echo "t was changed"; fail=1; }

# A wrong password: the driver's words, the password nowhere.
run wrong <<'M'
「Provider=PostgreSQL;Data Source=@PG@;Initial Catalog=moru;UID=moru;PWD=WrongSecret42」でDB詳細接続
M
[ "$status" -eq 1 ] && grep -q 'ADOデータベースのエラー。.*password authentication failed' wrong.gotErr ||
  { echo "wrong password: status $status"; cat wrong.gotErr; fail=1; }
grep -l WrongSecret42 wrong.got wrong.gotErr "$pg/log" && { echo "wrong password: the password was shown"; fail=1; }

# The server stops under a connected run; after a restart DB接続 works again.
cat >"$work/stop.sh" <<S
#!/bin/sh
$(declare -p as_owner bin pg); $(declare -f server)
server -m immediate stop >/dev/null 2>&1
S
cat >"$work/start.sh" <<S
#!/bin/sh
$(declare -p as_owner bin pg); $(declare -f server start)
start
S
run restart <<M
エラー時にエラー処理設定
$connect
「SELECT count(*) FROM t」をDBSQL
DBレコード取得を言う
「bash $work/stop.sh」を起動して終了まで待機
「SELECT count(*) FROM t」をDBSQL
「bash $work/start.sh」を起動して終了まで待機
DB接続
「SELECT count(*) FROM t」をDBSQL
DBレコード取得を言う
おわり
*エラー時
  「エラー {エラー行}」を言う
  エラーから復帰
M
printf '"2"\nエラー 10\n"2"\n' | diff -u - restart.got || { cat restart.gotErr; fail=1; }
# Without a handler the failure shows the driver's words.
run down <<M
$connect
「bash $work/stop.sh」を起動して終了まで待機
「SELECT count(*) FROM t」をDBSQL
M
grep -q 'ADOデータベースのエラー。.*\(server closed\|terminat\|connection\)' down.gotErr ||
  { echo "down: not the driver's words"; cat down.gotErr; fail=1; }
exit $fail
