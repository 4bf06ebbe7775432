#!/usr/bin/env bash
# Messages of the sound words, and MCI送信's answers: a missing file fails
# before anything plays; broken MP3, OGG and MIDI files fail with SDL's
# reason; a broken wave is silence; bad MML says where; a table of MCI
# strings with their exact results.
source "$(dirname "$0")/sound_lib.sh"

sox "$tmp/a440.wav" "$tmp/a.ogg"
head -c 4000 /dev/urandom >"$tmp/bad.mp3"
head -c 300 "$tmp/a.ogg" >"$tmp/cut.ogg"
head -c 20 "$tmp/a.mid" >"$tmp/cut.mid"
{ head -c 44 "$tmp/a440.wav" | head -c 20; head -c 2000 /dev/urandom; } >"$tmp/corrupt.wav"

# Each failing word in a run of its own, after a line that shows it ran.
i=0
for line in '「missing.mp3」を演奏する。' '「bad.mp3」を演奏する。' '「cut.ogg」を演奏する。' '「cut.mid」を演奏する。' \
  '「o4 cd\n ex」をMML演奏する。' '「[c]99999999」をMML演奏する。'; do
  i=$((i + 1))
  printf "演奏状態を言う。\n$line\n「届かない」と言う。\n" >"$tmp/msg$i.utf8"
  play msg$i &
done
printf '「corrupt.wav」を演奏する。\n演奏状態を言う。\n' >"$tmp/wave.utf8"
play wave &
cat >"$tmp/mci.utf8" <<'M'
「open a440.wav alias w」をMCI送信。「open=[{それ}]」と言う。
「STATUS w LENGTH」をMCI送信して言う。
「status w mode」をMCI送信して言う。
「play w」をMCI送信。
「status w mode」をMCI送信して言う。
0.2秒待つ。
「pause w」をMCI送信。
「status w mode」をMCI送信して言う。
「resume w」をMCI送信。
「stop w」をMCI送信。
「status w mode」をMCI送信して言う。
「seek w to 500」をMCI送信。
「status w position」をMCI送信して言う。
「seek w to end」をMCI送信。
「status w position」をMCI送信して言う。
「set w time format ms」をMCI送信。「set=[{それ}]」と言う。
「setaudio w volume to 2000」をMCI送信して言う。
「open a.ogg type mpegvideo alias m」をMCI送信。「open=[{それ}]」と言う。
「status m length」をMCI送信して言う。
「status m ready」をMCI送信して言う。
「open a.mid alias s1」をMCI送信。「open=[{それ}]」と言う。
「open a.mid alias s2」をMCI送信して言う。
「play w from 0 to 300 wait」をMCI送信。
「status w mode」をMCI送信して言う。
「status w position」をMCI送信して言う。
「record w」をMCI送信して言う。
「open cdaudio」をMCI送信して言う。
「frobnicate w」をMCI送信して言う。
「」をMCI送信して言う。
「status nobody mode」をMCI送信して言う。
「open nothing.wav alias n」をMCI送信して言う。
「close all」をMCI送信。「close=[{それ}]」と言う。
「status w mode」をMCI送信して言う。
M
play mci &
wait

cat >"$tmp/msgs.expected" <<'E'
[エラー] msg1.mrk(2行目): ファイル"missing.mp3"が、ありません。
[エラー] msg2.mrk(2行目): ファイル"bad.mp3"を演奏できません。<reason>
[エラー] msg3.mrk(2行目): ファイル"cut.ogg"を演奏できません。<reason>
[エラー] msg4.mrk(2行目): ファイル"cut.mid"を演奏できません。<reason>
[エラー] msg5.mrk(3行目): dZunoa.dllのエラー。2行目3文字目: 知らない文字「x」があります。
[エラー] msg6.mrk(2行目): dZunoa.dllのエラー。1行目4文字目: 繰り返しは1から999回までです。
E
for i in 1 2 3 4 5 6; do
  # The first line of the error log; SDL's reason (after the message) varies with its version.
  grep '^\[エラー\]' "$tmp/msg$i.err" | head -1 | sed 's/を演奏できません。..*/を演奏できません。<reason>/'
  [ "$(cat "$tmp/msg$i.out")" = 未設定 ] || { echo "msg$i: output $(cat "$tmp/msg$i.out")"; fail=1; }
  [ "$(cat "$tmp/msg$i.status")" = 1 ] || { echo "msg$i: exit status $(cat "$tmp/msg$i.status")"; fail=1; }
done >"$tmp/msgs.out"
diff -u "$tmp/msgs.expected" "$tmp/msgs.out" || fail=1
# A broken wave is silence, not an error.
[ "$(cat "$tmp/wave.out")" = 未設定 ] && [ "$(cat "$tmp/wave.status")" = 0 ] || { echo "wave: failed"; cat "$tmp/wave.err"; fail=1; }

cat >"$tmp/mci.expected" <<'E'
open=[]
1000
stopped
playing
paused
stopped
500
1000
set=[]
MCIエラー:パラメータが正しくありません。
open=[]
1000
true
open=[]
MCIエラー:MIDIデバイスは使用中です。
stopped
300
MCIエラー:この機能は使えません。
MCIエラー:この機能は使えません。
MCIエラー:コマンドが認識できません。
MCIエラー:コマンドが認識できません。
MCIエラー:デバイスが開かれていません。
MCIエラー:ファイルを開けません。
close=[]
MCIエラー:デバイスが開かれていません。
E
diff -u "$tmp/mci.expected" "$tmp/mci.out" || fail=1
[ "$(cat "$tmp/mci.status")" = 0 ] || { echo "mci: exit status $(cat "$tmp/mci.status")"; cat "$tmp/mci.err"; fail=1; }
exit $fail
