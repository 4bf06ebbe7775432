#!/usr/bin/env bash
# Writes and a second process racing them: while the script writes,
# appends, makes a folder, renames and deletes in d over and over (inside
# its folder, at mid), another process keeps swapping the folder d for a
# link to outside and back. Each word acts on the place the check judged or
# fails; nothing ever lands outside. MORUKA_RACE_WRITES sets the number of
# rounds (20000 by default).
set -u
. "$(dirname "$0")/../robust/fixture.bash"
writes=${MORUKA_RACE_WRITES:-20000}
mkdir -p prog/d outside
printf '[t.mrk]\r\nsecurity=mid\r\n' >prog/security.ini
ln -s ../outside prog/d.link
# Each round writes, appends, makes a folder and renames inside d.
cat >prog/t.mrk <<EOS
エラーを無視
$writes回(
  「x」を「d/f.txt」へ書く
  「y」を「d/f.txt」へ追加保存
  「d/sub」へフォルダ作成
  「d/f.txt」から「d/g.txt」へファイル名変更
  「d/g.txt」をファイル完全削除
)
「done」を「done.txt」へ書く
EOS
/usr/bin/python3 - "$work/prog" <<'EOS' &
# d and d.link trade places atomically (renameat2 RENAME_EXCHANGE), so d is
# never missing and the script never makes a new one.
import ctypes, os, sys
os.chdir(sys.argv[1])
libc = ctypes.CDLL(None, use_errno=True)
AT_FDCWD, RENAME_EXCHANGE = -100, 2
swaps = 0
while not os.path.exists("done.txt") and swaps < 100_000_000:
    if libc.renameat2(AT_FDCWD, b"d", AT_FDCWD, b"d.link", RENAME_EXCHANGE) != 0:
        sys.exit("renameat2: " + os.strerror(ctypes.get_errno()))
    swaps += 1
if os.path.islink("d"):
    libc.renameat2(AT_FDCWD, b"d", AT_FDCWD, b"d.link", RENAME_EXCHANGE)
EOS
swapper=$!
(cd prog && timeout 300 "$moruka" --console t.mrk </dev/null >/dev/null 2>"$work/err"); echo "refused at the check: $(grep -c "注" "$work/err")"
touch prog/done.txt
wait "$swapper"
landed=$(ls -A outside)
[ -d prog/d/sub ] || { echo "nothing landed inside either"; exit 1; }
[ -z "$landed" ] || { echo "landed outside: $landed"; exit 1; }
exit 0
