#!/usr/bin/env bash
# How 起動 and 起動して終了まで待機 start programs, seen by a recorder of
# its argv, descriptors, ignored signals, session, standard input and
# environment:
# - one table of command texts gives the same argv through both words; no
#   shell ever reads them ("$(…)", back quotes, ";" stay text, eval and exec
#   are no programs), a tab separates, \" is a double quote;
# - a bare name beside the script runs with its parameters; a document of
#   that name does not hide a program on PATH;
# - children get descriptors 0-2 only (even one the runtime inherited),
#   default signals (even ones the runtime's parent ignored), no
#   QT_QPA_PLATFORM of ours after a window word ran in a console run; 起動's
#   children get their own session and /dev/null as input; none is left a
#   zombie;
# - documents, folders, addresses and "-x" (as ./-x) reach xdg-open as one
#   argument each, from both words and from エクスプローラーで開く;
# - 起動して終了まで待機 of sleep 0.3 returns within 0.3-0.4 s, and of
#   "a.mrk x" runs a.mrk with x before the next sentence.
set -u
moruka=$(realpath "$1")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export HOME="$tmp/home" TMPDIR="$tmp/t" REC_LOG="$tmp/rec.log"
unset QT_QPA_PLATFORM DISPLAY WAYLAND_DISPLAY
mkdir -p "$HOME" "$TMPDIR" "$tmp/bin" "$tmp/w/dir with space" "$tmp/w/folder"
fail=0
cd "$tmp/w"
sjis() { iconv -f UTF-8 -t CP932 >"$1"; }

