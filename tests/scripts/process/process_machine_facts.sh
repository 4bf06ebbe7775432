#!/usr/bin/env bash
# ユーザー名取得 and コンピューター名取得 give what the system says; IPアドレス取得
# gives a host's IPv4 address, "(N/A)" for a name that cannot be resolved.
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
M
printf '%s\n%s\n127.0.0.1\n127.0.0.1\n(N/A)\n' "$(id -un)" "$(hostname)" >expected
timeout 60 "$moruka" --console facts.mrk >got 2>err || { cat err; exit 1; }
diff -u expected got
