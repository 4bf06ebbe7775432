#!/usr/bin/env bash
# A write and a second process racing it: while the script writes d/f.txt
# over and over (inside its folder, at mid), another process keeps swapping
# the folder d for a link to outside and back. The write acts on the place
# the check judged or fails; nothing ever lands outside.
# MORUKA_RACE_WRITES sets the number of writes (20000 by default).
set -u
. "$(dirname "$0")/../robust/fixture.bash"
writes=${MORUKA_RACE_WRITES:-20000}
mkdir -p prog/d outside
printf '[t.mrk]\r\nsecurity=mid\r\n' >prog/security.ini
ln -s ../outside prog/d.link
printf 'エラーを無視\n%s回\n  「x」を「d/f.txt」へ書く\nここまで\n「done」を「done.txt」へ書く\n' "$writes" >prog/t.mrk
/usr/bin/python3 - "$work/prog" <<'EOS' &
import os, sys
os.chdir(sys.argv[1])
swaps = 0
while not os.path.exists("done.txt") and swaps < 10_000_000:
    os.rename("d", "d.real"); os.rename("d.link", "d")
    os.rename("d", "d.link"); os.rename("d.real", "d")
    swaps += 1
EOS
swapper=$!
(cd prog && timeout 300 "$moruka" --console t.mrk </dev/null >/dev/null 2>"$work/err"); echo "refused at the check: $(grep -c "注" "$work/err")"
touch prog/done.txt
wait "$swapper"
landed=$(ls -A outside)
[ -f prog/d/f.txt ] || { echo "no write landed inside either"; exit 1; }
[ -z "$landed" ] || { echo "landed outside: $landed"; exit 1; }
exit 0
