#!/usr/bin/env bash
# The editor link of -debug: a run serves the DDE topic "command" to an
# editor (a Python peer) and tells the stand-in editor "razozov" its line:
# "line" shows the line, "line razozov" sends "row N", "pause" opens the
# debugger (which end of input continues), an unknown macro does nothing,
# "break razozov" sends the row, runs the exit handler and ends the run in
# the middle of a 10 s wait. The topic keeps no wait alive. Without -debug
# the run opens no socket and maps no Qt.
set -u
peer="$(cd "$(dirname "$0")/../net" && pwd)/dde_peer.py"
source "$(dirname "$0")/../robust/fixture.bash"
trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
py=/usr/bin/python3
fail=0
mkdir -m 700 rt
export XDG_RUNTIME_DIR=$work/rt
dir=$work/rt/moruka-dde

cat >edit.mrk <<'M'
後始末に終了処理設定
「始まり」を表示
10秒待つ
「後」を表示
おわり
*後始末
  「片付け」を表示
M
mkdir -m 700 "$dir"
$py "$peer" editor "$dir/razozov" editor.log >editor.ready &
editor=$!
SECONDS=0
"$moruka" --console -debug edit.mrk >edit.got 2>edit.gotErr </dev/null &
run=$!
for _ in $(seq 100); do [ "$($py "$peer" send "$dir/moruka" probe x 2>/dev/null)" = 0 ] && break; sleep 0.1; done
for macro in line "  line   razozov " pause bogus "break razozov"; do
  [ "$($py "$peer" send "$dir/moruka" command "$macro")" = 1 ] || { echo "\"$macro\" not taken"; fail=1; }
done
wait $run
status=$?
[ $status = 0 ] && [ $SECONDS -lt 8 ] || { echo "break: status $status after $SECONDS s"; fail=1; }
printf '%s\n' 始まり 実行ライン:3 片付け | diff -u - edit.got || fail=1
printf '%s\n' '[デバッグ] edit.mrk(3行目)' '3: 10秒待つ' 'デバッグ> ' | diff -u - edit.gotErr || fail=1
printf '%s\n' 'row 3' 'row 3' | diff -u - editor.log || fail=1
[ -e "$dir/moruka" ] && { echo "the link's socket outlived the run"; fail=1; }
kill $editor

# The topic keeps no wait alive.
printf '「待つ」を表示\n待機\n' >wait.mrk
timeout 10 "$moruka" --console -debug wait.mrk >wait.got 2>&1 || { echo "待機 under -debug: status $?"; fail=1; }

# Without -debug: no socket, no Qt.
printf '「始まり」を表示\n1秒待つ\n' >plain.mrk
"$moruka" --console plain.mrk >/dev/null &
run=$!
sleep 0.5
ls "$dir" | grep -q moruka && { echo "a socket without -debug: $(ls "$dir")"; fail=1; }
grep -qi 'libQt' /proc/$run/maps && { echo "a run without -debug mapped Qt"; fail=1; }
wait $run
exit $fail
