#!/usr/bin/env bash
# The database words on SQLite beside Python's sqlite3 on the same file:
# DB全部取得 of 100,000 rows × 5 fields (the whole set as CSV text), and
# 10,000 one-row queries each read with DBレコード取得; the same queries on
# a private PostgreSQL server beside psycopg2, when the server programs are
# installed. Processor time (user
# and system: the machine may be shared) and peak memory of each whole run
# (our start and the Qt module's load included), and our time divided by
# Python's.
set -uo pipefail
cd "$(dirname "$0")"
MORUKA=$(realpath "${MORUKA:-../build/moruka}")
tmp=$(mktemp -d)
pgbin=/usr/lib/postgresql/15/bin
as_owner=()
[ "$(id -u)" = 0 ] && as_owner=(runuser -u nobody --)
trap '[ -d "$tmp/pg/data" ] && (cd / && "${as_owner[@]}" "$pgbin/pg_ctl" -D "$tmp/pg/data" -m immediate stop >/dev/null 2>&1); rm -rf "$tmp"' EXIT
cd "$tmp"
/usr/bin/python3 - <<'P'
import sqlite3
c = sqlite3.connect("b.db")
c.execute("CREATE TABLE t(id INTEGER PRIMARY KEY, n INTEGER, x REAL, s TEXT, j TEXT)")
c.executemany("INSERT INTO t VALUES(?,?,?,?,?)",
              ((i, i * 7, i / 3, "text %d" % i, "日本語%d" % i) for i in range(100000)))
c.commit()
P

measure() {  # measure COMMAND...: prints "seconds kilobytes"
  /usr/bin/time -f "%U %S %M" -o time.txt "$@" >out.txt 2>err.txt || { echo "failed"; cat err.txt >&2; return; }
  read -r user system kb <time.txt
  printf "%.2f %s\n" "$(echo "$user + $system" | bc)" "$kb"
}
moruka() { printf '%s\n' "$1" >run.mrk && QT_QPA_PLATFORM=offscreen measure "$MORUKA" --console run.mrk; }
python() { measure /usr/bin/python3 -c "$1"; }
row() { printf '%-28s %8s s %8s KB   %8s s %8s KB   x%s\n' "$1" $2 $3 $4 $5 "$(echo "scale=2; $2 / $4" | bc)"; }

connect='DBデータソース=「b.db」
DB接続'
printf '%-28s %19s   %19s\n' "" "moruka" "python3 sqlite3"
read -r mt mm < <(moruka "$connect
「SELECT * FROM t」をDBSQL
DB全部取得
文字数(それ)を言う")
read -r pt pm < <(python "
import sqlite3
rows = sqlite3.connect('b.db').execute('SELECT * FROM t')
out = ''.join(','.join('\"%s\"' % ('' if v is None else str(v).replace('\"', '\"\"')) for v in r) + '\r\n' for r in rows)
print(len(out.encode('cp932')))")
row "DB全部取得 100,000 × 5" $mt $mm $pt $pm
read -r mt mm < <(moruka "$connect
S=0
10000回
  「SELECT s FROM t WHERE id={回数*7}」をDBSQL
  DBレコード取得
  S=S+文字数(それ)
ここまで
Sを言う")
read -r pt pm < <(python "
import sqlite3
c = sqlite3.connect('b.db')
s = 0
for i in range(1, 10001):
    r = c.execute('SELECT s FROM t WHERE id=%d' % (i * 7)).fetchone()
    s += len('\"%s\"' % r[0])
print(s)")
row "10,000 one-row queries" $mt $mm $pt $pm

[ -x "$pgbin/initdb" ] || { echo "PostgreSQL: no server programs in $pgbin"; exit 0; }
chmod 755 "$tmp"
mkdir pg
[ ${#as_owner[@]} -gt 0 ] && chown nobody pg
(cd / && "${as_owner[@]}" "$pgbin/initdb" -D "$tmp/pg/data" -U bench -E UTF8 --auth=trust >/dev/null &&
  "${as_owner[@]}" "$pgbin/pg_ctl" -D "$tmp/pg/data" -l "$tmp/pg/log" -w -o "-c listen_addresses='' -k $tmp/pg" start >/dev/null) ||
  { echo "PostgreSQL: the server did not start"; exit 0; }
"$pgbin/psql" -h "$tmp/pg" -U bench -d postgres -qc "CREATE TABLE t AS SELECT i AS id, 'text ' || i AS s FROM generate_series(0, 100000) i; ALTER TABLE t ADD PRIMARY KEY (id);"
read -r mt mm < <(moruka "「Provider=PostgreSQL;Data Source=$tmp/pg;Initial Catalog=postgres;UID=bench」でDB詳細接続
S=0
10000回
  「SELECT s FROM t WHERE id={回数*7}」をDBSQL
  DBレコード取得
  S=S+文字数(それ)
ここまで
Sを言う")
read -r pt pm < <(python "
import psycopg2
c = psycopg2.connect(host='$tmp/pg', dbname='postgres', user='bench').cursor()
s = 0
for i in range(1, 10001):
    c.execute('SELECT s FROM t WHERE id=%d' % (i * 7))
    s += len('\"%s\"' % c.fetchone()[0])
print(s)")
printf '%-28s %19s   %19s\n' "" "moruka" "python3 psycopg2"
row "10,000 one-row queries" $mt $mm $pt $pm
