#!/usr/bin/env bash
# Shared blocks between runs and other programs:
# - 300 bytes are kept as 256; python3's multiprocessing.shared_memory reads
#   the block a run holds; "12" read back in another run plus 1 is 13;
# - names with "/" and ".." make no object outside our prefix;
# - two runs write one name: the block lives until the second one ends;
# - a writer killed by SIGKILL: the next reader gets the empty text, and
#   nothing stays behind;
# - a block another user made first (mode 0666): 共有保存 refuses with the
#   message, 共有読込 gives the empty text (as root only).
set -u
moruka=$(realpath "$1")
[ -d /dev/shm ] || { echo "no /dev/shm"; exit 77; }
tmp=$(mktemp -d)
uid=$(id -u)
cleanup() {
  kill $(jobs -p) 2>/dev/null
  rm -rf "$tmp"
  rm -f /dev/shm/moruka-"$uid"-*7368617265642d74657374*
}
trap cleanup EXIT
export HOME="$tmp/home" TMPDIR="$tmp/t" QT_QPA_PLATFORM=offscreen
mkdir -p "$HOME" "$TMPDIR"
cd "$tmp"
fail=0
sjis() { iconv -f UTF-8 -t CP932 >"$1"; }
# The object of a block name: its bytes in hex ("shared-test" + suffix).
object() { printf '/dev/shm/moruka-%s-%s' "$uid" "$(printf '%s' "$1" | od -An -tx1 | tr -d ' \n')"; }
# Waits until a file exists (a run has got as far as writing it).
await() { for i in $(seq 100); do [ -e "$1" ] && return 0; sleep 0.05; done; return 1; }
python_reads() {
  python3 - "$1" <<'P'
import sys
from multiprocessing import resource_tracker, shared_memory
block = shared_memory.SharedMemory(name=sys.argv[1])
# Reading must not make Python remove the block when it ends.
resource_tracker.unregister(block._name, "shared_memory")
print(block.size, bytes(block.buf).rstrip(b"\0").decode())
block.close()
P
}

# A run that writes and then waits for a file to be removed.
writer() {  # name value marker
  printf 'それ=「%s」\n「%s」へ共有保存\n「%s」へ保存\n2000回(「%s」が存在するか。もし、それ=0ならば、抜ける。0.05秒待つ)\n' \
    "$2" "$1" "$3" "$3" | sjis "$3.mrk"
  "$moruka" --console "$3.mrk" >/dev/null 2>"$3.err" &
}

# 300 bytes kept as 256, read by Python while the writer holds the block.
writer shared-test1 "$(printf 'x%.0s' $(seq 300))" held1
held=$!
await held1 || { echo "the writer did not start: $(cat held1.err)"; fail=1; }
got=$(python_reads "$(basename "$(object shared-test1)")")
[ "$got" = "256 $(printf 'x%.0s' $(seq 256))" ] || { echo "python3 read: $got"; fail=1; }
rm -f held1
wait $held

# Another run reads "12" as a number.
writer shared-test2 12 held2
held=$!
await held2
printf '「shared-test2」を共有読込\nA=それ+1\nAを言う\n' | sjis reader.mrk
[ "$("$moruka" --console reader.mrk)" = 13 ] || { echo "12 plus 1 is not 13"; fail=1; }
rm -f held2
wait $held

# Names with "/" and "..": objects of our prefix, nothing else made.
before=$(ls /dev/shm | sort)
sjis paths.mrk <<'M'
それ=「a」
「shared-test/../../x」へ共有保存
「shared-test/../../x」を共有読込
それを言う
M
[ "$("$moruka" --console paths.mrk)" = a ] || { echo "a name with .. was not read back"; fail=1; }
made=$(ls /dev/shm | sort | comm -13 <(echo "$before") -)
[ -z "$made" ] || { echo "something stayed: $made"; fail=1; }

# Two writers: the block lives until the second ends.
writer shared-test3 first held3a
first=$!
await held3a
writer shared-test3 second held3b
second=$!
await held3b
rm held3a
wait $first
printf '「shared-test3」を共有読込\nそれを言う\n' | sjis reader3.mrk
got=$("$moruka" --console reader3.mrk)
[ "$got" = second ] || { echo "the block went with its first writer: [$got]"; fail=1; }
rm held3b
wait $second
[ -e "$(object shared-test3)" ] && { echo "the block outlived both writers"; fail=1; }

# A writer killed by SIGKILL leaves its block; the next reader gets nothing
# and removes it.
writer shared-test4 dead held4
pid=$!
await held4
kill -KILL $pid
wait $pid 2>/dev/null
[ -e "$(object shared-test4)" ] || { echo "no block to test with"; fail=1; }
printf '「shared-test4」を共有読込\n「[{それ}]」を言う\n' | sjis reader4.mrk
[ "$("$moruka" --console reader4.mrk)" = "[]" ] || { echo "a killed writer's value was read"; fail=1; }
[ -e "$(object shared-test4)" ] && { echo "the killed writer's block stayed"; fail=1; }

# A block planted by another user, readable and writable by everyone.
if [ "$uid" = 0 ] && command -v setpriv >/dev/null; then
  planted=$(object shared-test5)
  setpriv --reuid=65534 --regid=65534 --clear-groups sh -c "umask 0; printf 'planted' >$planted" ||
    { echo "could not plant a block"; fail=1; }
  sjis planted.mrk <<'M'
「shared-test5」を共有読込
「[{それ}]」を言う
それ=「secret」
「shared-test5」へ共有保存
M
  "$moruka" --console planted.mrk >out 2>err
  [ "$(cat out)" = "[]" ] || { echo "a planted block was read: $(cat out)"; fail=1; }
  grep -q 'shared-test5を開けません。' err || { echo "no refusal: $(cat err)"; fail=1; }
  [ "$(cat "$planted")" = planted ] || { echo "the planted block was written"; fail=1; }
  rm -f "$planted"
else
  echo "skipped: a block planted by another user needs root and setpriv"
fi
exit $fail
