#!/usr/bin/env bash
# ユーザー名取得 and コンピューター名取得 give what the system says; IPアドレス取得
# gives a host's IPv4 address, "(N/A)" for a name that cannot be resolved,
# and for "" or the machine's own name the first IPv4 address of an interface
# that is up and not the loopback (127.0.0.1 without one), whatever
# /etc/hosts lists for that name.
set -u
moruka=$(realpath "$1")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export HOME="$tmp"
cd "$tmp"
iconv -f UTF-8 -t CP932 >facts.mrk <<'M'
ユーザー名取得
それを言う
コンピューター名取得
それを言う
「localhost」のIPアドレス取得
それを言う
「127.0.0.1」のIPアドレス取得
それを言う
「no-such-host.invalid」のIPアドレス取得
それを言う
「」のIPアドレス取得
それを言う
コンピューター名取得
それのIPアドレス取得
それを言う
M
own=$(/usr/bin/python3 - <<'PY'
import fcntl, socket, struct
SIOCGIFFLAGS, SIOCGIFADDR, IFF_UP, IFF_LOOPBACK = 0x8913, 0x8915, 1, 8
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
for _, name in socket.if_nameindex():
    req = struct.pack("256s", name.encode())
    try:
        flags = struct.unpack("H", fcntl.ioctl(s.fileno(), SIOCGIFFLAGS, req)[16:18])[0]
        address = socket.inet_ntoa(fcntl.ioctl(s.fileno(), SIOCGIFADDR, req)[20:24])
    except OSError:
        continue
    if flags & IFF_UP and not flags & IFF_LOOPBACK:
        print(address)
        break
else:
    print("127.0.0.1")
PY
)
printf '%s\n%s\n127.0.0.1\n127.0.0.1\n(N/A)\n%s\n%s\n' "$(id -un)" "$(hostname)" "$own" "$own" >expected
timeout 60 "$moruka" --console facts.mrk >got 2>err || { cat err; exit 1; }
diff -u expected got
