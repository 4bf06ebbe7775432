#!/usr/bin/env bash
# Stand-alone executables end to end, in the console: a script builds one
# executable with each builder word; copied to a new folder and run from a
# third, they print what the packed script prints, read their packed files
# (one enciphered, one plain) and leave no temporary file. Then: "-run"
# first ignores the bundle, "-runtime app" runs it, "-resource c.fmx" reads
# packed files and keeps the file, strip changes nothing, a truncated
# executable and "-runtime" of a plain file fail with their messages, and
# SIGTERM, おわり and an error still remove the run's folder.
set -u
moruka=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export TMPDIR=$tmp/tmp HOME=$tmp/home XDG_RUNTIME_DIR=$tmp/xdg QT_QPA_PLATFORM=offscreen
mkdir -p "$TMPDIR" "$HOME" "$XDG_RUNTIME_DIR" "$tmp/src/img" "$tmp/new" "$tmp/third"
chmod 700 "$XDG_RUNTIME_DIR"
fails=0
fail() { echo "FAIL: $*"; fails=$((fails + 1)); }
# expect NAME EXPECTED-STATUS EXPECTED-STDOUT-FILE EXPECTED-STDERR-FILE command...
expect() {
  local name=$1 status=$2 out=$3 err=$4
  shift 4
  "$@" >"$tmp/got.out" 2>"$tmp/got.err" </dev/null
  local s=$?
  grep -v '^This plugin does not support' "$tmp/got.err" >"$tmp/got.err2"
  [ "$s" -eq "$status" ] || fail "$name: exit status $s, expected $status"
  diff -u "$out" "$tmp/got.out" || fail "$name: standard output"
  diff -u "$err" "$tmp/got.err2" || fail "$name: standard error"
}
# No run folder may stay behind in the per-user temporary folder.
no_leftovers() {
  local left
  left=$(find "$TMPDIR" -mindepth 1 ! -name "moruka-$(id -u)" 2>/dev/null)
  [ -z "$left" ] || fail "$1: left behind: $left"
}

cd "$tmp/src"
printf '中身データ' | iconv -t CP932 >data.txt
printf 'plain file' >img/p.txt
cat >lib.mrk <<'M'
「ライブラリ」と言う。
M
cat >app.mrk <<'M'
「起動しました」と言う。
Aに「data.txt」を読む。
Aを言う。
Bに「img/p.txt」を読む。
Bを言う。
「lib.mrk」を取り込む。
Cに「Data.TXT」を読む。
Cを言う。
M
cat >build.mrk <<'M'
「app.mrk」と「data.txt
lib.mrk
img/p.txt=img/p.txt=0」から「out/app」へもるか実行ファイル作成。
「app.mrk」と「data.txt
lib.mrk
img/p.txt=img/p.txt=0」から「out/mini」へもるかミニ実行ファイル作成。
「data.txt」を「c.fmx」へファイル合成。
「作りました」と言う。
M
mkdir out
printf '作りました\n' >"$tmp/built.out"
: >"$tmp/empty"
expect build 0 "$tmp/built.out" "$tmp/empty" "$moruka" --console build.mrk
for f in app mini; do
  [ -x out/$f ] || fail "$f is not executable"
  cp out/$f "$tmp/new/"
done
# The stub's bytes (the runtime with its GUI linked in), but for the bundle
# section's offset and size (16 bytes).
stub=$(dirname "$moruka")/tools/bin/moruka
changed=$(cmp -l <(head -c "$(stat -c %s "$stub")" out/app) "$stub" | wc -l)
[ "$changed" -le 16 ] || fail "app changed $changed bytes of the runtime"
# With an empty list: the stub, then a container holding only the
# enciphered main script (read by the independent Python reader).
printf '「app.mrk」と「」から「out/single」へもるか実行ファイル作成。\n' >single.mrk
expect build-single 0 "$tmp/empty" "$tmp/empty" "$moruka" --console single.mrk
tail -c +$(($(stat -c %s "$stub") + 1)) out/single >single.fmx
[ "$(/usr/bin/python3 "$here/unit/pack_fixtures/fmix.py" read single.fmx | cut -f1,2)" = "$(printf 'MORUKA.MRK\t1')" ] ||
  fail "single: the container is not the main script alone"
rm -f data.txt lib.mrk app.mrk img/p.txt

