#!/usr/bin/env bash
# DDE between runtimes, and from a Python peer (dde_peer.py):
# - a server with two topics over a stale socket file, which it removes;
#   a second runtime sends to both; the folder is 0700, the socket 0600;
# - a client whose DDEファイル名 starts the server program, then sends;
# - a script sending to its own topics, one made by a handler;
# - the failures: a missing label, bad and taken topics, the eleventh topic,
#   nobody serving, a server that never answers, a folder open to others;
# - bad frames (a 2 GiB length, a cut frame) drop only their connection.
set -u
peer="$(cd "$(dirname "$0")" && pwd)/dde_peer.py"
source "$(dirname "$0")/../robust/fixture.bash"
trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
py=/usr/bin/python3
fail=0
mkdir -m 700 rt
export XDG_RUNTIME_DIR=$work/rt
dir=$work/rt/moruka-dde

# wait_for PATH: up to 10 s for a server answering on the socket.
wait_for() {
  for _ in $(seq 100); do [ "$($py "$peer" send "$1" probe x 2>/dev/null)" = 0 ] && return 0; sleep 0.1; done
  echo "no socket $1"
  fail=1
  return 1
}

cat >server.mrk <<'M'
DDEサーバー作成(「受け一」,「t1」)
DDEサーバー作成(「受け二」,「t2」)
「待つ」と言う
待機
*受け一
「t1:{DDE文字列}」と言う
もしDDE文字列=「終わり」ならばおわる
戻る
*受け二
「t2:{DDE文字列}」と言う
戻る
M
cat >client.mrk <<'M'
「moruka」の「t2」に「二つ目」をDDE送信
「moruka」の「t1」に「一つ目
二行目」をDDE送信
「moruka」の「t1」に「終わり」をDDE送信
「送った」と言う
M

# Two runtimes; the server takes the place of a stale socket.
mkdir -m 700 "$dir"
$py "$peer" stale "$dir/moruka"
timeout 60 "$moruka" --console server.mrk >server.got 2>&1 &
server=$!
wait_for "$dir/moruka"
stat -c '%a' "$dir" "$dir/moruka" | tr '\n' ' ' | diff -u <(printf '700 600 ') - || fail=1
# Bad frames drop their connection; the server goes on.
[ "$($py "$peer" raw "$dir/moruka" 7fffffff41)" = closed ] || { echo "a 2 GiB frame was answered"; fail=1; }
[ "$($py "$peer" raw "$dir/moruka" 0000000374)" = closed ] || { echo "a cut frame was answered"; fail=1; }
[ "$($py "$peer" send "$dir/moruka" nope x)" = 0 ] || { echo "an unknown topic was taken"; fail=1; }
timeout 60 "$moruka" --console client.mrk >client.got 2>&1 || { echo "client failed"; fail=1; }
wait $server || { echo "server status $?"; fail=1; }
printf '%s\n' 待つ t2:二つ目 t1:一つ目 二行目 t1:終わり | diff -u - server.got || fail=1
echo 送った | diff -u - client.got || fail=1
[ -e "$dir/moruka" ] && { echo "the socket outlived its server"; fail=1; }

# DDEファイル名 starts the server when no socket exists.
cat >start_server.sh <<S
#!/bin/sh
exec "$moruka" --console server.mrk >started.got 2>&1
S
chmod +x start_server.sh
cat >starter.mrk <<'M'
DDEファイル名=「./start_server.sh」
「moruka」の「t1」に「終わり」をDDE送信
「届けた」と言う
M
timeout 60 "$moruka" --console starter.mrk >starter.got 2>&1
echo 届けた | diff -u - starter.got || fail=1
for _ in $(seq 100); do [ -e "$dir/moruka" ] || break; sleep 0.1; done
printf '%s\n' 待つ t1:終わり | diff -u - started.got || fail=1

# A script sends to its own topics: each handler runs after the sending step.
cat >self.mrk <<'M'
DDEサーバー作成(「受け」,「abc」)
「moruka」の「abc」に「こんにちは」をDDE送信
「送った」と言う
「moruka」の「ABC」に「二つ目」をDDE送信
「moruka」の「def」に「三つ目」をDDE送信
0.2秒待つ
「終わり」と言う
おわる
*受け
「受けた:{DDE文字列}」と言う
もしDDE文字列=「こんにちは」ならばDDEサーバー作成(「受け」,「def」)
戻る
M
timeout 60 "$moruka" --console self.mrk >self.got 2>&1
printf '%s\n' 受けた:こんにちは 送った 受けた:二つ目 受けた:三つ目 終わり | diff -u - self.got || fail=1

# The failures: each line is a program, then the message it ends with.
$py "$peer" mute "$dir/mute" >mute.ready &
for _ in $(seq 100); do [ -s mute.ready ] && break; sleep 0.1; done
ten='iを1から10まで繰り返す(DDEサーバー作成(「受け」,「t{i}」))'
while IFS='|' read -r program message; do
  printf '%s\n*受け\n戻る\n' "$program" >bad.mrk
  MORUKA_NET_TIMEOUT=2 timeout 60 "$moruka" --console bad.mrk >bad.got 2>&1
  status=$?
  got=$(grep -o 'でエラー。.*' bad.got | head -1)
  [ "$status" = 1 ] && [ "$got" = "$message" ] || { echo "$program: status $status, got: $(cat bad.got)"; fail=1; }
done <<T
DDEサーバー作成(「無い」,「t」)|でエラー。ジャンプ先ラベルが見つかりません。
DDEサーバー作成(「受け」,「a-b」)|でエラー。サーバー作成に失敗
DDEサーバー作成(「受け」,「」)|でエラー。サーバー作成に失敗
DDEサーバー作成(「受け」,「command」)|でエラー。サーバー作成に失敗
DDEサーバー作成(「受け」,「t」);DDEサーバー作成(「受け」,「T」)|でエラー。サーバー作成に失敗
$ten;DDEサーバー作成(「受け」,「t11」)|でエラー。これ以上サーバーを立ち上げられません。
「moruka」の「t」に「x」をDDE送信|でエラー。リンク出来ませんでした。
「mute」の「t」に「x」をDDE送信|でエラー。コマンドの送信に失敗
T
grep -q 'サーバー"自身"トピック"t11"でエラー。' <(printf '%s\n*受け\n戻る\n' "$ten;DDEサーバー作成(「受け」,「t11」)" >bad.mrk;
  "$moruka" --console bad.mrk 2>&1) || { echo "the eleventh topic's message"; fail=1; }

# A folder open to others is not used.
mkdir -p open/moruka-dde && chmod 755 open/moruka-dde
printf 'DDEサーバー作成(「受け」,「t」)\n*受け\n戻る\n' >open.mrk
XDG_RUNTIME_DIR=$work/open timeout 60 "$moruka" --console open.mrk 2>&1 | grep -q 'サーバー作成に失敗' || {
  echo "a folder open to others was used"
  fail=1
}
[ -z "$(ls open/moruka-dde)" ] || { echo "a socket in a folder open to others"; fail=1; }
exit $fail
