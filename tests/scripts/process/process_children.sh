#!/usr/bin/env bash
# Children and shared blocks:
# - 起動 of a script starts no thread to collect the child (under a process
#   limit the thread failed after the child had started), and the child is
#   still collected when it ends: no zombie;
# - a shared block that another process shrank is written again (the next
#   共有保存 was killed by SIGBUS) and read back.
set -u
moruka=$(realpath "$1")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export HOME="$tmp/home" TMPDIR="$tmp/t" QT_QPA_PLATFORM=offscreen
mkdir -p "$HOME" "$TMPDIR"
cd "$tmp"
fail=0

printf '1秒待つ\n' >slow.mrk
cat >parent.mrk <<'M'
「slow.mrk」を起動
`sh -c "ls /proc/$PPID/task | wc -l > threads.txt"`を起動して終了まで待機
2秒待つ
`sh -c "grep -l '^PPid:[[:space:]]*'$PPID'$' /proc/[0-9]*/status | xargs -r grep -h '^State:' > states.txt"`を起動して終了まで待機
M
"$moruka" --console parent.mrk >out 2>err || { echo "parent.mrk failed: $(cat err)"; fail=1; }
[ "$(tr -d ' ' <threads.txt)" = 1 ] || { echo "threads while the child runs: $(cat threads.txt)"; fail=1; }
grep -q zombie states.txt && { echo "a zombie child: $(cat states.txt)"; fail=1; }

# The block's name on disk: the name's bytes in hex ("blk").
block=/dev/shm/moruka-$(id -u)-626c6b
[ -d /dev/shm ] || exit 77
cat >shrink.mrk <<M
それ=「一回目」
「blk」へ共有保存
\`truncate -s 0 $block\`を起動して終了まで待機
それ=「二回目」
「blk」へ共有保存
「blk」を共有読込
それを言う
\`truncate -s 0 $block\`を起動して終了まで待機
「blk」を共有読込
「[{それ}]」を言う
M
"$moruka" --console shrink.mrk >out 2>err
status=$?
[ "$status" -eq 0 ] || { echo "shrunk block: status $status: $(cat err)"; fail=1; }
printf '二回目\n[]\n' | diff -u - out || fail=1
exit $fail
