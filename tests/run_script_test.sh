#!/usr/bin/env bash
# Runs one script test: moruka --console script.mrk must print exactly
# script.out on standard output, and script.err on standard error with exit
# status 1 when that file exists (otherwise nothing and status 0).
# script.in, when present, is fed to standard input; script.args holds
# runtime options (one a line) given before the script; script.status the
# exit status expected when it is not 0 (or 1 with script.err). The
# script's folder appears as "./" in both outputs.
set -u
moruka=$(realpath "$1")
script=$(realpath "$2")
base=${script%.mrk}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# The user's own home, trash and registry are never touched by a test.
export HOME="$tmp/home" XDG_DATA_HOME="$tmp/home/.local/share" XDG_CONFIG_HOME="$tmp/home/.config"
export MORUKA_REGISTRY="$tmp/home/registry.db"
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME"
input=/dev/null
[ -f "$base.in" ] && input="$base.in"
options=()
[ -f "$base.args" ] && mapfile -t options <"$base.args"
want_status=0
[ -f "$base.err" ] && want_status=1
[ -f "$base.status" ] && want_status=$(cat "$base.status")
cd "$(dirname "$script")"
QT_QPA_PLATFORM=offscreen timeout "${MORUKA_TEST_TIMEOUT:-60}" "$moruka" --console "${options[@]}" "$(basename "$script")" <"$input" >"$tmp/out" 2>"$tmp/err"
status=$?
# Paths under the script's own folder print as "./…" (and beside it as
# "../…"), so expectations do not depend on where the project is checked out.
here=$(pwd)
sed -i -e "s|$here/|./|g" -e "s|$(dirname "$here")/|../|g" "$tmp/out" "$tmp/err"
fail=0
expected_out="$base.out"
[ -f "$expected_out" ] || expected_out=/dev/null
if ! diff -u "$expected_out" "$tmp/out" >"$tmp/diff"; then
  echo "standard output differs:"; cat "$tmp/diff"; fail=1
fi
if [ -f "$base.err" ]; then
  # Qt's offscreen platform may print its own notes; compare only our lines.
  grep -v '^This plugin does not support' "$tmp/err" >"$tmp/err2" || true
  if ! diff -u "$base.err" "$tmp/err2" >"$tmp/diff"; then
    echo "standard error differs:"; cat "$tmp/diff"; fail=1
  fi
  [ "$status" -eq "$want_status" ] || { echo "exit status $status, expected $want_status"; fail=1; }
else
  [ "$status" -eq "$want_status" ] || { echo "exit status $status, expected $want_status"; cat "$tmp/err"; fail=1; }
fi
exit $fail
