#!/usr/bin/env bash
# Installing: the build installed under a temporary prefix runs
# examples/form.mrk in the console from another folder (finding its GUI
# module relative to itself), builds a stand-alone executable there from the
# installed stub, and the uninstall leaves no file behind.
set -u
build=$(realpath "$1")
source_dir=$(realpath "$2")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export HOME="$tmp/home" TMPDIR="$tmp/t" QT_QPA_PLATFORM=offscreen
mkdir -p "$HOME" "$TMPDIR" "$tmp/elsewhere"
prefix=$tmp/prefix
fail=0
# cmake --install writes its manifest into the build: the manifest of a real
# `make install` (which `make uninstall` reads) is put back afterwards.
[ -f "$build/install_manifest.txt" ] && cp "$build/install_manifest.txt" "$tmp/real-manifest"
restore() {
  if [ -f "$tmp/real-manifest" ]; then cp "$tmp/real-manifest" "$build/install_manifest.txt"; else rm -f "$build/install_manifest.txt"; fi
  rm -rf "$tmp"
}
trap restore EXIT
cmake --install "$build" --prefix "$prefix" >"$tmp/install.log" 2>&1 || { cat "$tmp/install.log"; exit 1; }
cp "$build/install_manifest.txt" "$tmp/manifest"
for f in bin/moruka lib/moruka/moruka_gui.so lib/moruka/moruka lib/moruka/moru_exe include/moruka/image_plugin.h; do
  [ -f "$prefix/$f" ] || { echo "not installed: $f"; fail=1; }
done
cd "$tmp/elsewhere"
# form.mrk waits for events (its clock ticks) until it is stopped: it runs
# when it is still running after 3 seconds and has said nothing on standard
# error (without its module it fails at once).
timeout 3 "$prefix/bin/moruka" "$source_dir/examples/form.mrk" --console </dev/null >out 2>err
status=$?
grep -v '^This plugin does not support' err >err2
[ "$status" -eq 124 ] && [ ! -s err2 ] || { echo "installed run of form.mrk: status $status: $(cat err2)"; fail=1; }
expected=$(cd "$source_dir/examples" && "$build/moruka" --console hello.mrk 2>&1)
got=$("$prefix/bin/moruka" --console "$source_dir/examples/hello.mrk" 2>&1)
[ "$got" = "$expected" ] || { echo "installed run of hello.mrk: $got"; fail=1; }
printf '「packed」と言う\n' >app.mrk
printf '「app.mrk」と「」から「app」へもるかミニ実行ファイル作成\n' >build.mrk
timeout 60 "$prefix/bin/moruka" --console build.mrk >/dev/null 2>&1
[ "$(timeout 60 ./app --console 2>&1)" = packed ] || { echo "no stand-alone executable from the installed stub"; fail=1; }
"$source_dir/scripts/uninstall.sh" "$tmp/manifest" >/dev/null || fail=1
left=$(find "$prefix" -type f -o -type l)
[ -z "$left" ] || { echo "left after uninstall: $left"; fail=1; }
[ -d "$prefix/lib/moruka" ] && { echo "lib/moruka is still there"; fail=1; }
exit $fail