printf '起動しました\n中身データ\nplain file\nライブラリ\n中身データ\n' >"$tmp/app.out"
cd "$tmp/third"
expect app 0 "$tmp/app.out" "$tmp/empty" ../new/app --console
no_leftovers app
expect mini 0 "$tmp/app.out" "$tmp/empty" ../new/mini --console
no_leftovers mini
expect runtime 0 "$tmp/app.out" "$tmp/empty" "$moruka" --console -runtime ../new/app
no_leftovers runtime

cat >other.mrk <<'M'
「ほかのスクリプト」と言う。
M
printf 'ほかのスクリプト\n' >"$tmp/other.out"
expect run-first 0 "$tmp/other.out" "$tmp/empty" ../new/app --console -run other.mrk

cat >res.mrk <<'M'
Aに「data.txt」を読む。
Aを言う。
M
printf '中身データ\n' >"$tmp/res.out"
cp "$tmp/src/c.fmx" .
expect resource 0 "$tmp/res.out" "$tmp/empty" "$moruka" --console -resource c.fmx res.mrk
[ -f c.fmx ] || fail "-resource deleted the user's container"
no_leftovers resource
# A parent's copy in our own temporary folder is ours: it goes at the end.
cp c.fmx "$TMPDIR/moruka-$(id -u)/copy.fmx"
expect resource-copy 0 "$tmp/res.out" "$tmp/empty" "$moruka" --console -resource "$TMPDIR/moruka-$(id -u)/copy.fmx" res.mrk
[ -f "$TMPDIR/moruka-$(id -u)/copy.fmx" ] && fail "-resource kept the parent's copy"
printf '[エラー] (0行目): リソースファイルの取り込みに失敗しました。\n' >"$tmp/resource.err"
expect resource-bad 1 "$tmp/empty" "$tmp/resource.err" "$moruka" --console -resource other.mrk res.mrk

cp ../new/app stripped
strip stripped
expect strip 0 "$tmp/app.out" "$tmp/empty" ./stripped --console

cp ../new/app truncated
truncate -s -100 truncated
printf '[エラー] (0行目): ファイルの展開に失敗しました。"%s"は、TFileMixHeaderでは形式が違うため読めません。\n' \
  "$tmp/third/truncated" >"$tmp/truncated.err"
expect truncated 1 "$tmp/empty" "$tmp/truncated.err" ./truncated --console

printf '指定されたプログラムファイルは壊れています。\n' >"$tmp/broken.err"
expect runtime-plain 1 "$tmp/empty" "$tmp/broken.err" "$moruka" --console -runtime other.mrk

# The run folder goes on SIGTERM, after おわり and after an error.
cat >"$tmp/src/wait.mrk" <<'M'
Aに「data.txt」を読む。
「読みました」と言う。
100秒待つ。
M
cat >"$tmp/src/end.mrk" <<'M'
Aに「data.txt」を読む。
おわり。
「ここには来ない」と言う。
M
cat >"$tmp/src/err.mrk" <<'M'
Aに「data.txt」を読む。
「ない.txt」から「x」を合成ファイル取り出す。
M
printf '中身データ' | iconv -t CP932 >"$tmp/src/data.txt"
cd "$tmp/src"
printf '「wait.mrk」と「data.txt」から「out/wait」へもるかミニ実行ファイル作成。\n「end.mrk」と「data.txt」から「out/end」へもるかミニ実行ファイル作成。\n「err.mrk」と「data.txt」から「out/err」へもるかミニ実行ファイル作成。\n' >more.mrk
expect build-more 0 "$tmp/empty" "$tmp/empty" "$moruka" --console more.mrk
cd "$tmp/third"
"$tmp/src/out/wait" --console >"$tmp/wait.out" 2>/dev/null &
pid=$!
for _ in $(seq 100); do grep -q 読みました "$tmp/wait.out" 2>/dev/null && break; sleep 0.1; done
[ -n "$(find "$TMPDIR/moruka-$(id -u)" -mindepth 2 -type f)" ] || fail "sigterm: no packed file extracted while running"
kill -TERM $pid
wait $pid
[ $? -eq $((128 + 15)) ] || fail "sigterm: not ended by the signal"
no_leftovers sigterm
expect end 0 "$tmp/empty" "$tmp/empty" "$tmp/src/out/end" --console
no_leftovers end
"$tmp/src/out/err" --console >/dev/null 2>&1 && fail "err: exit status 0"
no_leftovers error

[ $fails -eq 0 ] && echo "pack_executables: all passed"
exit $((fails > 0))
