#!/usr/bin/env bash
# The FTP words against a loopback pyftpdlib server (ftp_server.py), in
# passive and active mode:
# - every word, with its result exact; downloads and uploads byte-exact;
# - FTPフォルダ列挙 lists "my docs" whole;
# - names in Japanese go out as UTF-8 (the server offers UTF8);
# - a download onto an existing file fails and keeps it;
# - a data connection cut early fails and leaves no file;
# - an argument holding CR LF is refused unsent ("a\r\nDELE b" keeps b);
# - FTPフォルダアップロード goes on past a failed file and raises the first.
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../robust/fixture.bash"
trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
py=/usr/bin/python3
fail=0

mkdir -p root/"my docs" root/sub root/list
printf 'one\r\ntwo\n\0three' >root/hello.bin
printf 'b' >root/b
printf 'x' >root/list/one.txt
head -c 300000 /dev/urandom >root/cut.bin
head -c 200000 /dev/urandom >up.bin
printf 'j' >日本語.txt
$py "$here/ftp_server.py" "$work/root" >ftp.port 2>ftp.log &
for _ in $(seq 50); do [ -s ftp.port ] && break; sleep 0.1; done
F=127.0.0.1:$(head -1 ftp.port)

# run NAME: NAME.mrk in the console; output in NAME.got, errors in NAME.gotErr.
run() {
  timeout 60 "$moruka" --console "$1.mrk" >"$1.got" 2>"$1.gotErr"
  status=$?
}

for mode in PASV ""; do
  label=${mode:-active}
  rm -rf got.bin back.txt root/up.bin root/日本語.txt
  cat >words.mrk <<M
FTPホスト=「$F」
FTPユーザーID=「 u 」
FTPパスワード=「p 」
FTP接続方式=「$mode」
FTP接続
「バイナリ」のFTP転送モード
「my*」のFTPフォルダ列挙
「[{それ}]」を言う
「list」のFTPファイル列挙
「[{それ}]」を言う
「hello.bin」を「got.bin」へFTPダウンロード
「up.bin」を「up.bin」へFTPアップロード
「日本語.txt」を「日本語.txt」へFTPアップロード
「日本語.txt」を「back.txt」へFTPダウンロード
「sub」へFTP作業フォルダ
「new」のFTPフォルダ作成
「」のFTPフォルダ列挙
「[{それ}]」を言う
FTP親フォルダ移動
「sub/new」のFTPフォルダ削除
「b」から「c」へFTPファイル名変更
「c」を「600」にFTPファイル属性変更
「c」のFTPファイル情報
「[{それ}]」を言う
「c」から「b」へFTPファイル名変更
「missing」のFTPファイル削除
M
  run words
  # The last word fails; everything before it ran.
  printf '[my docs]\n[one.txt]\n[new]\n' >want.txt
  head -3 words.got | diff -u want.txt - || { echo "$label: listings"; fail=1; }
  [[ "$(sed -n 4p words.got)" == "[-rw-------"*" c]" ]] || { echo "$label: info $(sed -n 4p words.got)"; fail=1; }
  [ "$status" -eq 1 ] && [ "$(head -1 words.gotErr)" = "[エラー] words.mrk(26行目): \"missing\"のFTPファイル削除に失敗" ] ||
    { echo "$label: $status $(cat words.gotErr)"; fail=1; }
  cmp root/hello.bin got.bin && cmp up.bin root/up.bin && cmp 日本語.txt root/日本語.txt && cmp 日本語.txt back.txt ||
    { echo "$label: transfers differ"; fail=1; }
  [ -e root/b ] && [ ! -e root/sub/new ] && [ "$(stat -c %a root/b)" = 600 ] || { echo "$label: $(ls -l root)"; fail=1; }
  chmod 644 root/b
done
# Each mode opened its data connections its own way.
grep -q '<- EPSV' ftp.log && grep -q '<- EPRT |1|127.0.0.1|' ftp.log && grep -q '<- TYPE I' ftp.log ||
  { echo "data connections: $(grep -E '<- (EPSV|EPRT|PASV|PORT|TYPE)' ftp.log | sort | uniq -c)"; fail=1; }

# Failures, each in a fresh connection: the word's message, and what stays.
printf 'old' >kept.bin
while IFS='|' read -r mode sentence want; do
  printf 'FTPホスト=「%s」\nFTPユーザーID=「u」\nFTPパスワード=「p」\nFTP接続方式=「%s」\nFTP接続\n%s\n' \
    "$F" "$mode" "$sentence" >f.mrk
  run f
  [ "$status" -eq 1 ] && [ "$(head -1 f.gotErr)" = "[エラー] f.mrk(6行目): $want" ] ||
    { echo "$sentence: $status $(head -1 f.gotErr)"; fail=1; }
