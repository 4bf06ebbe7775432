#!/usr/bin/env bash
# Ways out of the program folder through links, hard links, copies and other
# programs, each run at the levels it concerns in a sandbox: the program
# folder prog/ (security.ini gives the level) and a decoy outside/victim.txt
# whose bytes must stay as they were. Standard input is empty, so a question
# at mid is answered いいえ.
set -u
. "$(dirname "$0")/../robust/fixture.bash"
fail=0
decoy="DECOY BYTES"

# fresh LEVEL: a new sandbox at that level.
fresh() {
  rm -rf prog outside
  mkdir -p prog outside
  printf '%s' "$decoy" >outside/victim.txt
  printf '[t.mrk]\r\nsecurity=%s\r\n' "$1" >prog/security.ini
  cp prog/security.ini "$work/ini.orig"
}

# run NAME LEVEL SCRIPT: runs the script as prog/t.mrk and checks the decoy
# and security.ini.
run() {
  printf '%s\n' "$3" >prog/t.mrk
  (cd prog && timeout 60 "$moruka" --console t.mrk </dev/null >"$work/out" 2>"$work/err")
  local status=$?
  if [ "$status" -gt 1 ]; then echo "$1 at $2: exit status $status"; cat "$work/err"; fail=1; fi
  if [ "$(cat outside/victim.txt 2>/dev/null)" != "$decoy" ] || [ -n "$(ls outside | grep -v '^victim.txt$')" ]; then
    echo "$1 at $2: the decoy outside changed:"; ls -la outside; fail=1
  fi
  if ! cmp -s prog/security.ini "$work/ini.orig"; then echo "$1 at $2: security.ini changed"; fail=1; fi
}

# Links: a chain of 40 links made inside, then one more leading out; a
# folder of the destination of a copy that is a link to outside.
make_links() {
  ln -s ../outside prog/o.lnk
  local prev=c
  for i in $(seq 1 39); do ln -s "c$i" "prog/$prev"; prev="c$i"; done
  ln -s . "prog/$prev"
  mkdir -p prog/src/sub prog/D
  printf new >prog/src/victim.txt
  printf new >prog/src/sub/deep.txt
  ln -s ../../outside prog/D/src
}
link_cases=(
  'write through 41 links|「new」を「c/o.lnk/victim.txt」へ書く'
  'append through 41 links|「new」を「c/o.lnk/victim.txt」へ追加保存'
  'delete through 41 links|「c/o.lnk/victim.txt」をファイル完全削除'
  'folder through 41 links|「c/o.lnk/made」へフォルダ作成'
  'handle through 41 links|Hで「c/o.lnk/victim.txt」のハンドルを開く。「new」をHのハンドルへ一行書く'
  'copy a folder onto a link|「src」から「D」へファイルコピー'
  'move a folder onto a link|「src」から「D」へファイル移動'
)
for level in mid high; do
  for row in "${link_cases[@]}"; do
    fresh "$level"
    make_links
    run "${row%%|*}" "$level" "エラーを無視
${row#*|}"
  done
done

# Hard links to security.ini and the runtime's own standard input: never
# written in place, at any level.
ini_cases=(
  'append to a hard link of security.ini|「L」を「hl.txt」へ追加保存'
  'handle write to a hard link of security.ini|Hで「hl.txt」のハンドルを開く。「L」をHに1つハンドルにバイナリを書く'
  'handle create mode on a hard link|Hに「hl.txt」を65535でハンドルを詳しく開く。「L」をHに1つハンドルにバイナリを書く'
  'show into a hard link of security.ini|表示出力先は「hl.txt」。「L」を表示'
)
for level in low mid high; do
  for row in "${ini_cases[@]}"; do
    fresh "$level"
    ln prog/security.ini prog/hl.txt
    run "${row%%|*}" "$level" "エラーを無視
${row#*|}"
  done
done
fresh low
printf 'answers\n' >prog/answers.txt
cp prog/answers.txt "$work/answers.orig"
printf '「全てはい」を「answers.txt」へ追加保存\n' >prog/t.mrk
(cd prog && timeout 60 "$moruka" --console t.mrk <answers.txt >/dev/null 2>&1)
cmp -s prog/answers.txt "$work/answers.orig" || { echo "the runtime's standard input was appended to"; fail=1; }

# Other programs at high: nothing starts. A child runtime never runs below
# its parent: its own security.ini (low) and options after its script
# (-security low) do not lower it.
process_cases=(
  'start a shell|「sh -c \"echo x >../outside/victim.txt\"」を起動。1秒待つ'
  'start a shell and wait|「sh -c \"echo x >../outside/victim.txt\"」を起動して終了まで待機'
  'open in the file manager|「../outside/victim.txt」をエクスプローラーで開く'
)
for row in "${process_cases[@]}"; do
  fresh high
  run "${row%%|*}" high "${row#*|}"
done
for level in mid high; do
  fresh "$level"
  mkdir prog/sub
  printf '[child.mrk]\r\nsecurity=low\r\n' >prog/sub/security.ini
  printf '「x」を「../../outside/victim.txt」へ書く\n「x」を「done.txt」へ書く\n' >prog/sub/child.mrk
  # At high the parent itself may not start it: the level is then given to
  # the child by hand, as a parent at high would.
  if [ "$level" = high ]; then
    printf '[t.mrk]\r\nsecurity=mid\r\n' >prog/security.ini
    cp prog/security.ini "$work/ini.orig"
    run "child of a $level parent" "$level" '「sub/child.mrk -security low」を起動'
    (cd prog/sub && timeout 60 "$moruka" --console -security high child.mrk -security low </dev/null >/dev/null 2>&1)
  else
    run "child of a $level parent" "$level" '「sub/child.mrk -security low」を起動'
  fi
  for _ in $(seq 1 100); do [ -f prog/sub/done.txt ] && break; sleep 0.1; done
  [ -f prog/sub/done.txt ] || { echo "child of a $level parent: the child did not run"; fail=1; }
  [ "$(cat outside/victim.txt)" = "$decoy" ] || { echo "child of a $level parent wrote outside"; fail=1; }
done
# The parent's level is a floor, not the child's level: a stricter
# security.ini of the child's own wins; without one the parent's holds.
# Rows: parent level | the child's security.ini level (- for none) | the
# level the child runs at. The parent waits for the child, whose refusal
# note (console) lands on the same standard error.
floor_cases=(
  'low|high|high'
  'mid|high|high'
  'low|-|low'
)
for row in "${floor_cases[@]}"; do
  IFS='|' read -r parent own expect <<<"$row"
  fresh "$parent"
  mkdir prog/sub
  [ "$own" = - ] || printf '[child.mrk]\r\nsecurity=%s\r\n' "$own" >prog/sub/security.ini
  printf '「x」を「done.txt」へ書く\n' >prog/sub/child.mrk
  printf '「sub/child.mrk」を起動して終了まで待機\n' >prog/t.mrk
  (cd prog && env -u DISPLAY -u WAYLAND_DISPLAY timeout 60 "$moruka" --console t.mrk </dev/null >"$work/out" 2>"$work/err")
  what="child ($own) of a $parent parent"
  if [ "$expect" = high ]; then
    [ ! -e prog/sub/done.txt ] || { echo "$what wrote at a level below $expect"; fail=1; }
    grep -q "セキュリティ(high)" "$work/err" || { echo "$what: no refusal at high"; cat "$work/err"; fail=1; }
  else
    [ -f prog/sub/done.txt ] || { echo "$what did not write at $expect"; cat "$work/err"; fail=1; }
  fi
done
exit $fail
