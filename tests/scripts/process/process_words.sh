#!/usr/bin/env bash
# Other programs and shared memory, in a folder of the test's own:
# - 起動して終了まで待機 waits for a program (and for a child runtime on a
#   .mrk script) before the next sentence runs;
# - 共有保存 keeps 256 bytes at most, 共有読込 reads them from another
#   process while the writer runs, a missing block reads as empty, and the
#   block is gone once the writing run has ended;
# - 起動 runs a program with its parameters (quoted program with spaces,
#   -y passed on), and opens addresses and files with xdg-open;
#   エクスプローラーで開く opens a folder and an address the same way.
set -u
moruka=$(realpath "$1")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export HOME="$tmp/home" TMPDIR="$tmp/t" QT_QPA_PLATFORM=offscreen
mkdir -p "$HOME" "$TMPDIR" "$tmp/bin" "$tmp/my prog"
fail=0
cd "$tmp"
sjis() { iconv -f UTF-8 -t CP932 >"$1"; }

# Fake programs on the PATH record how they were started.
cat >"$tmp/bin/notepad" <<'S'
#!/bin/sh
printf '%s|' "$@" >"$PWD/notepad.args"
S
cat >"$tmp/bin/xdg-open" <<'S'
#!/bin/sh
printf '%s\n' "$1" >>"$PWD/opened.list"
S
cat >"$tmp/my prog/run" <<'S'
#!/bin/sh
printf '%s|' "$@" >"$PWD/run.args"
S
chmod +x "$tmp/bin/notepad" "$tmp/bin/xdg-open" "$tmp/my prog/run"
export PATH="$tmp/bin:$PATH"

sjis child.mrk <<'M'
「子の実行」を「child.txt」に保存。
M
sjis started.mrk <<'M'
「child.mrk」を起動。
1秒待つ。
`sh -c "grep -l '^PPid:[[:space:]]*'$PPID'$' /proc/[0-9]*/status | xargs grep -h '^State:' > states.txt"`を起動して終了まで待機。
M
sjis wait.mrk <<'M'
`sh -c "sleep 0.3; echo hi > out.txt"`を起動して終了まで待機。
「out.txt」を読む。それを言う。
「child.mrk」を起動して終了まで待機。
「child.txt」を読む。それを言う。
A=「」
300回(A=A&「x」)
それ=A
「テスト」へ共有保存。
「テスト」を共有読込。
それのバイト数を言う。
「ない名前」を共有読込。
「[{それ}]」を言う。
それ=「別のプロセスから」
「橋」へ共有保存。
`sh -c "$MORUKA --console reader.mrk > reader.out"`を起動して終了まで待機。
M
sjis reader.mrk <<'M'
「橋」を共有読込。
それを言う。
M
# A child runtime started without waiting is collected when it ends: it
# does not linger as a zombie of the runtime that started it.
"$moruka" --console started.mrk >/dev/null 2>&1 || { echo "started.mrk failed"; fail=1; }
[ -f child.txt ] || { echo "起動 did not run child.mrk"; fail=1; }
grep -q 'zombie' states.txt && { echo "a zombie child: $(cat states.txt)"; fail=1; }
rm -f child.txt
printf 'hi\n\n子の実行\n256\n[]\n' >expected
MORUKA="$moruka" "$moruka" --console wait.mrk >got 2>err || { echo "wait.mrk failed"; cat err; fail=1; }
diff -u expected got || fail=1
printf '別のプロセスから\n' | diff -u - reader.out || { echo "the block was not read from another process"; fail=1; }
"$moruka" --console reader.mrk >after
printf '\n' | diff -u - after || { echo "the block outlived the run that wrote it"; fail=1; }

touch doc.txt
sed "s|@TMP@|$tmp|g" <<'M' | sjis start.mrk
「notepad a.txt」を起動。
`"@TMP@/my prog/run" -y`を起動。
「https://example.com/?q=1 x」を起動。
「doc.txt」を起動。
「@TMP@」をエクスプローラーで開く。
「https://example.org/」をエクスプローラーで開く。
M
"$moruka" --console start.mrk >got 2>err || { echo "start.mrk failed"; cat err; fail=1; }
# 起動 does not wait: give the programs a moment to write.
for i in $(seq 50); do
  [ -f notepad.args ] && [ -f run.args ] && [ "$(wc -l <opened.list 2>/dev/null)" = 4 ] && break
  sleep 0.1
done
[ "$(cat notepad.args 2>/dev/null)" = "a.txt|" ] || { echo "notepad: $(cat notepad.args 2>/dev/null)"; fail=1; }
[ "$(cat run.args 2>/dev/null)" = "-y|" ] || { echo "quoted program: $(cat run.args 2>/dev/null)"; fail=1; }
# They run side by side: compared in sorted order.
printf 'https://example.com/?q=1 x\ndoc.txt\n%s\nhttps://example.org/\n' "$tmp" | sort | diff -u - <(sort opened.list) ||
  { echo "xdg-open was not given these"; fail=1; }
exit $fail
