#!/usr/bin/env bash
# メール送信 and メール受信 against loopback servers (mail_servers.py):
# - a sent message, read by Python's email package: the subject's encoded
#   word, '"' made "”", body lines "." and "..x" intact, Bcc delivered yet in
#   no header, Date and the mailer name present, the attachment equal;
# - AUTH LOGIN, and the server's refusal in the message;
# - an address with a space or a line break is refused before any command;
# - a 50 MB attachment arrives equal, in the memory a small one takes;
# - receiving (APOP of RFC 1939's example) ISO-2022-JP, UTF-8
#   quoted-printable and three attachments a.txt, a.txt, "../../x": 1-3
#   .txt exact, the .eml as sent, a.txt and _a.txt, x inside the folder; a
#   rerun adds 4.txt and deletes on the server, skipping a message the
#   server refuses;
# - a failed local write ends the run and deletes nothing on the server.
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../robust/fixture.bash"
trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen TZ=UTC
py=/usr/bin/python3
fail=0

# serve LOG ARGS...: a server of mail_servers.py; its port is LOG's first line.
serve() {
  local log=$1
  shift
  $py "$here/mail_servers.py" "$@" >"$log" 2>"$log.err" &
  for _ in $(seq 50); do [ -s "$log" ] && break; sleep 0.1; done
}
# run NAME: NAME.mrk in the console; output in NAME.got, errors in NAME.gotErr.
run() {
  timeout 120 "$moruka" --console "$1.mrk" >"$1.got" 2>"$1.gotErr"
  status=$?
}
first_error() { head -1 "$1.gotErr"; }

mkdir sent
serve smtp.port smtp sent
S=127.0.0.1:$(head -1 smtp.port)

# ---- sending ----
printf 'hello\r\n' >small.txt
head -c 50000000 /dev/urandom >big.bin
common="メールホスト=「$S」
メール送信先=「a@x
 b@x 」
メールCC=「c@x」
メールBCC=「d@x」
メール送信元=「me@x」"
cat >send.mrk <<M
$common
メール送信者名=「山田 」&CHR(34)&「太郎」&CHR(34)
メールタイトル=「件名」
メール本文=「一行目
.
..x
終わり」
メール添付ファイル=「small.txt」
メール認証方式=「LOGIN」
メールID=「u」
メールパスワード=「p」
メール送信
「ok」を言う
M
run send
[ "$status" -eq 0 ] && [ "$(cat send.got)" = ok ] || { echo "send: $status $(cat send.gotErr)"; fail=1; }
$py - sent/1.eml sent/1.env small.txt <<'PY' || fail=1
import email, email.header, sys
raw = open(sys.argv[1], "rb").read()
env = open(sys.argv[2]).read().split()
m = email.message_from_bytes(raw)
problems = []
def want(what, got, expected):
    if got != expected:
        problems.append("%s: %r, expected %r" % (what, got, expected))
want("raw subject", m["Subject"], "=?ISO-2022-JP?B?GyRCN29MPhsoSg==?=")
name = str(email.header.make_header(email.header.decode_header(m["From"])))
want("from", name, "山田 ”太郎” <me@x>")
want("to", m["To"], "a@x,b@x")
want("cc", m["Cc"], "c@x")
want("bcc header", m["Bcc"], None)
want("bcc anywhere in the headers", b"d@x" in raw.split(b"\r\n\r\n")[0], False)
want("envelope", env, ["me@x", "a@x", "b@x", "c@x", "d@x"])
want("date present", m["Date"] is not None, True)
want("mailer", m["X-Mailer"], "moruka 1.82d")
parts = list(m.walk())
text = parts[1].get_payload(decode=True).decode("iso-2022-jp")
want("body", text, "一行目\r\n.\r\n..x\r\n終わり")
want("attachment name", parts[2].get_filename(), "small.txt")
want("attachment", parts[2].get_payload(decode=True), open(sys.argv[3], "rb").read())
for p in problems:
    print("sent mail:", p)
sys.exit(1 if problems else 0)
PY

# The same with the 50 MB file, and with the small one alone: peak memory
# may differ by the chunks in flight, not by the file.
for f in small.txt big.bin; do
  printf '%s\nメール本文=「x」\nメール添付ファイル=「%s」\nメール送信\n' "$common" "$f" >big.mrk
  /usr/bin/time -f %M -o "$f.rss" timeout 120 "$moruka" --console big.mrk >/dev/null 2>big.err ||
    { echo "$f: $(cat big.err)"; fail=1; }
