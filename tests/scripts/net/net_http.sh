#!/usr/bin/env bash
# HTTPダウンロード and HTTPポスト against loopback servers (http_server.py):
# - a download is byte-exact; ten redirects are followed, not eleven, and
#   none to file://;
# - a failed download (404, a stall, a refused redirect) keeps the old file
#   and leaves no temporary file;
# - POST fields are percent-encoded CP932, byte-exact; the cookie comes back;
# - both send the user agent, Accept and content type the runtime always sends;
# - HTTPS passes with the test CA (SSL_CERT_FILE) and fails self-signed;
# - a password in a URL never reaches the error log;
# - the security question names the URL and the file, and a refusal writes nothing;
# - 200 MB come at least half as fast as curl fetches them, in memory
#   within 20 MB of a 1 MB download's.
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../robust/fixture.bash"
export QT_QPA_PLATFORM=offscreen
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY all_proxy ALL_PROXY no_proxy
py=/usr/bin/python3
fail=0
servers=()
trap 'kill "${servers[@]}" 2>/dev/null; rm -rf "$work"' EXIT

# serve LOG [--tls CERT KEY]: starts a server (killed when the fixture ends);
# its port is the first line of LOG.
serve() {
  local log=$1
  shift
  $py "$here/http_server.py" "$@" >"$log" 2>&1 &
  servers+=($!)
  for _ in $(seq 50); do [ -s "$log" ] && break; sleep 0.1; done
}
serve plain.log
P=$(head -1 plain.log)
U=http://127.0.0.1:$P

# run NAME: NAME.mrk in the console; its standard error in NAME.err, status in $status.
run() {
  timeout 60 "$moruka" --console "$1.mrk" >"$1.got" 2>"$1.err"
  status=$?
}
# Only the word's own line of the error log.
first_error() { head -1 "$1.err"; }

$py -c 'import sys; sys.stdout.buffer.write((bytes(range(256)) * 256)[:1000])' >expected.bin
cat >get.mrk <<M
「$U/bytes/1000」を「got.bin」へHTTPダウンロード
「$U/chain/9/1000」を「redirected.bin」へHTTPダウンロード
M
run get
[ "$status" -eq 0 ] || { echo "get: $(cat get.err)"; fail=1; }
cmp expected.bin got.bin && cmp expected.bin redirected.bin || fail=1

# The request headers a GET and a POST send.
printf '「%s/headers」を「headers.txt」へHTTPダウンロード\n「a=1」を「%s/headers」へHTTPポスト\nそれを言う\n' "$U" "$U" >headers.mrk
run headers
printf '%s\n' 'Mozilla/3.0 (compatible; Indy Library)' 'text/html, */*' text/html | diff -u - headers.txt || fail=1
printf '%s\n' 'Mozilla/3.0 (compatible; Indy Library)' 'text/html, */*' application/x-www-form-urlencoded '' |
  diff -u - headers.got || fail=1

# Failures keep the old file and leave nothing beside it.
while IFS='|' read -r path env; do
  printf 'old' >kept.bin
  printf '「%s%s」を「kept.bin」へHTTPダウンロード\n' "$U" "$path" >f.mrk
  start=$(date +%s%N)
  env $env timeout 60 "$moruka" --console f.mrk >/dev/null 2>f.err
  status=$?
  took=$((($(date +%s%N) - start) / 1000000))
  want="[エラー] f.mrk(1行目): \"$U$path\"からのダウンロードに失敗"
  [ "$status" -eq 1 ] && [ "$(head -1 f.err)" = "$want" ] || { echo "$path: $status $(cat f.err)"; fail=1; }
  [ "$(cat kept.bin)" = old ] || { echo "$path: the old file changed"; fail=1; }
  [ "$(ls | grep -c kept)" = 1 ] || { echo "$path: left $(ls | grep kept)"; fail=1; }
  [ "$took" -lt 8000 ] || { echo "$path: took $took ms"; fail=1; }
done <<'CASES'
/missing|X=1
/to-file|X=1
/chain/10/10|X=1
/stall|MORUKA_NET_TIMEOUT=2
CASES

# The security question names the URL and the file; refused, nothing is written.
mkdir prog
printf '「%s/bytes/10」を「../outside.bin」へHTTPダウンロード\n「後」と言う\n' "$U" >prog/sec.mrk
(cd prog && echo いいえ | timeout 60 "$moruka" --console sec.mrk >../sec.got 2>/dev/null)
printf '"%s/bytes/10"から、ファイル"../outside.bin"へダウンロードします。よろしいですか？ [はい/いいえ/全てはい/全ていいえ]\n後\n' \
  "$U" | diff -u - sec.got || fail=1
