#!/usr/bin/env bash
# A stand-alone executable that starts a packed script and ends at once:
# the child still reads its script and its packed files (the parent's run
# folder, gone with the parent, held them before), and when the child ends
# nothing is left in the per-user temporary folder.
set -u
moruka=$(realpath "$1")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export HOME="$tmp/home" TMPDIR="$tmp/t" QT_QPA_PLATFORM=offscreen
mkdir -p "$HOME" "$TMPDIR" "$tmp/src" "$tmp/run"
fail=0
cd "$tmp/src"
printf '梱包データ' | iconv -t CP932 >data.txt
printf '「child.mrk」を起動\n' >app.mrk
printf '1秒待つ\n「data.txt」を読む\nそれを言う\n' >child.mrk
printf '「app.mrk」と「child.mrk\ndata.txt」から「app」へもるか実行ファイル作成\n' >build.mrk
timeout 60 "$moruka" --console build.mrk >/dev/null 2>&1 || { echo "build failed"; exit 1; }
cp app "$tmp/run/"
cd "$tmp/run"
timeout 60 ./app --console >out 2>err || { echo "app failed: $(cat err)"; fail=1; }
# The child writes to the standard output it shares with its parent.
for i in $(seq 100); do
  [ -s out ] && ! pgrep -f "$tmp/run/app" >/dev/null && break
  sleep 0.1
done
[ "$(cat out)" = 梱包データ ] || { echo "the child did not read its packed file: $(cat out err)"; fail=1; }
left=$(find "$TMPDIR" -mindepth 2 2>/dev/null)
[ -z "$left" ] || { echo "left behind: $left"; fail=1; }
exit $fail
