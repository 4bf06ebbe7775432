#!/usr/bin/env bash
# 自己解凍書庫作成: an executable made from a list of files, and one made from
# an .lzh, copied elsewhere, extract the same files into the folder their
# argument names (or the one the folder question answers); nothing stays in
# the run folder; a failed build keeps the old executable.
set -u
. "$(dirname "$0")/../robust/fixture.bash"
command -v jlha >/dev/null || { echo "skipped: jlha is not installed (scripts/install-deps.sh)"; exit 77; }
fail=0
export TMPDIR=$work/tmp
mkdir -p tmp tree/sub elsewhere
printf 'one\n' >tree/a.txt
printf 'ソ\n' >tree/sub/表.txt
head -c 300000 /dev/urandom >tree/sub/r.bin

run() {  # run SCRIPT-TEXT: runs it in the console, failing on any error
  printf '%s\n' "$1" >run.mrk
  "$moruka" --console run.mrk >run.out 2>run.err || { echo "moruka failed on: $1"; cat run.err; fail=1; }
}
left_in_tmp() {
  local n
  n=$(find tmp -type f | wc -l)
  [ "$n" -eq 0 ] || { echo "$1: files left in the temporary folder:"; find tmp -type f; fail=1; }
}

# From a list: the longest line's folder is the base, the other keeps its path.
run "「tree/a.txt
tree/sub/表.txt
tree/sub/r.bin」を「list.bin」へ自己解凍書庫作成"
left_in_tmp "自己解凍書庫作成"
mode=$(stat -c %a list.bin)
[ "$mode" = "$(printf '%o' $((0777 & ~$(umask))))" ] || { echo "mode $mode, not 0777 less the umask"; fail=1; }
cp list.bin elsewhere/ && rm list.bin
# (Into the executable's own folder: elsewhere, security asks first.)
(cd elsewhere && ./list.bin --console out1 >../x.out 2>&1) || { echo "list.bin failed"; cat x.out; fail=1; }
o=elsewhere/out1
cmp -s $o/tree/a.txt tree/a.txt && cmp -s $o/表.txt tree/sub/表.txt && cmp -s $o/r.bin tree/sub/r.bin ||
  { echo "list.bin extracted:"; find $o; cat x.out; fail=1; }
left_in_tmp "running list.bin"

# No argument: the folder question (the console reads the answer).
mkdir elsewhere/out2  # a folder picker answers an existing folder
(cd elsewhere && printf 'out2\n' | ./list.bin --console >../x.out 2>&1) ||
  { echo "list.bin without argument failed"; cat x.out; fail=1; }
cmp -s elsewhere/out2/r.bin tree/sub/r.bin || { echo "the folder question's answer got:"; find elsewhere/out2; cat x.out; fail=1; }

# From an .lzh made by another archiver: carried as it is.
(cd tree && jlha a ../data.lzh a.txt sub/r.bin >/dev/null) || { echo "jlha failed"; exit 1; }
run "「data.lzh」を「lzh.bin」へ自己解凍書庫作成"
./lzh.bin --console out3 >x.out 2>&1 || { echo "lzh.bin failed"; cat x.out; fail=1; }
cmp -s out3/a.txt tree/a.txt && cmp -s out3/sub/r.bin tree/sub/r.bin || { echo "lzh.bin extracted:"; find out3; fail=1; }

# A list naming a missing file fails the word and keeps the old executable.
cp lzh.bin before.bin
printf '%s\n' "「tree/a.txt
tree/none.txt」を「lzh.bin」へ自己解凍書庫作成" >bad.mrk
if "$moruka" --console bad.mrk >bad.out 2>bad.err; then echo "a missing file passed"; fail=1; fi
grep -q 'none.txt' bad.err || { echo "the message names no file:"; cat bad.err; fail=1; }
cmp -s lzh.bin before.bin || { echo "the old executable changed"; fail=1; }
left_in_tmp "a failed 自己解凍書庫作成"
exit $fail
