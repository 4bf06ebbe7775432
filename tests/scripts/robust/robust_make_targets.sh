#!/usr/bin/env bash
# `make run` builds only the runtime it runs; `make test` builds everything.
# Read from make's dry run, so nothing is built here.
set -u
source_dir=$(cd "$(dirname "$0")/../../.." && pwd)
. "$(dirname "$0")/fixture.bash"
command -v make >/dev/null || { echo "make is not installed"; exit 77; }
fail=0
# A build folder that already has its cache, so make goes straight to the build.
mkdir build && touch build/CMakeCache.txt
builds() { make -s -n -C "$source_dir" BUILD="$work/build" "$1" | grep 'cmake --build'; }
run=$(builds run)
test=$(builds test)
case "$run" in
  *"--target moruka"*) ;;
  *) echo "make run builds more than the runtime: $run"; fail=1 ;;
esac
[ "$(printf '%s\n' "$run" | wc -l)" -eq 1 ] || { echo "make run builds twice: $run"; fail=1; }
case "$test" in
  *--target*|"") echo "make test does not build everything: $test"; fail=1 ;;
esac
exit $fail
