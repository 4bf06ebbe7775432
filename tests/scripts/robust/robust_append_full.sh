#!/usr/bin/env bash
# 追加保存 that cannot finish (a full file system, then the file-size limit):
# the failure is reported and the file is cut back to its old size, so no
# partial tail stays appended. The full file system is a small tmpfs in a
# user and mount namespace; where the kernel refuses one, only the size limit
# is tried.
set -u
. "$(dirname "$0")/fixture.bash"
cat >append.mrk <<EOF
$long_text
Aを「target/f.txt」へ追加保存
「ここには来ない」を言う
EOF
mkdir target
fail=0
check() {  # $1 what, $2 exit status, $3 stderr file, $4 the file's size afterwards, $5 its old bytes intact (0)
  local size=$4
  if [ "$2" -ne 1 ] || ! grep -q '読み込みか書き込みに、失敗しました' "$3"; then
    echo "$1: exit $2, expected 1 with the failure message:"; cat "$3"; fail=1
  fi
  if [ "$size" -ne 1000 ] || [ "$5" -ne 0 ]; then
    echo "$1: f.txt has $size bytes after the failed append, expected its 1000 old bytes"; fail=1
  fi
}
if unshare -rm true 2>/dev/null; then
  # The tmpfs lives only inside the namespace: look at the file there.
  unshare -rm sh -c 'mount -t tmpfs -o size=8k tmpfs target && head -c 1000 /dev/zero | tr "\0" x >target/f.txt &&
    { "$0" --console append.mrk >out 2>err; echo $? >status;
      stat -c %s target/f.txt >size; head -c 1000 target/f.txt | tr -d x | wc -c >dirty; }' "$moruka"
  check "full file system" "$(cat status)" err "$(cat size)" "$(cat dirty)"
else
  echo "note: no user namespace here; the full file system case is skipped"
fi
head -c 1000 /dev/zero | tr '\0' x >target/f.txt
(ulimit -f 4; "$moruka" --console append.mrk >out 2>err; echo $? >status)
check "file-size limit" "$(cat status)" err "$(stat -c %s target/f.txt)" "$(head -c 1000 target/f.txt | tr -d x | wc -c)"
exit $fail
