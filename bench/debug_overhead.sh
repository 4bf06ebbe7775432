#!/usr/bin/env bash
# What the debugger costs a loop: a_loop's instruction count (callgrind)
# plain, and with a breakpoint on a line it never reaches (set at the first
# line stop, then continued). Prints both counts and the ratio.
set -uo pipefail
cd "$(dirname "$0")/programs"
MORUKA=$(realpath "${MORUKA:-../../build/moruka}")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
count() {
  valgrind --tool=callgrind --callgrind-out-file="$tmp/cg" "$@" 2>&1 >/dev/null | sed -n 's/.*Collected : //p'
}
plain=$(count "$MORUKA" --console a_loop.mrk </dev/null)
breakpoint=$(printf 'b 99\nc\n' | count "$MORUKA" --console -linestop a_loop.mrk)
echo "plain:                 $plain"
echo "breakpoint not reached: $breakpoint"
awk -v a="$plain" -v b="$breakpoint" 'BEGIN { printf "ratio: %.4f\n", b / a }'
