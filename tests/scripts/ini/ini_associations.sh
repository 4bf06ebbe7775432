#!/usr/bin/env bash
# File associations reach the desktop, in a fresh home:
# - .mrktest to a recorder: gio names our entry as the default of our type,
#   desktop-file-validate passes it, and gio open runs the recorder on a file;
# - a script as the application opens the file in this runtime;
# - .txt (a type the system knows) asks "既に関連付けされている…" and makes our
#   entry the default of text/plain only, writing no type of its own;
# - 関連付けを削除 undoes both; at level mid it asks, at high nothing changes;
# - a description and an application path with double quotes, "$", "%" and
#   a line feed still validate, and the right program runs.
set -u
moruka=$(realpath "$1")
for tool in gio desktop-file-validate update-mime-database; do
  command -v $tool >/dev/null || { echo "skipped: no $tool"; exit 77; }
done
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export HOME="$tmp/home" XDG_DATA_HOME="$tmp/home/.local/share" XDG_CONFIG_HOME="$tmp/home/.config" TMPDIR="$tmp/t"
unset DISPLAY WAYLAND_DISPLAY
export MORUKA_REGISTRY="$tmp/registry.db" REC_LOG="$tmp/rec.log"
mkdir -p "$HOME" "$TMPDIR" "$tmp/w" "$tmp/odd \"dir\" \$x %y"
cd "$tmp/w"
fail=0
sjis() { iconv -f UTF-8 -t CP932 >"$1"; }
# Two recorders of the file they are given, told apart by their label.
printf '#!/bin/sh\necho "plain:$1" >>"$REC_LOG"\n' >"$tmp/rec"
printf '#!/bin/sh\necho "odd:$1" >>"$REC_LOG"\n' >"$tmp/odd \"dir\" \$x %y/rec"
chmod +x "$tmp/rec" "$tmp/odd \"dir\" \$x %y/rec"
apps=$XDG_DATA_HOME/applications
default_of() { gio mime "$1" 2>/dev/null | sed -n 's/^Default application for .*: //p'; }

printf '「.mrktest」を「%s」に「テスト文書」として関連付ける\n' "$tmp/rec" | sjis assoc.mrk
"$moruka" --console -security low assoc.mrk >out 2>err || { echo "assoc.mrk failed: $(cat err)"; fail=1; }
[ "$(default_of application/x-moruka-mrktest)" = moruka-mrktest.desktop ] ||
  { echo "gio mime: $(gio mime application/x-moruka-mrktest 2>&1)"; fail=1; }
desktop-file-validate "$apps/moruka-mrktest.desktop" || fail=1
echo data >x.mrktest
gio open x.mrktest
for i in $(seq 50); do [ -s "$REC_LOG" ] && break; sleep 0.1; done
[ "$(cat "$REC_LOG" 2>/dev/null)" = "plain:$tmp/w/x.mrktest" ] ||
  { echo "gio open ran: $(cat "$REC_LOG" 2>/dev/null)"; fail=1; }

# A script opens the file through this runtime.
printf 'コマンドライン引数を「%s」へ保存\n' "$tmp/script.log" | sjis "$tmp/opener.mrk"
printf '「mrkdoc」を「%s」に「台本」として関連付ける\n' "$tmp/opener.mrk" | sjis script.mrk
"$moruka" --console -security low script.mrk >out 2>err || { echo "script.mrk failed: $(cat err)"; fail=1; }
echo data >z.mrkdoc
gio open z.mrkdoc
for i in $(seq 50); do [ -s "$tmp/script.log" ] && break; sleep 0.1; done
[ "$(tr -d '\r' <"$tmp/script.log" 2>/dev/null | tail -1)" = "$tmp/w/z.mrkdoc" ] ||
  { echo "the script got: $(cat "$tmp/script.log" 2>/dev/null)"; cat "$apps/moruka-mrkdoc.desktop"; fail=1; }

# A known type: asked as a change, only its default set.
before=$(ls "$XDG_DATA_HOME/mime/packages")
printf '「txt」を「%s」に「文書」として関連付ける\n' "$tmp/rec" | sjis txt.mrk
echo y | "$moruka" --console -security mid txt.mrk >out 2>err || { echo "txt.mrk failed: $(cat err)"; fail=1; }
grep -q '既に関連付けされている拡張子"txt"を' out || { echo "not asked as a change: $(cat out)"; fail=1; }
[ "$(default_of text/plain)" = moruka-txt.desktop ] || { echo "text/plain: $(default_of text/plain)"; fail=1; }
[ "$(ls "$XDG_DATA_HOME/mime/packages")" = "$before" ] || { echo "a type was written for txt"; fail=1; }
desktop-file-validate "$apps/moruka-txt.desktop" || fail=1

# Removal: asked at mid, refused at high, then both undone.
printf '「.mrktest」の関連付けを削除\n「txt」の関連付けを削除\n「mrkdoc」の関連付けを削除\n' | sjis remove.mrk
"$moruka" --console -security high remove.mrk >out 2>err
[ -f "$apps/moruka-txt.desktop" ] || { echo "level high removed an association"; fail=1; }
printf 'y\ny\ny\n' | "$moruka" --console -security mid remove.mrk >out 2>err || { echo "remove.mrk failed: $(cat err)"; fail=1; }
[ "$(grep -c の関連付けを削除します out)" = 3 ] || { echo "removal not asked: $(cat out)"; fail=1; }
left=$(ls "$apps" "$XDG_DATA_HOME/mime/packages" | grep moruka)
[ -z "$left" ] || { echo "left behind: $left"; fail=1; }
grep -q moruka "$XDG_CONFIG_HOME/mimeapps.list" && { echo "mimeapps.list: $(cat "$XDG_CONFIG_HOME/mimeapps.list")"; fail=1; }
[ -z "$(default_of text/plain | grep moruka)" ] || { echo "text/plain still ours"; fail=1; }

# Odd texts: quoting keeps the entry valid and the program right.
rm -f "$REC_LOG"
odd="$tmp/odd \"dir\" \$x %y/rec"
{
  printf 'A=`%s`\n' "$odd"
  printf 'D=`say "hi" $HOME 100%%`&CHR(10)&「次の行」\n'
  printf '「oddtest」をAにDとして関連付ける\n'
} | sjis odd.mrk
"$moruka" --console -security low odd.mrk >out 2>err || { echo "odd.mrk failed: $(cat err)"; fail=1; }
desktop-file-validate "$apps/moruka-oddtest.desktop" || { cat "$apps/moruka-oddtest.desktop"; fail=1; }
echo data >y.oddtest
gio open y.oddtest
for i in $(seq 50); do [ -s "$REC_LOG" ] && break; sleep 0.1; done
[ "$(cat "$REC_LOG" 2>/dev/null)" = "odd:$tmp/w/y.oddtest" ] ||
  { echo "gio open ran: $(cat "$REC_LOG" 2>/dev/null)"; cat "$apps/moruka-oddtest.desktop"; fail=1; }
exit $fail
