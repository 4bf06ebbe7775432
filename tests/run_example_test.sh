#!/usr/bin/env bash
# Runs one script of examples/ as a user would: a copy of examples/ in a
# fresh folder, `moruka --console NAME.mrk ARGS…` there, and its standard
# output compared with tests/examples/NAME.out. Beside that file:
#   NAME.args      the script's arguments, one a line
#   NAME.in        standard input (answers to its questions and dialogs)
#   NAME.setup     shell lines run in the folder first (files with dates…)
#   NAME.after     shell lines run in the folder afterwards; what they print
#                  is compared too (files the script wrote, programs it built)
#   NAME.snapshot  the run writes 母艦 with --snapshot; each line
#                  "WxH+X+Y MIN" is a part of the picture that must hold at
#                  least MIN dark pixels (text drawn there)
# The folder's path appears as "./" in the output. The run must exit with 0.
set -u
moruka=$(realpath "$1")
name=$2
here=$(realpath "$(dirname "$0")")
expect="$here/examples/$name"
[ -f "$expect.out" ] || { echo "examples/$name.mrk has no tests/examples/$name.out"; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export HOME="$tmp/home" XDG_DATA_HOME="$tmp/home/.local/share" XDG_CONFIG_HOME="$tmp/home/.config"
export MORUKA_REGISTRY="$tmp/home/registry.db" MORUKA_PRINT_PDF="$tmp/work/print.pdf"
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME"
cp -r "$here/../examples" "$tmp/work"
cd "$tmp/work" || exit 1
[ -f "$expect.setup" ] && { bash -e "$expect.setup" || { echo "setup failed"; exit 1; }; }
args=()
[ -f "$expect.args" ] && mapfile -t args <"$expect.args"
input=/dev/null
[ -f "$expect.in" ] && input="$expect.in"
options=()
[ -f "$expect.snapshot" ] && options=(--snapshot "$tmp/shot.png")
# Tests never reach a speaker: sound goes to SDL's silent driver.
QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy timeout "${MORUKA_TEST_TIMEOUT:-60}" "$moruka" --console "${options[@]}" "$name.mrk" "${args[@]}" \
  <"$input" >"$tmp/out" 2>"$tmp/err"
status=$?
[ -f "$expect.after" ] && bash "$expect.after" >>"$tmp/out" 2>&1
sed -i -e "s|$tmp/work/|./|g" "$tmp/out"
fail=0
diff -u "$expect.out" "$tmp/out" || fail=1
[ "$status" -eq 0 ] || { echo "exit status $status"; cat "$tmp/err"; fail=1; }
if [ -f "$expect.snapshot" ]; then
  while read -r part least; do
    dark=$(convert "$tmp/shot.png" -crop "$part" +repage -colorspace gray -threshold 50% \
      -format '%[fx:round(w*h*(1-mean))]' info: 2>/dev/null)
    [ "${dark:-0}" -ge "$least" ] || { echo "snapshot $part: ${dark:-no} dark pixels, expected $least or more"; fail=1; }
  done <"$expect.snapshot"
fi
exit $fail
