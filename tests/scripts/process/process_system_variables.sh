#!/usr/bin/env bash
# System variables from the machine, for a runtime installed under a prefix
# of the test's own:
# - デスクトップのパス and マイドキュメントのパス from user-dirs.dirs ("$HOME/…"
#   and absolute), ~/Desktop/ and ~/Documents/ without it;
# - ゴミ箱のパス is where trashed items live; OS carries the kernel release;
# - WINDOWSのパス and SYSTEMのパス are <prefix>/share/moruka/ and
#   <prefix>/lib/moruka/, and file names are looked for there;
# - the console's desktop is 800 x 600; もるかバージョン compares as 1.82;
#   --version shows the runtime's release and the language version.
set -u
moruka=$(realpath "$1")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export HOME="$tmp/home" XDG_DATA_HOME="$tmp/data" XDG_CONFIG_HOME="$tmp/config" TMPDIR="$tmp/t"
unset DISPLAY WAYLAND_DISPLAY
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$TMPDIR" "$tmp/prefix/bin" "$tmp/prefix/share/moruka" "$tmp/prefix/lib/moruka" "$tmp/w"
cp "$moruka" "$tmp/prefix/bin/moruka"
echo from-windows >"$tmp/prefix/share/moruka/settings.ini"
echo from-system >"$tmp/prefix/lib/moruka/helper.txt"
cat >"$XDG_CONFIG_HOME/user-dirs.dirs" <<'D'
# written by xdg-user-dirs-update
XDG_DESKTOP_DIR="$HOME/デスクトップ"
XDG_DOCUMENTS_DIR="/srv/文書"
D
cd "$tmp/w"
fail=0
iconv -f UTF-8 -t CP932 >vars.mrk <<'M'
デスクトップのパスを言う
マイドキュメントのパスを言う
ゴミ箱のパスを言う
OSを言う
WINDOWSのパスを言う
SYSTEMのパスを言う
デスクトップの幅を言う
デスクトップの高さを言う
もるかバージョンを言う
もるか最終更新日を言う
もし、もるかバージョン>=1.5ならば「1.5以降」を言う
「settings.ini」を読む
それを言う
「helper.txt」を読む
それを言う
M
cat >expected <<E
$HOME/デスクトップ/
/srv/文書/
$XDG_DATA_HOME/Trash/files/
Linux $(uname -r)
$tmp/prefix/share/moruka/
$tmp/prefix/lib/moruka/
800
600
1.82d
2003/11/18
1.5以降
from-windows

from-system

E
"$tmp/prefix/bin/moruka" --console vars.mrk 2>err | tr -d '\r' >got || { echo "vars.mrk failed: $(cat err)"; fail=1; }
diff -u expected got || fail=1

# Without user-dirs.dirs: the usual English names.
rm "$XDG_CONFIG_HOME/user-dirs.dirs"
head -2 vars.mrk >folders.mrk
printf '%s\n' "$HOME/Desktop/" "$HOME/Documents/" >expected
"$moruka" --console folders.mrk | diff -u expected - || fail=1

"$moruka" --version | grep -qx 'moruka [0-9][0-9.]* (1\.82d)' || { echo "--version: $("$moruka" --version)"; fail=1; }
exit $fail
