#!/usr/bin/env bash
# A timer fires while 尋ねる waits for a line that comes late: its handler
# runs during the wait, and the answer still lands in それ afterwards.
set -u
. "$(dirname "$0")/../robust/fixture.bash"
cat >ask.mrk <<'M'
タイマー設定(0.2,「時計」)
「名前は？」と尋ねる
「答え:{それ}」を表示
終わる
*時計
  「タイマー」を表示
  それ=「時計の値」
  戻る
M
printf '名前は？\nタイマー\n答え:花子\n' >expected
# The answer is written only once the timer's line is out, however slow the machine.
mkfifo answer
QT_QPA_PLATFORM=offscreen timeout 60 "$moruka" --console ask.mrk <answer >out 2>err &
runner=$!
exec 3>answer
for _ in $(seq 600); do grep -q タイマー out 2>/dev/null && break; sleep 0.05; done
echo 花子 >&3
exec 3>&-
wait $runner
status=$?
fail=0
[ $status -eq 0 ] || { echo "exit status $status"; cat err; fail=1; }
diff -u expected out || fail=1
exit $fail
