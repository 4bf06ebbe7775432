#!/usr/bin/env bash
# --prepared prints each line marker "N:" in front of the line it numbers
# (lines broken inside a literal have none) and ends with a line feed, also
# for a script whose last line has no line break.
set -u
. "$(dirname "$0")/../robust/fixture.bash"
fail=0
printf 'A=1\r\n「x\n2:y」を表示 // note\n/* one\ntwo */\n\nBを表示' >p.mrk
"$moruka" --prepared p.mrk >got.txt || fail=1
printf '1:A=1\n「x\n3:2:y」を表示 \n4:\n5:\n6:\n7:Bを表示\n' | sed 's/「/"/; s/」/"/' >want.txt
if ! cmp -s want.txt got.txt; then
  echo "prepared listing differs:"; diff want.txt got.txt; od -c got.txt | tail -3; fail=1
fi
exit $fail
