#!/usr/bin/env bash
# Programs that are not a script file: -e TEXT, "-" (standard input), and a
# script made executable with a "#!" first line. Each runs, sees its
# arguments, and names itself and the right lines in its error messages.
moruka=$(realpath "$1")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export QT_QPA_PLATFORM=offscreen
fail=0
expect() {  # what, expected, got
  [ "$2" = "$3" ] || { printf '%s:\n--- expected\n%s\n--- got\n%s\n' "$1" "$2" "$3"; fail=1; }
}
nl=$'\n'
raise='「ばつ」でエラー発生'
message='"`ばつ`で,エラー発生"は未定義の命令です。(;o;)<綴りミスか、命令の引数に注意！'

out=$("$moruka" --console -e 'コマンドライン引数を表示' x y </dev/null 2>&1)
expect "-e with arguments" "-e${nl}x${nl}y" "$out"
out=$("$moruka" --console -e "「a」を表示${nl}${raise}" </dev/null 2>"$tmp/err")
expect "-e: status" "1" "$?"
expect "-e: output" "a" "$out"
expect "-e: its error" "[エラー] -e(2行目): $message" "$(cat "$tmp/err")"
"$moruka" --console -e >/dev/null 2>&1 </dev/null
expect "-e without a text: status" "2" "$?"

out=$(printf 'コマンドライン引数を表示\n「何？」と尋ねる\n「[{それ}]」を表示\n' | "$moruka" --console - x y 2>&1)
expect "standard input as the script" "-${nl}x${nl}y${nl}何？${nl}[]" "$out"
printf '\n%s\n' "$raise" | "$moruka" --console - >/dev/null 2>"$tmp/err"
expect "standard input: its error" "[エラー] -(2行目): $message" "$(cat "$tmp/err")"

printf '#!%s --console\n「a」を表示\n%s\n' "$moruka" "$raise" >"$tmp/run.mrk"
chmod +x "$tmp/run.mrk"
out=$("$tmp/run.mrk" 2>"$tmp/err")
expect "#! script: status" "1" "$?"
expect "#! script: output" "a" "$out"
expect "#! script: its error" "[エラー] run.mrk(3行目): $message" "$(cat "$tmp/err")"

"$moruka" --help | grep -q -- '-e TEXT' || { echo "the usage does not name -e"; fail=1; }
exit $fail
