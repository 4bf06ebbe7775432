#!/usr/bin/env bash
# The seam between the program and its Qt module. The program is built with
# hidden visibility and exports only what is marked MORUKA_API: the word API
# and the few helpers the module uses, not its whole interior. Fails when the
# module needs a program symbol the program does not export (it would fail
# to load, or crash at the first call of a lazily bound function) and when
# the program exports more than 300 symbols of its own.
set -u
program=$1
module=$2
fail=0
exports=$(nm -D --defined-only "$program" | awk 'NF == 3 {print $3}' | sort -u)
# Counted: what our code chooses to export. Instances of the standard
# library's templates keep its default visibility, and a sanitizer build adds
# its runtime's symbols; neither is ours to mark.
ours=$(printf '%s\n' "$exports" | grep -Ev '^(_ZN?K?St|_ZT[VIS]N?St|_ZTVN10__cxxabiv1|__(asan|ubsan|lsan|sanitizer)_)|@(GLIBCXX|CXXABI)_')
count=$(printf '%s\n' "$ours" | grep -c .)
if [ "$count" -gt 300 ]; then
  echo "the program exports $count symbols of its own; at most 300 (mark only the word API with MORUKA_API)"
  fail=1
fi
# Symbols of our namespace the module takes from outside itself.
wanted=$(nm -D --undefined-only "$module" | awk '{print $NF}' | grep '6moruka' | sort -u)
missing=$(comm -23 <(printf '%s\n' "$wanted" | grep .) <(printf '%s\n' "$exports"))
if [ -n "$missing" ]; then
  echo "the module needs program symbols that are not exported (mark their declarations MORUKA_API):"
  printf '%s\n' "$missing" | c++filt
  fail=1
fi
[ -n "$wanted" ] || { echo "the module takes nothing from the program: is $module the Qt module?"; fail=1; }
exit $fail
