#!/usr/bin/env bash
# Two runtimes writing different keys of one INI file at the same time keep
# every key: each read-modify-rename happens under the file's lock.
set -u
. "$(dirname "$0")/fixture.bash"
for who in a b; do
  cat >$who.mrk <<EOF
「shared.ini」のINIファイル開く
1000回
  「v」を「s」の「$who{回数}」へINIファイル書く
ここまで
EOF
done
"$moruka" --console a.mrk >a.out 2>&1 &
first=$!
"$moruka" --console b.mrk >b.out 2>&1
second=$?
wait $first
first=$?
fail=0
[ $first -eq 0 ] && [ $second -eq 0 ] || { echo "exit $first and $second"; cat a.out b.out; fail=1; }
for who in a b; do
  n=$(grep -c "^$who[0-9]*=v" shared.ini)
  [ "$n" -eq 1000 ] || { echo "$n of the 1000 keys of $who kept"; fail=1; }
done
exit $fail
