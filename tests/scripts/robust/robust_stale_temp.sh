#!/usr/bin/env bash
# Temporary files of a runtime that died mid-write (kill -9) are named
# .moruka-tmp-PID-XXXXXX; the next run that writes in that folder removes
# those whose process is gone, and nothing else: not a running process's
# temporary, not a link of that form, not another program's file.
set -u
. "$(dirname "$0")/fixture.bash"
live=
trap '[ -n "$live" ] && kill $live 2>/dev/null; rm -rf "$work"' EXIT
fail=0
# A run killed while it keeps rewriting a file (whether the kill lands inside
# a write is up to timing; the planted leftovers below are certain).
cat >loop.mrk <<'EOF'
A=「0123456789」
20回
  A=A&A
ここまで
100000回
  Aを「f.txt」へ書く
ここまで
EOF
"$moruka" --console loop.mrk >/dev/null 2>&1 &
killed=$!
sleep 1
kill -9 $killed
wait $killed 2>/dev/null
# Planted leftovers: a dead process's temporary, a running one's, and names
# that are not ours.
sh -c 'exit 0' &
dead=$!
wait $dead
sleep 30 &
live=$!
printf decoy >decoy.txt
printf a >".moruka-tmp-$dead-Ab12Cd"
printf b >".moruka-tmp-$live-Ab12Cd"
printf c >".moruka-tmp-$dead-long-name"
printf d >".moruka-tmp-x"
printf e >"other.tmp"
ln -s decoy.txt ".moruka-tmp-$dead-Zz99Yy"
cat >write.mrk <<'EOF'
「new」を「g.txt」へ書く
EOF
"$moruka" --console write.mrk || fail=1
for gone in ".moruka-tmp-$dead-Ab12Cd"; do
  [ -e "$gone" ] && { echo "stale temporary kept: $gone"; fail=1; }
done
if ls -A | grep -q "^\.moruka-tmp-$killed-"; then echo "the killed run's temporary was kept"; ls -A; fail=1; fi
for kept in ".moruka-tmp-$live-Ab12Cd" ".moruka-tmp-$dead-long-name" ".moruka-tmp-x" other.tmp decoy.txt; do
  [ -f "$kept" ] || { echo "removed what is not a stale temporary: $kept"; fail=1; }
done
[ -L ".moruka-tmp-$dead-Zz99Yy" ] || { echo "a link of the temporaries' form was removed"; fail=1; }
[ "$(cat decoy.txt)" = decoy ] || { echo "the link's target was changed"; fail=1; }
[ "$(cat g.txt)" = new ] || { echo "g.txt not written"; fail=1; }
exit $fail
