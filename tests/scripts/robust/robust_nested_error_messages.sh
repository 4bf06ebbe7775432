#!/usr/bin/env bash
# Error messages stay bounded however deep the nesting: an expression error
# quotes the earlier message and the expression cut short, so 100 nested
# groups around a failing call give 100 short log lines, not a log that
# grows with the square of the depth. A label that calls itself with a
# malformed nested call as its argument ends with the endless-loop message
# (quoted by the expression around the call) or the unmatched-parenthesis
# message, exit status 1, never a crash. A label
# without a pattern takes no arguments, so its first call with one may end
# with the too-many-arguments message instead.
set -u
. "$(dirname "$0")/fixture.bash"
fail=0
export LC_ALL=C
# Longest line of a file, in bytes.
longest() { awk '{ if (length($0) > n) n = length($0) } END { print n + 0 }' "$1"; }

groups=$(printf '%.0s(' $(seq 100))
closes=$(printf '%.0s)' $(seq 100))
printf 'X=%s1+開く(「無い\nファイル」)%s\nXを表示\n' "$groups" "$closes" >groups.mrk
"$moruka" --console groups.mrk >out.txt 2>err.txt
status=$?
[ $status -eq 1 ] || { echo "nested groups: exit status $status"; fail=1; }
[ "$(longest err.txt)" -le 2048 ] || { echo "nested groups: a log line of $(longest err.txt) bytes"; fail=1; }
[ "$(wc -c <err.txt)" -le 200000 ] || { echo "nested groups: $(wc -c <err.txt) bytes of log"; fail=1; }
# The quoted file name is cut at its line break.
grep -q 'ファイル"無い…"の、読み込みか書き込みに、失敗しました。' err.txt || { echo "nested groups: no cut file name"; head -c 400 err.txt; fail=1; }

i=0
for label in '*再帰' '*再帰(?を)'; do
  for body in '再帰(((1),2),2' '再帰(((再帰),2),2)' '再帰(((再帰(1),2),2)' '再帰(((再帰,2),2),2)(' \
              "再帰(${groups}再帰,2),2)" '再帰(((再帰(それ),2),2)を'; do
    i=$((i + 1))
    printf '再帰(1)\n%s\n%s\n' "$label" "$body" >r$i.mrk
    timeout 120 "$moruka" --console r$i.mrk >out.txt 2>err.txt
    status=$?
    last=$(tail -n 1 err.txt)
    case "$last" in
      *"実行が無限ループしている可能性があるので終了します。"*|*'")"が対応していません。'|*'"("が対応していません。') ;;
      *'"再帰"命令の引数に誤りがあります。引数が多いです。"1\r\n"')
        [ "$label" = '*再帰' ] || { echo "$label / $body: ends with: $last"; fail=1; } ;;
      *) echo "$label / $body: ends with: $last"; fail=1 ;;
    esac
    [ $status -eq 1 ] || { echo "$label / $body: exit status $status"; fail=1; }
    [ "$(wc -c <err.txt)" -le 65536 ] || { echo "$label / $body: $(wc -c <err.txt) bytes of log"; fail=1; }
  done
done
exit $fail
