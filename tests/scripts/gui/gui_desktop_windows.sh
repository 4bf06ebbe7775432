#!/usr/bin/env bash
# Other programs' windows on a virtual X display without a window manager:
# ウインドウ列挙 lists the titles xdotool sees, in CP932 cut to 255 bytes of
# whole characters (the long Japanese title of a second runtime's form);
# アクティブ finds a window by exact title, prefix and wildcard and gives it
# the focus; 窓キャプチャー copies a red window; キー送信 types key strings
# into the form's memo, which saves its text at every change, or into the
# focused window when no title is given; a title no window has types
# nothing. Then, under openbox (when installed), the list is the window
# manager's, アクティブ makes a window the active one, and closing a run's
# window stops its typing. Skipped (77) without Xvfb, xdotool, xmessage,
# python3 or libxdo.
set -u
moruka=$(realpath "$1")
for tool in xvfb-run xdotool xmessage iconv python3; do
  command -v $tool >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
/sbin/ldconfig -p | grep -q 'libxdo\.so\.3 ' || { echo "skipped: libxdo.so.3 is not installed"; exit 77; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$tmp"
export HOME="$tmp" XDG_RUNTIME_DIR="$tmp"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY

# The form that receives keys: its memo saves itself at every change.
cat >form.mrk <<MRK
母艦のタイトルは「日本語の窓$(printf 'あ%.0s' $(seq 130))」
メモ1をメモとして作成
メモ1の変更した時は「書く」
待機
*書く
メモ1を「typed.txt」へ保存
戻る
MRK
cat >list.mrk <<'MRK'
ウインドウ列挙を「listed.txt」へ保存
「xlist.sh」を起動して終了まで待機
ウィンドウ列挙を「listed2.txt」へ保存
終わる
MRK
# Titles (UTF-8 lines) as ウインドウ列挙 gives them.
cat >titles.py <<'PY'
import sys
for title in sys.stdin.read().split("\n"):
    cut = b""
    for ch in title:
        if len(cut) + len(ch.encode("cp932")) > 255:
            break
        cut += ch.encode("cp932")
    if cut:
        sys.stdout.buffer.write(cut + b"\r\n")
PY
# What xdotool sees while list.mrk runs: titled top-level windows.
cat >xlist.sh <<'SH'
#!/usr/bin/env bash
xdotool search --onlyvisible --maxdepth 1 --name '' getwindowname %@ 2>/dev/null | python3 titles.py >seen.txt
SH
chmod +x xlist.sh
cat >capture.mrk <<'MRK'
絵をイメージとして作成
絵の幅は100
絵の高さは100
「絵」へ「xmsg-one」を窓キャプチャー
「絵」の(50,50)を座標色取得
それを「captured.txt」へ保存
終わる
MRK
cat >keys.mrk <<'MRK'
「日本語の窓」に『+(ab){}}{ENTER 3}日本語~{a 3}abc{BS}(cd{x』をキー送信
「無い窓」に「zzz」をキー送信
「日本語の窓」に「.」をキー送信
「!」をキー送信
終わる
MRK
cat >many_keys.mrk <<'MRK'
「日本語の窓」に『{BS 5}{a 1000}』をキー送信
終わる
MRK
cat >select_all.mrk <<'MRK'
「日本語の窓」に「^a+z」をキー送信
終わる
MRK

# Under a window manager, after it has taken the runtime's own window in.
cat >list_wm.mrk <<'MRK'
「1」秒待つ
ウインドウ列挙を「listed.txt」へ保存
「wmlist.sh」を起動して終了まで待機
終わる
MRK
cat >wmlist.sh <<'SH'
#!/usr/bin/env bash
wmctrl -l | sed -E 's/^\S+\s+\S+\s+\S+ //' | python3 titles.py >seen.txt
SH
chmod +x wmlist.sh

cat >inner.sh <<'SH'
moruka=$1
fail=0
form_title=日本語の窓$(printf 'あ%.0s' $(seq 130))
wait_for() {  # a window title (regular expression) to appear
  for _ in $(seq 100); do xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 && return 0; sleep 0.1; done
  echo "no window titled $1 came up"; return 1
}
wait_text() {  # expected bytes (printf format, CP932) of typed.txt
  printf "$1" >want.txt
  for _ in $(seq 100); do cmp -s want.txt typed.txt && return 0; sleep 0.1; done
  echo "typed text:"; od -c typed.txt; echo "expected:"; od -c want.txt; fail=1
}
focused_is() {  # the title of the window that has the focus
  local got
  got=$(xdotool getwindowfocus getwindowname 2>/dev/null)
  [ "$got" = "$1" ] || { echo "after $2: the focus is on '$got', expected '$1'"; fail=1; }
}
xmessage -bg red -geometry 200x150 -title xmsg-one one & one=$!
xmessage -title xmsg-two two & two=$!
"$moruka" form.mrk & form=$!
wait_for '^xmsg-one$' && wait_for '^xmsg-two$' && wait_for '日本語の窓' || exit 1

"$moruka" list.mrk || fail=1
[ -s seen.txt ] || { echo "xdotool saw no window"; fail=1; }
cmp -s seen.txt listed.txt && cmp -s seen.txt listed2.txt ||
  { echo "ウインドウ列挙:"; iconv -f cp932 -t utf-8 listed.txt; echo "xdotool:"; iconv -f cp932 -t utf-8 seen.txt; fail=1; }

while read -r title want; do
  printf '「%s」をアクティブ\n終わる\n' "$title" | iconv -f utf-8 -t cp932 >activate.mrk
  "$moruka" activate.mrk || fail=1
  [ "$want" = FORM ] && want=$form_title
  focused_is "$want" "「$title」をアクティブ"
done <<'LIST'
xmsg-one xmsg-one
xmsg-t xmsg-two
*-o?e xmsg-one
*語の窓あ* FORM
LIST

"$moruka" capture.mrk || fail=1
[ "$(cat captured.txt)" = 255 ] || { echo "窓キャプチャー of a red window: colour '$(cat captured.txt)'"; fail=1; }

"$moruka" keys.mrk || fail=1
wait_text 'AB}\r\n\r\n\r\n\x93\xfa\x96\x7b\x8c\xea\r\naaaab(cd{x.!'
"$moruka" select_all.mrk || fail=1
wait_text 'Z'

if command -v openbox >/dev/null && command -v wmctrl >/dev/null; then
  openbox --sm-disable >/dev/null 2>&1 & wm=$!
  for _ in $(seq 100); do wmctrl -m >/dev/null 2>&1 && break; sleep 0.1; done
  rm -f seen.txt
  "$moruka" list_wm.mrk || fail=1
  [ -s seen.txt ] && cmp -s seen.txt listed.txt ||
    { echo "ウインドウ列挙 under openbox:"; iconv -f cp932 -t utf-8 listed.txt; echo "wmctrl:"; iconv -f cp932 -t utf-8 seen.txt; fail=1; }
  printf '「xmsg-t」をアクティブ\n終わる\n' >activate.mrk
  "$moruka" activate.mrk || fail=1
  got=$(xdotool getactivewindow getwindowname 2>/dev/null)
  [ "$got" = xmsg-two ] || { echo "under openbox: the active window is '$got', expected xmsg-two"; fail=1; }
  # Closing the window of a run that is typing stops it at once.
  "$moruka" many_keys.mrk & typing=$!
  for _ in $(seq 100); do grep -q a typed.txt 2>/dev/null && break; sleep 0.1; done
  wmctrl -F -c もるか
  start=$(date +%s%N)
  wait $typing
  ms=$((($(date +%s%N) - start) / 1000000))
  [ "$ms" -lt 2000 ] || { echo "a run closed while typing ended after $ms ms"; fail=1; }
  sleep 0.5
  typed=$(tr -cd a <typed.txt | wc -c)
  [ "$typed" -gt 0 ] && [ "$typed" -lt 1000 ] || { echo "typed $typed of 1000 keys before the close"; fail=1; }
  kill $wm
fi
kill $one $two $form
exit $fail
SH
timeout 100 xvfb-run -a -s "-screen 0 1024x768x24" bash inner.sh "$moruka"
