#!/usr/bin/env bash
# A write past the file-size limit (ulimit -f) does not kill the runtime with
# SIGXFSZ: 書く and a handle report the failure, the old file stays as it
# was, and no temporary file is left behind.
set -u
. "$(dirname "$0")/fixture.bash"
cat >write.mrk <<EOF
$long_text
Aを「f.txt」へ書く
「ここには来ない」を言う
EOF
cat >handle.mrk <<EOF
$long_text
Hで「h.txt」のハンドルを開く
AをHのハンドルへ一行書く
「ここには来ない」を言う
EOF
printf old >f.txt
fail=0
for script in write handle; do
  (ulimit -f 4; "$moruka" --console $script.mrk >out 2>err; echo $? >status)
  status=$(cat status)
  if [ "$status" -ne 1 ] || ! grep -q '読み込みか書き込みに、失敗しました' err || [ -s out ]; then
    echo "$script: exit $status (expected 1 with the failure message, nothing printed)"; cat out err; fail=1
  fi
done
[ "$(cat f.txt)" = old ] || { echo "f.txt was changed: $(head -c 40 f.txt)"; fail=1; }
if ls -A | grep -q '^\.moruka-tmp-'; then echo "temporary left behind:"; ls -A; fail=1; fi
exit $fail