# The recorder: its name and arguments (CR, LF and tab shown as %, ~ and ^),
# or with --state what it was given besides.
cat >"$tmp/bin/rec" <<'S'
#!/bin/sh
if [ "${1:-}" = --state ]; then
  sid=$(sed 's/^.*) //' /proc/$$/stat | cut -d' ' -f4)
  [ "$sid" = $$ ] && own=yes || own=no
  ign=$(sed -n 's/^SigIgn:[[:space:]]*//p' /proc/$$/status)
  fds=$(python3 -c 'import os
def is_open(fd):
    try:
        os.fstat(fd)
        return True
    except OSError:
        return False
print(",".join(str(fd) for fd in range(1024) if is_open(fd)))')
  echo "state: own-session=$own stdin=$(readlink /proc/$$/fd/0) sigign=$ign fds=$fds qpa=${QT_QPA_PLATFORM-unset}" >>"$REC_LOG"
  exit 0
fi
line="$(basename "$0"):"
for a in "$@"; do line="$line[$(printf '%s' "$a" | tr '\r\n\t' '%~^')]"; done
echo "$line" >>"$REC_LOG"
S
cat >"$tmp/bin/xdg-open" <<'S'
#!/bin/sh
echo "xdg-open($#):$1" >>"$REC_LOG"
S
chmod +x "$tmp/bin/rec" "$tmp/bin/xdg-open"
cp "$tmp/bin/rec" "dir with space/rec"
cp "$tmp/bin/rec" tool.sh
export PATH="$tmp/bin:$PATH"
touch doc.txt ./-x
# A document named like a program on PATH does not hide the program.
echo 'not a program' >rec
echo input >input.txt

# Command texts (Moruka expressions: a text with a double quote is written
# in back quotes) and what the recorder gets from them.
cat >table <<'T'
`"dir with space/rec" -y`	rec:[-y]
`rec "a b" c`	rec:[a b][c]
「rec ; | & $(touch pwned) `touch pwned`」	rec:[;][|][&][$(touch][pwned)][`touch][pwned`]
「rec a」&CHR(13)&CHR(10)&「b」	rec:[a%~b]
「rec a」&CHR(9)&「b」	rec:[a][b]
`rec \"q\" "say \"hi\""`	rec:["q"][say "hi"]
「eval touch pwned」	
「exec touch pwned」	
「tool.sh p1 p2」	tool.sh:[p1][p2]
T
expected_argv() { cut -f2 table | grep -v '^$'; }
script_for() {  # the table's commands through the word $1
  echo '「x」をコピー'
  while IFS=$'\t' read -r expr _; do printf 'C=%s\nCを%s\n' "$expr" "$1"; done <table
  printf '「rec --state」を%s\n' "$1"
}

# 起動して終了まで待機: each program has ended before the next sentence.
script_for 起動して終了まで待機 | sjis waited.mrk
(trap '' INT QUIT; exec 7>"$tmp/leak"; exec "$moruka" --console waited.mrk <input.txt >out 2>err) ||
  { echo "waited.mrk failed: $(cat err)"; fail=1; }
{ expected_argv; echo "state: own-session=no stdin=$tmp/w/input.txt sigign=0000000000000000 fds=0,1,2 qpa=unset"; } >expected
diff -u expected "$REC_LOG" || { echo "起動して終了まで待機: argv or state differ"; fail=1; }

# 起動: the same argv; children run side by side, so compared sorted.
rm -f "$REC_LOG"
{
  script_for 起動
  echo '1秒待つ'
  echo '`sh -c "grep -l '"'"'^PPid:[[:space:]]*'"'"'$PPID'"'"'$'"'"' /proc/[0-9]*/status | xargs -r grep -h '"'"'^State:'"'"' > states.txt"`を起動して終了まで待機'
} | sjis started.mrk
(trap '' INT QUIT; exec 7>"$tmp/leak"; exec "$moruka" --console started.mrk <input.txt >out 2>err) ||
  { echo "started.mrk failed: $(cat err)"; fail=1; }
{ expected_argv; echo "state: own-session=yes stdin=/dev/null sigign=0000000000000000 fds=0,1,2 qpa=unset"; } |
  sort >expected
for i in $(seq 50); do [ "$(wc -l <"$REC_LOG")" -ge "$(wc -l <expected)" ] && break; sleep 0.1; done
sort "$REC_LOG" | diff -u expected - || { echo "起動: argv or state differ"; fail=1; }
grep -q zombie states.txt && { echo "a zombie child: $(cat states.txt)"; fail=1; }
[ -e pwned ] && { echo "a shell ran a command text"; fail=1; }

# Documents, folders and addresses: one argument each to xdg-open; a name
# found nowhere opens nothing.
rm -f "$REC_LOG"
sjis opened.mrk <<'M'
「doc.txt」を起動して終了まで待機
「dir with space」を起動して終了まで待機
「https://example.com/?a=1 b」を起動して終了まで待機
「mailto:someone@example.com」を起動して終了まで待機
「-x」を起動して終了まで待機
「no-such-file.txt x」を起動して終了まで待機
「doc.txt」を起動
「-x」を起動
「folder」をエクスプローラーで開く
「-x」をエクスプローラーで開く
「https://example.org/」をエクスプローラーで開く
「no-such-folder」をエクスプローラーで開く
M
"$moruka" --console opened.mrk >out 2>err || { echo "opened.mrk failed: $(cat err)"; fail=1; }
for i in $(seq 50); do [ "$(wc -l <"$REC_LOG")" -ge 10 ] && break; sleep 0.1; done
cat >expected <<E
xdg-open(1):doc.txt
xdg-open(1):dir with space
xdg-open(1):https://example.com/?a=1 b
xdg-open(1):mailto:someone@example.com
xdg-open(1):./-x
E
head -5 "$REC_LOG" | diff -u expected - || { echo "起動して終了まで待機: xdg-open was not given these"; fail=1; }
printf 'xdg-open(1):doc.txt\nxdg-open(1):./-x\nxdg-open(1):folder\nxdg-open(1):./-x\nxdg-open(1):https://example.org/\n' |
  sort | diff -u - <(tail -n +6 "$REC_LOG" | sort) || { echo "起動, エクスプローラーで開く: xdg-open was not given these"; fail=1; }

# Waiting: no longer than the program runs (plus one check), and a script
# with its parameter.
printf '%s\n' '引数=コマンドライン引数' '引数を「args.txt」へ保存' | sjis a.mrk
sjis timed.mrk <<'M'
「date +%s%N」を起動して終了まで待機
「sleep 0.3」を起動して終了まで待機
「date +%s%N」を起動して終了まで待機
「a.mrk x」を起動して終了まで待機
「args.txt」を読む
それを言う
M
"$moruka" --console timed.mrk >out 2>err || { echo "timed.mrk failed: $(cat err)"; fail=1; }
mapfile -t stamps < <(head -2 out)
waited=$(( (${stamps[1]:-0} - ${stamps[0]:-0}) / 1000000 ))
[ "$waited" -ge 300 ] && [ "$waited" -le 400 ] || { echo "sleep 0.3 was waited for $waited ms"; fail=1; }
tail -n +3 out | tr -d '\r' | tail -1 | grep -qx x || { echo "a.mrk did not get x: $(cat out)"; fail=1; }
exit $fail