done
last=$(ls sent/*.eml | sort -V | tail -1)
$py - "$last" big.bin <<'PY' || { echo "the 50 MB attachment differs"; fail=1; }
import email, sys
m = email.message_from_bytes(open(sys.argv[1], "rb").read())
sys.exit(0 if list(m.walk())[2].get_payload(decode=True) == open(sys.argv[2], "rb").read() else 1)
PY
# (Not under the sanitizers, which keep freed memory for a while.)
ldd "$moruka" | grep -q libasan ||
  [ $(($(cat big.bin.rss) - $(cat small.txt.rss))) -lt 20000 ] ||
  { echo "memory: $(cat small.txt.rss) KB with a small file, $(cat big.bin.rss) KB with 50 MB"; fail=1; }

# Failures: no host, a refused login, addresses that would inject commands.
before=$(ls sent | wc -l)
while IFS='|' read -r setting want; do
  printf '%s\nメール本文=「x」\n%s\nメール送信\n' "$common" "$setting" >f.mrk
  run f
  [ "$status" -eq 1 ] && [ "$(first_error f)" = "[エラー] f.mrk($(($(grep -c '' f.mrk)))行目): $want" ] ||
    { echo "$setting: $status $(first_error f), expected $want"; fail=1; }
done <<'CASES'
メールホスト=「」|メールの送信エラー。ホスト名が未設定です。
メール認証方式=「login」;メールID=「u」;メールパスワード=「wrong」|送信に失敗。535 5.7.8 Authentication credentials invalid
メール送信先=「a b@x」|メールの送信エラー。アドレス"a b@x"が不正です。
メールBCC=「<d@x>」|メールの送信エラー。アドレス"<d@x>"が不正です。
メール添付ファイル=「none.txt」|メールの送信エラー。添付ファイル"none.txt"がありません。
CASES
# A line break in the one sender address (the log shortens what follows it).
printf '%s\nメール本文=「x」\nメール送信元=「me@x」&CHR(13)&「RCPT TO:<e@x>」\nメール送信\n' "$common" >f.mrk
run f
[[ "$(first_error f)" == "[エラー] f.mrk(9行目): メールの送信エラー。アドレス\"me@x"* ]] || { echo "CR: $(first_error f)"; fail=1; }
[ "$(ls sent | wc -l)" = "$before" ] || { echo "a refused message reached the server"; fail=1; }

# ---- receiving ----
mkdir box
$py - box <<'PY'
import base64, sys
box = sys.argv[1]
def jis(s):
    return s.encode("iso-2022-jp")
def word(s):
    return b"=?ISO-2022-JP?B?" + base64.b64encode(jis(s)) + b"?="
messages = [
    b"From: " + word("山田") + b" <yamada@example.jp>\nTo: me@example.jp\nSubject: " + word("件名") +
    b"\nDate: Mon, 14 Dec 2026 12:34:56 +0900\nMIME-Version: 1.0\n"
    b"Content-Type: text/plain; charset=ISO-2022-JP\nContent-Transfer-Encoding: 7bit\n\n" +
    jis("本文です。") + b"\n.\n",
    b"From: sender@example.jp\nTo: me@example.jp\nReply-To: reply@example.jp\n"
    b"Subject: =?UTF-8?Q?=E3=83=86=E3=82=B9=E3=83=88?=\nDate: Tue, 1 Dec 2026 00:00:00 +0000\n"
    b"Content-Type: text/plain; charset=UTF-8\nContent-Transfer-Encoding: quoted-printable\n\n"
    b"=E3=81=93=E3=82=93=E3=81=AB=E3=81=A1=E3=81=AF=\n=E4=B8=96=E7=95=8C\n",
    b"From: a@example.jp\nTo: me@example.jp\nSubject: files\nDate: Wed, 2 Dec 2026 10:00:00 +0000\n"
    b"MIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=\"XX\"\n\n--XX\n"
    b"Content-Type: text/plain; charset=us-ascii\n\nsee attached\n--XX\n"
    b"Content-Type: text/plain; name=\"a.txt\"\nContent-Disposition: attachment; filename=\"a.txt\"\n"
    b"Content-Transfer-Encoding: base64\n\nZmlyc3Q=\n--XX\n"
    b"Content-Type: application/octet-stream\nContent-Disposition: attachment; filename=\"a.txt\"\n\nsecond\n"
    b"--XX\nContent-Type: application/octet-stream\nContent-Disposition: attachment; filename=\"../../x\"\n\n"
    b"evil\n--XX--\n",
]
for i, m in enumerate(messages, 1):
    open("%s/%d.eml" % (box, i), "wb").write(m.replace(b"\n", b"\r\n"))
PY
cp -r box sources
serve pop3.port pop3 box pop3.log
R=127.0.0.1:$(head -1 pop3.port)
# expect N TEXT: N.txt of the inbox must be TEXT (UTF-8, lines joined by CR LF).
expect() {
  printf '%s' "$2" | $py -c 'import sys; sys.stdout.buffer.write(sys.stdin.read().replace("\n", "\r\n").encode("cp932"))' >"want$1.txt"
  cmp -s "want$1.txt" "inbox/$1.txt" || { echo "inbox/$1.txt:"; iconv -f CP932 -t UTF-8 "inbox/$1.txt"; fail=1; }
}
receive="メールホスト=「$R」
メールID=「u」
メールパスワード=「tanstaaf」
メール認証方式=「APOP」"
printf '%s\nメールサーバーから削除=0\n「inbox」へメール受信\n「ok」を言う\n' "$receive" >get.mrk
run get
[ "$status" -eq 0 ] && [ "$(cat get.got)" = ok ] || { echo "receive: $status $(cat get.gotErr)"; fail=1; }
grep -q '^APOP u c4c9334bac560ecc979e58001b3e22fb$' pop3.log || { echo "APOP: $(grep APOP pop3.log)"; fail=1; }
expect 1 '送信者:山田 <yamada@example.jp>
受信者:me@example.jp
日時:2026/12/14 03:34:56
件名:件名
本文:

本文です。
.
'
expect 2 '返信先:reply@example.jp
送信者:sender@example.jp
受信者:me@example.jp
日時:2026/12/01 00:00:00
件名:テスト
本文:

こんにちは世界
'
expect 3 '送信者:a@example.jp
受信者:me@example.jp
日時:2026/12/02 10:00:00
件名:files
添付ファイル:a.txt
添付ファイル:a.txt
添付ファイル:x
本文:

see attached'
for i in 1 2 3; do cmp "sources/$i.eml" "inbox/$i.eml" || fail=1; done
[ "$(cat inbox/a.txt)" = first ] && [ "$(cat inbox/_a.txt)" = second ] && [ "$(cat inbox/x)" = evil ] ||
  { echo "attachments: $(ls inbox)"; fail=1; }
[ "$(find . -name x)" = ./inbox/x ] || { echo "an attachment left the folder: $(find . -name x)"; fail=1; }
[ "$(ls box | wc -l)" = 3 ] || { echo "messages deleted although メールサーバーから削除 was 0"; fail=1; }

# A failed local write (a file-size limit below the attachment's size) ends
# the run and deletes nothing, not even the messages saved before it.
head -c 8000 /dev/urandom | base64 -w 76 >blob.b64
$py - box/4.eml blob.b64 <<'PY'
import sys
blob = open(sys.argv[2], "rb").read().replace(b"\n", b"\r\n")
open(sys.argv[1], "wb").write(b"Subject: big\r\nContent-Type: application/octet-stream; name=\"b.bin\"\r\n"
                              b"Content-Transfer-Encoding: base64\r\n\r\n" + blob)
PY
printf '%s\n「inbox2」へメール受信\n' "$receive" >limited.mrk
(ulimit -f 4 && timeout 60 "$moruka" --console limited.mrk >/dev/null 2>limited.gotErr)
status=$?
[ "$status" -eq 1 ] && [ "$(first_error limited)" = "[エラー] limited.mrk(5行目): メールの受信エラー。4番のメール受信に失敗しました。" ] ||
  { echo "limited: $status $(first_error limited)"; fail=1; }
[ "$(ls box | wc -l)" = 4 ] || { echo "a failed receive deleted messages: $(ls box)"; fail=1; }
rm box/4.eml

# A rerun into the same folder adds 4.txt on; now the server deletes, all
# but a message it refuses to send (-ERR), which is skipped.
cp sources/1.eml box/9.err.eml
printf '%s\n「inbox」へメール受信\n' "$receive" >again.mrk
run again
[ "$status" -eq 0 ] || { echo "again: $(cat again.gotErr)"; fail=1; }
cmp -s inbox/1.txt inbox/4.txt && cmp -s inbox/3.eml inbox/6.eml && [ ! -e inbox/7.txt ] || { echo "rerun: $(ls inbox)"; fail=1; }
[ -e inbox/__a.txt ] && [ "$(ls box)" = 9.err.eml ] || { echo "rerun: inbox $(ls inbox), box $(ls box)"; fail=1; }

# A wrong password and a missing setting, in the system's words.
while IFS='|' read -r setting want; do
  printf '%s\n%s\n「inbox」へメール受信\n' "$receive" "$setting" >f.mrk
  run f
  [ "$status" -eq 1 ] && [ "$(first_error f)" = "[エラー] f.mrk(6行目): $want" ] ||
    { echo "$setting: $status $(first_error f)"; fail=1; }
done <<'CASES'
メールパスワード=「wrong」|メールの受信エラー。ユーザー認証に失敗
メールID=「」|メールの受信エラー。ユーザーＩＤが未設定です。
CASES
exit $fail
