#!/usr/bin/env bash
# Image plug-ins and where they come from:
# - a stand-alone executable loads the plug-in packed into it, and never one
#   planted beside it (a planted evil.spi must not run its constructor), nor
#   a qt.conf planted there;
# - the runtime itself still loads the plug-ins of its own folder.
set -u
moruka=$(realpath "$1")
here=$(cd "$(dirname "$0")/../../.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export HOME="$tmp/home" TMPDIR="$tmp/t" QT_QPA_PLATFORM=offscreen PLANTED_MARK="$tmp/planted-ran"
mkdir -p "$HOME" "$TMPDIR" "$tmp/src" "$tmp/download" "$tmp/runtime"
fail=0
cc -shared -fPIC -I"$here/include" -o "$tmp/src/good.spi" "$here/tests/plugins/test_import_plugin.c" || exit 77
cat >"$tmp/evil.c" <<'C'
#include <stdio.h>
#include <stdlib.h>
__attribute__((constructor)) static void planted(void) {
  const char* mark = getenv("PLANTED_MARK");
  FILE* f = mark ? fopen(mark, "w") : NULL;
  if (f) fclose(f);
}
C
cc -shared -fPIC -o "$tmp/evil.spi" "$tmp/evil.c" || exit 77
# A 3 × 2 picture in the test plug-in's format.
printf 'MTPI\003\000\002\000%018d' 0 >"$tmp/src/p.tpi"
cd "$tmp/src"
printf '絵をイメージとして作成\n絵の画像は「p.tpi」\n「{絵の幅}×{絵の高さ}」を表示\n' >app.mrk
printf '「app.mrk」と「p.tpi\ngood.spi」から「app」へもるか実行ファイル作成\n' >build.mrk
timeout 60 "$moruka" --console build.mrk >/dev/null 2>&1 || { echo "build failed"; exit 1; }

cp app "$tmp/download/"
cp "$tmp/evil.spi" "$tmp/download/evil.spi"
cd "$tmp/download"
got=$(timeout 60 ./app --console 2>&1)
[ "$got" = "3×2" ] || { echo "stand-alone with its packed plug-in: $got"; fail=1; }
[ -e "$PLANTED_MARK" ] && { echo "the plug-in planted beside the stand-alone executable ran"; fail=1; }

# Nor does Qt read a qt.conf beside it (it could send Qt to plug-ins
# elsewhere): the executable carries Qt's own folders. Seen with strace.
if command -v strace >/dev/null; then
  printf '[Paths]\nPrefix=%s/evil\n' "$tmp" >qt.conf
  strace -f -e trace=access,openat,stat,newfstatat,statx -o "$tmp/trace" timeout 60 ./app --console >/dev/null 2>&1
  grep -q "$tmp/download/qt.conf" "$tmp/trace" && { echo "the stand-alone executable looked at a qt.conf beside it"; fail=1; }
fi

# The runtime copied with its module keeps the plug-ins of its own folder.
cp "$moruka" "$(dirname "$moruka")/moruka_gui.so" "$tmp/src/good.spi" "$tmp/src/p.tpi" "$tmp/runtime/"
cp "$tmp/src/app.mrk" "$tmp/runtime/"
got=$(cd "$tmp/runtime" && timeout 60 ./moruka --console app.mrk 2>&1)
[ "$got" = "3×2" ] || { echo "the runtime with a plug-in in its folder: $got"; fail=1; }
exit $fail
