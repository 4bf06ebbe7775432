#!/usr/bin/env bash
# The command line: no script prints the usage (exit 2); -h and --help print
# it (exit 0); option values are checked (exit 2) before anything runs.
moruka=$1
fail=0
check() {  # expected status, then the arguments
  local want=$1; shift
  QT_QPA_PLATFORM=offscreen "$moruka" "$@" >/dev/null 2>/tmp/moruka-cli-$$.err </dev/null
  local got=$?
  if [ "$got" -ne "$want" ]; then echo "moruka $*: exit $got, expected $want"; cat /tmp/moruka-cli-$$.err; fail=1; fi
}
check 2 --console
check 0 -h
check 0 --help
check 2 --max-steps abc x.mrk
check 2 --max-steps
check 2 --max-steps -3 x.mrk
check 2 --snapshot
check 2 --console -security bogus x.mrk
check 2 --console -security-floor bogus x.mrk
check 2 --console -security-floor
check 2 --console -runtime
check 1 --console /nonexistent/script.mrk
grep -q "low, mid or high" <(QT_QPA_PLATFORM=offscreen "$moruka" --console -security x a.mrk 2>&1) || { echo "no message for -security x"; fail=1; }
# A script that cannot start is reported on standard error, nothing on standard output.
for missing in /nonexistent/script.mrk "$(dirname "$0")"; do
  out=$(QT_QPA_PLATFORM=offscreen "$moruka" --console "$missing" 2>/tmp/moruka-cli-$$.err </dev/null)
  [ -z "$out" ] || { echo "moruka --console $missing printed on standard output: $out"; fail=1; }
  grep -q "起動ファイル「.*」が読込めません。" /tmp/moruka-cli-$$.err || { echo "no start-up message on standard error for $missing"; fail=1; }
done
QT_QPA_PLATFORM=offscreen "$moruka" -h 2>/dev/null | grep -q "^使い方: moruka" || { echo "-h prints no usage"; fail=1; }
# The step limit hit inside a nested run (a label used as a value) is reported once.
printf 'X=(f)\n*f\n  1000000回(A=1)\n  戻る\n' >/tmp/moruka-cli-$$.mrk
QT_QPA_PLATFORM=offscreen "$moruka" --console --max-steps 500 /tmp/moruka-cli-$$.mrk >/dev/null 2>/tmp/moruka-cli-$$.err </dev/null
[ $? -eq 1 ] || { echo "--max-steps in a nested run: exit status not 1"; fail=1; }
[ "$(grep -c '実行ステップ数が上限(500)に達したので終了します。' /tmp/moruka-cli-$$.err)" = 1 ] ||
  { echo "--max-steps in a nested run:"; cat /tmp/moruka-cli-$$.err; fail=1; }
# The limit counts every term of a sentence, also where a pass pushes a
# remembered sentence's terms at once: lines printed at each limit.
printf '10\x89\xF1(\n  \x89\xF1\x90\x94\x82\xF0\x95\x5C\x8E\xA6\n  "-"\x82\xF0\x95\x5C\x8E\xA6\n)\n' >/tmp/moruka-cli-$$.mrk
for limit_lines in 5:1 6:1 7:2 10:2 11:3 13:3 14:4 17:4 18:5; do
  limit=${limit_lines%:*}
  lines=$(QT_QPA_PLATFORM=offscreen "$moruka" --console --max-steps "$limit" /tmp/moruka-cli-$$.mrk 2>/dev/null </dev/null | wc -l)
  [ "$lines" = "${limit_lines#*:}" ] || { echo "--max-steps $limit: $lines lines printed, not ${limit_lines#*:}"; fail=1; }
done
rm -f /tmp/moruka-cli-$$.mrk
rm -f /tmp/moruka-cli-$$.err
exit $fail