done <<'CASES'
PASV|「hello.bin」を「kept.bin」へFTPダウンロード|"kept.bin"へのFTPダウンロードに失敗
PASV|「cut.bin」を「cut.bin」へFTPダウンロード|"cut.bin"へのFTPダウンロードに失敗
|「cut.bin」を「cut.bin」へFTPダウンロード|"cut.bin"へのFTPダウンロードに失敗
PASV|「none」を「none」へFTPアップロード|"none"へのFTPアップロードに失敗
PASV|「nowhere」へFTP作業フォルダ|"nowhere"へのFTPフォルダ変更に失敗
CASES
# The log shortens the name at its line break.
printf 'FTPホスト=「%s」\nFTPユーザーID=「u」\nFTPパスワード=「p」\nFTP接続\n「b」&CHR(13)&CHR(10)&「DELE hello.bin」のFTPファイル削除\n' "$F" >crlf.mrk
run crlf
[[ "$status" -eq 1 && "$(head -1 crlf.gotErr)" == "[エラー] crlf.mrk(5行目): \"b"* ]] || { echo "crlf: $(head -1 crlf.gotErr)"; fail=1; }
[ "$(cat kept.bin)" = old ] || { echo "an existing file was overwritten"; fail=1; }
[ -z "$(ls -A | grep -e cut -e moruka-tmp)" ] || { echo "a cut download left $(ls -A | grep -e cut -e moruka-tmp)"; fail=1; }
[ -e root/b ] && [ -e root/hello.bin ] || { echo "a command was smuggled: $(ls root)"; fail=1; }

# A bad login; no word after FTP切断.
printf 'FTPホスト=「%s」\nFTPユーザーID=「u」\nFTPパスワード=「wrong」\nFTP接続\n' "$F" >login.mrk
run login
[[ "$(head -1 login.gotErr)" == "[エラー] login.mrk(4行目): FTPのエラー。接続に失敗。530 "* ]] ||
  { echo "login: $(head -1 login.gotErr)"; fail=1; }
grep -q wrong login.gotErr && { echo "the password reached the error log"; fail=1; }
printf 'FTPホスト=「%s」\nFTPユーザーID=「u」\nFTPパスワード=「p」\nFTP接続\nFTP切断\n「b」のFTPファイル削除\n' "$F" >none.mrk
run none
[ "$(head -1 none.gotErr)" = "[エラー] none.mrk(6行目): FTPで接続が確立されていません。" ] && [ -e root/b ] ||
  { echo "not connected: $(head -1 none.gotErr)"; fail=1; }

# A folder upload: the unreadable file fails, the rest arrives, the first failure is raised.
mkdir -p tree/inner
printf '1' >tree/a.txt
printf '2' >tree/inner/b.txt
printf '3' >tree/z.txt
ln -s "$work/tree/inner" tree/link
printf 'FTPホスト=「%s」\nFTPユーザーID=「u」\nFTPパスワード=「p」\nFTP接続方式=「PASV」\nFTP接続\n「tree」を「uploaded」へFTPフォルダアップロード\n' "$F" >tree.mrk
if [ "$(id -u)" != 0 ]; then
  chmod 000 tree/a.txt
  run tree
  [ "$(head -1 tree.gotErr)" = "[エラー] tree.mrk(6行目): \"a.txt\"へのFTPアップロードに失敗" ] ||
    { echo "tree: $(head -1 tree.gotErr)"; fail=1; }
  chmod 644 tree/a.txt
else
  run tree
  [ "$status" -eq 0 ] || { echo "tree: $(cat tree.gotErr)"; fail=1; }
  cmp tree/a.txt root/uploaded/a.txt || fail=1
fi
cmp tree/z.txt root/uploaded/z.txt && cmp tree/inner/b.txt root/uploaded/inner/b.txt || { echo "tree: $(find root/uploaded)"; fail=1; }
[ ! -e root/uploaded/link ] || { echo "a link to a folder was uploaded"; fail=1; }

# A passive data port that refuses fails the transfer at once, not after
# the 20 s connection limit (a server that offers a closed port).
$py - >liar.port <<'PY' &
import socket, threading
closed = socket.socket(); closed.bind(("127.0.0.1", 0)); dead = closed.getsockname()[1]; closed.close()
srv = socket.socket(); srv.bind(("127.0.0.1", 0)); srv.listen(1)
print(srv.getsockname()[1], flush=True)
c, _ = srv.accept()
f = c.makefile("rb")
c.sendall(b"220 hi\r\n")
replies = {b"USER": b"331 pw", b"PASS": b"230 in", b"FEAT": b"211 none", b"TYPE": b"200 ok",
           b"EPSV": b"229 (|||%d|)" % dead}
for line in f:
    c.sendall(replies.get(line.split()[0].upper(), b"500 no") + b"\r\n")
PY
for _ in $(seq 50); do [ -s liar.port ] && break; sleep 0.1; done
printf 'FTPホスト=「127.0.0.1:%s」\nFTPユーザーID=「u」\nFTPパスワード=「p」\nFTP接続方式=「PASV」\nFTP接続\n「a」を「refused.bin」へFTPダウンロード\n' "$(head -1 liar.port)" >liar.mrk
start=$(date +%s%N)
run liar
took=$((($(date +%s%N) - start) / 1000000))
[ "$(head -1 liar.gotErr)" = '[エラー] liar.mrk(6行目): "refused.bin"へのFTPダウンロードに失敗' ] && [ "$took" -lt 5000 ] &&
  [ ! -e refused.bin ] || { echo "refused data port: $took ms, $(head -1 liar.gotErr)"; fail=1; }
exit $fail
