#!/usr/bin/env bash
# TCP words in console runs, on loopback ports the fixture picks:
# - client and server in one script: handlers, TCP送信元 (the address and the
#   name the resolver gives), the connection list, send and disconnect;
# - the server takes IPv6 peers too;
# - 1000 quick sends arrive whole and in order;
# - a handler is injected into a program that polls;
# - the failures: a refused port, a bad port, a spaced host, a server port
#   in use, the server words' checks;
# - a peer's orderly close is "未接続", not an error;
# - a connection that is never accepted ends in "タイムアップ" after 20 s;
# - a 1 GB flood into the server keeps the runtime's memory flat.
set -u
source "$(dirname "$0")/../robust/fixture.bash"
# The servers this fixture starts end with it.
trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
py=/usr/bin/python3
fail=0
free_port() { $py -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
name=$($py -c 'import socket; print(socket.gethostbyaddr("127.0.0.1")[0])' 2>/dev/null)
P=$(free_port)

# check NAME STATUS: the run of NAME.mrk gave exactly NAME.out (and NAME.err) and STATUS.
check() {
  timeout 60 "$moruka" --console "$1.mrk" >"$1.got" 2>"$1.gotErr"
  local status=$?
  [ "$status" -eq "$2" ] || { echo "$1: exit status $status, expected $2"; cat "$1.gotErr"; fail=1; }
  diff -u "$1.out" "$1.got" || fail=1
  [ -f "$1.err" ] && { diff -u "$1.err" "$1.gotErr" || fail=1; }
}

cat >loop.mrk <<M
TCPポート=$P
「受信前」にTCPサーバー受信処理設定
TCPサーバー起動
「[{TCPサーバー接続先列挙}]」を言う
「サーバー受信」にTCPサーバー受信処理設定
「接続」にTCPサーバー接続処理設定
「クライアント受信」にTCP受信処理設定
「127.0.0.1」へTCP接続
TCP接続状態を言う
「こんにちは」をTCP送信
待機
*受信前
「受信前」と言う
戻る
*接続
「接続:{TCP送信元}」を言う
戻る
*サーバー受信
「サーバー受信:{TCP文字列}:{TCP送信元}」を言う
「どこでもない」へ「x」をTCPサーバーから送信
「127.0.0.1」へ「返事{TCP文字列}」をTCPサーバーから送信
戻る
*クライアント受信
「クライアント受信:{TCP文字列}:{TCP送信元}」を言う
「[{TCPサーバー接続先列挙}]」を言う
「127.0.0.1」をTCPサーバーから切断
「[{TCPサーバー接続先列挙}]」を言う
TCPサーバー終了
TCP接続状態を言う
TCP切断
TCP接続状態を言う
戻る
M
printf '%s\n' "[]" 接続中 "接続:127.0.0.1,$name" "サーバー受信:こんにちは:127.0.0.1,$name" \
  "クライアント受信:返事こんにちは:127.0.0.1,$name" "[127.0.0.1,$name" "]" "[]" 停止中 切断 >loop.out
check loop 0

cat >order.mrk <<M
TCPポート=$P
TCPサーバー起動
「受信」にTCPサーバー受信処理設定
「127.0.0.1」へTCP接続
期待=「」
届いた=「」
iを1から1000まで繰り返す(期待=期待&「{i},」)
iを1から1000まで繰り返す(「{i},」をTCP送信)
待機
*受信
届いた=届いた&TCP文字列
届いたのバイト数
N=それ
期待のバイト数
もしN<それならば戻る
もし届いた=期待ならば「全部順に届いた」と言う。違えば「順が違う」と言う
TCP切断
TCPサーバー終了
戻る
M
echo 全部順に届いた >order.out
check order 0

# A program that polls, letting events run in 待つ: the handler is injected
# there, with its text.
cat >poll.mrk <<M
TCPポート=$P
TCPサーバー起動
「受信」にTCPサーバー受信処理設定
「127.0.0.1」へTCP接続
届いた=「」
「ping」をTCP送信
50回(もし届いた=「」ならば0.1秒待つ)
「届いた:{届いた}」を言う
TCP切断
TCPサーバー終了
待機
*受信
届いた=TCP文字列
戻る
M
echo 届いた:ping >poll.out
check poll 0

# The server is dual-stack: an IPv6 peer shows as ::1 (skipped without IPv6).
if $py -c 'import socket; socket.create_server(("::1", 0), family=socket.AF_INET6)' 2>/dev/null; then
  name6=$($py -c 'import socket; print(socket.gethostbyaddr("::1")[0])' 2>/dev/null)
  cat >six.mrk <<M
TCPポート=$P
TCPサーバー起動
「接続」にTCPサーバー接続処理設定
「始まり」と言う
待機
*接続
「{TCP送信元}」を言う
TCPサーバー終了
戻る
M
  $py - "$moruka" "$P" >six.got 2>&1 <<'PY'
import socket, subprocess, sys
run = subprocess.Popen([sys.argv[1], "--console", "six.mrk"], stdout=subprocess.PIPE)
run.stdout.readline()
c = socket.create_connection(("::1", int(sys.argv[2])))
print(run.stdout.read().decode().strip())
run.wait()
PY
  echo "::1,$name6" | diff -u - six.got || fail=1
fi

# Failures: each script is one line, its error the last line of standard error.
while IFS='|' read -r script expected; do
  printf '%s\n' "$script" | sed "s/@P@/$P/g" >f.mrk
  timeout 60 "$moruka" --console f.mrk >/dev/null 2>f.err
  status=$?
  got=$(head -1 f.err)
  [ "$status" -eq 1 ] && [ "$got" = "$expected" ] || { echo "「$script」: $status $got"; fail=1; }
done <<'CASES'
TCPポート=@P@。「127.0.0.1」へTCP接続|[エラー] f.mrk(1行目): TCP/IPのエラー。サーバー"127.0.0.1"へ接続できませんでした。エラー10061
TCPポート=70000。「127.0.0.1」へTCP接続|[エラー] f.mrk(1行目): TCP/IPのエラー。サーバー"127.0.0.1"へ接続できませんでした。ポート番号が不正です。
TCPポート=0。TCPサービス名=「http」。「local host」へTCP接続|[エラー] f.mrk(1行目): TCP/IPのエラー。サーバー"local host"へ接続できませんでした。エラー11001
TCPポート=0。TCPサービス名=「no-such-service」。TCPサーバー起動|[エラー] f.mrk(1行目): TCP/IPサーバーの起動に失敗。ポート番号が不正です。
「 」へTCP接続|[エラー] f.mrk(1行目): "TCP接続"命令の引数に誤りがあります。接続先が設定されていません
「x」をTCP送信|[エラー] f.mrk(1行目): サーバーへの送信に失敗。未接続
「a」へ「x」をTCPサーバーから送信|[エラー] f.mrk(1行目): TCP/IPのエラー。サーバーがアクティブではありません。
TCPポート=@P@。TCPサーバー起動。「」へ「x」をTCPサーバーから送信|[エラー] f.mrk(1行目): TCP/IPのエラー。相手先が設定されていません
TCPポート=@P@。TCPサーバー起動。「」をTCPサーバーから切断|[エラー] f.mrk(1行目): "TCPサーバーから切断"命令の引数に誤りがあります。相手先が設定されていません
「なし」にTCP受信処理設定|[エラー] f.mrk(1行目): 未定義のラベル"なし"に、ジャンプしようとしました。
CASES

# A server that greets and closes: the client reads the greeting, then 未接続.
$py - "$P" >greet.log 2>&1 <<'PY' &
import socket, sys
s = socket.socket(); s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(("127.0.0.1", int(sys.argv[1]))); s.listen(1); s.settimeout(30)
print("ready", flush=True)
c, _ = s.accept(); c.sendall(b"hello"); c.close()
PY
server=$!
for _ in $(seq 50); do grep -q ready greet.log && break; sleep 0.1; done
cat >close.mrk <<M
TCPポート=$P
「受信」にTCP受信処理設定
「127.0.0.1」へTCP接続
待機
*受信
「{TCP文字列}」を言う
0.5秒待つ
TCP接続状態を言う
戻る
M
timeout 30 "$moruka" --console close.mrk >close.got 2>&1
printf 'hello\n未接続\n' | diff -u - close.got || fail=1
wait "$server"

# A listening socket that never accepts, its queue full: the connect waits 20 s.
$py - >queue.log 2>&1 <<'PY' &
import socket, time
s = socket.socket(); s.bind(("127.0.0.1", 0)); s.listen(0)
held = []
for _ in range(8):
    c = socket.socket(); c.setblocking(False)
    try: c.connect(s.getsockname())
    except BlockingIOError: pass
    held.append(c)
print(s.getsockname()[1], flush=True)
time.sleep(60)
PY
queue=$!
for _ in $(seq 50); do [ -s queue.log ] && break; sleep 0.1; done
printf 'TCPポート=%s\n「127.0.0.1」へTCP接続\n' "$(head -1 queue.log)" >queue.mrk
start=$(date +%s%N)
timeout 60 "$moruka" --console queue.mrk >/dev/null 2>queue.err
took=$((($(date +%s%N) - start) / 1000000))
# Its port is taken: a server cannot listen there.
printf 'TCPポート=%s\nTCPサーバー起動\n' "$(head -1 queue.log)" >inuse.mrk
timeout 60 "$moruka" --console inuse.mrk >/dev/null 2>inuse.err
grep -q 'TCP/IPサーバーの起動に失敗。エラー10098$' inuse.err || { echo "port in use:"; cat inuse.err; fail=1; }
kill "$queue"
grep -q 'へ接続できませんでした。タイムアップ$' queue.err || { echo "full queue:"; cat queue.err; fail=1; }
[ "$took" -ge 19000 ] && [ "$took" -le 21500 ] || { echo "full queue: ended after $took ms"; fail=1; }

# A 1 GB flood into the server: the handler sees it all, memory stays flat
# (not under the sanitizers, which keep freed memory for a while).
ldd "$moruka" | grep -q libasan && exit $fail
cat >flood.mrk <<M
TCPポート=$P
TCPサーバー起動
「受信」にTCPサーバー受信処理設定
合計=0
「始まり」と言う
待機
*受信
TCP文字列のバイト数
合計=合計+それ
もし合計>=1073741824ならば(「{合計}」と言う。TCPサーバー終了)
戻る
M
$py - "$moruka" "$P" >flood.got 2>&1 <<'PY'
import os, resource, socket, subprocess, sys, time
run = subprocess.Popen([sys.argv[1], "--console", "flood.mrk"], stdout=subprocess.PIPE)
run.stdout.readline()
c = socket.create_connection(("127.0.0.1", int(sys.argv[2])))
block = b"x" * (1 << 20)
for _ in range(1024):
    c.sendall(block)
c.shutdown(socket.SHUT_WR)
out = run.stdout.read().decode().strip()
run.wait()
peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss // 1024
print(out, "MB" if peak < 200 else "peak %d MB" % peak)
PY
echo "1073741824 MB" | diff -u - flood.got || fail=1
exit $fail
