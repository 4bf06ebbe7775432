#!/usr/bin/env bash
# A window run where no display can be opened never ends in Qt's abort: X11
# at a display nobody serves, a Wayland socket that does not exist (in a
# runtime folder of its own), or a platform the user chose that cannot start
# all fall back to the console, with one line on standard error, and the
# script runs.
set -u
moruka=$(realpath "$1")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export HOME="$tmp" XDG_RUNTIME_DIR="$tmp"
printf '「あ」と言う\n「い」を表示\n' >"$tmp/hello.mrk"
printf 'あ\nい\n' >"$tmp/expected"
fail=0
run() {  # expected display name in the message, then the environment changes
  local shown=$1; shift
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@" timeout 60 "$moruka" "$tmp/hello.mrk" >"$tmp/out" 2>"$tmp/err" </dev/null
  local status=$?
  [ $status -eq 0 ] || { echo "$*: exit $status"; cat "$tmp/err"; fail=1; }
  diff -u "$tmp/expected" "$tmp/out" || { echo "$*: standard output"; fail=1; }
  printf 'moruka: cannot open display %s; running in the console\n' "$shown" | diff -u - "$tmp/err" || { echo "$*: standard error"; fail=1; }
}
# A display number nobody serves on this machine: no socket (a file or an
# abstract one) and no lock file, whatever else runs here.
d=77
while [ -e "/tmp/.X11-unix/X$d" ] || [ -e "/tmp/.X$d-lock" ] || grep -q "@/tmp/.X11-unix/X$d\$" /proc/net/unix; do
  d=$((d + 1))
done
run ":$d" DISPLAY=":$d"
run wayland-77 WAYLAND_DISPLAY=wayland-77
run ":$d" DISPLAY=":$d" QT_QPA_PLATFORM=xcb
run wayland-77 WAYLAND_DISPLAY=wayland-77 QT_QPA_PLATFORM=wayland
exit $fail