[ -e outside.bin ] && { echo "security: written though refused"; fail=1; }

# A password in the URL shows as ***, and nowhere else.
printf '「http://user:secret@127.0.0.1:%s/missing」を「x.bin」へHTTPダウンロード\n' "$P" >pw.mrk
run pw
[ "$(first_error pw)" = "[エラー] pw.mrk(1行目): \"http://user:***@127.0.0.1:$P/missing\"からのダウンロードに失敗" ] ||
  { echo "password: $(cat pw.err)"; fail=1; }
grep -q secret pw.err pw.got && { echo "password: the password was shown"; fail=1; }

# POST: the fields as CP932 bytes, percent-encoded; the server's cookie is sent back.
cat >post.mrk <<M
「a=1
名前=山田 太郎
式=x=a&b+c

空=」を「$U/echo」へHTTPポスト
それを言う
「」を「$U/cookie」へHTTPポスト
それを言う
「」を「$U/missing」へHTTPポスト
M
run post
printf '%s\n' application/x-www-form-urlencoded 'a=1&%96%BC%91O=%8ER%93c%20%91%BE%98Y&%8E%AE=x%3Da%26b%2Bc&%8B%F3=' \
  session=abc123 | diff -u - post.got || fail=1
[ "$(first_error post)" = "[エラー] post.mrk(9行目): HTTP/1.1 404 Not Found" ] || { echo "post: $(cat post.err)"; fail=1; }

# HTTPS: a certificate of the test CA passes, a self-signed one does not.
openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 2 -subj /CN=TestCA 2>/dev/null
openssl req -newkey rsa:2048 -nodes -keyout srv.key -out srv.csr -subj /CN=127.0.0.1 2>/dev/null
printf 'subjectAltName=IP:127.0.0.1\n' >ext
openssl x509 -req -in srv.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out srv.pem -days 2 -extfile ext 2>/dev/null
openssl req -x509 -newkey rsa:2048 -nodes -keyout self.key -out self.pem -days 2 -subj /CN=127.0.0.1 \
  -addext subjectAltName=IP:127.0.0.1 2>/dev/null
serve tls.log --tls srv.pem srv.key
serve self.log --tls self.pem self.key
T=$(head -1 tls.log)
S=$(head -1 self.log)
printf '「https://127.0.0.1:%s/bytes/1000」を「tls.bin」へHTTPダウンロード\n' "$T" >tls.mrk
printf '「https://127.0.0.1:%s/bytes/1000」を「self.bin」へHTTPダウンロード\n' "$S" >self.mrk
SSL_CERT_FILE=$work/ca.pem run tls
[ "$status" -eq 0 ] && cmp expected.bin tls.bin || { echo "https: $(cat tls.err)"; fail=1; }
SSL_CERT_FILE=$work/ca.pem run self
[ "$status" -eq 1 ] && [ ! -e self.bin ] || { echo "self-signed: status $status"; fail=1; }

# Speed and memory against curl on the same server (not under the sanitizers,
# which slow every copy and keep freed memory for a while).
ldd "$moruka" | grep -q libasan && exit $fail
$py - "$moruka" "$U" <<'PY' || fail=1
import os, resource, subprocess, sys, time
moruka, url = sys.argv[1], sys.argv[2]
def measure(cmd):
    before = time.monotonic()
    pid = os.spawnv(os.P_NOWAIT, cmd[0], cmd)
    _, status, usage = os.wait4(pid, 0)
    assert status == 0, cmd
    return time.monotonic() - before, usage.ru_maxrss // 1024
def fetch(size, name):
    with open(name + ".mrk", "w") as f:
        f.write("「%s/bytes/%d」を「%s.bin」へHTTPダウンロード\n" % (url, size, name))
    return measure([moruka, "--console", name + ".mrk"])
curl_time, _ = measure(["/usr/bin/curl", "-s", "-o", "curl.bin", url + "/bytes/%d" % (200 << 20)])
_, small = fetch(1 << 20, "small")
took, big = fetch(200 << 20, "big")
ok = os.path.getsize("big.bin") == 200 << 20 and took <= 2 * curl_time + 0.3 and big <= small + 20
if not ok:
    print("200 MB: %.2f s (curl %.2f s), %d MB (1 MB: %d MB)" % (took, curl_time, big, small))
sys.exit(0 if ok else 1)
PY
exit $fail
