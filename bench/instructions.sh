#!/usr/bin/env bash
# Counts the instructions each benchmark program executes (valgrind's callgrind,
# its "Collected" total), less the count of the same interpreter running an
# empty program, and prints Moruka's count (every form, the most costly heading
# the job) ÷ idiomatic Python's and ÷ Lua's. Counts do not depend on the load of
# a busy machine the way times do.
# Sizes are divided by CALLGRIND_DIV (default 10; scale.py), since callgrind
# runs programs 50 to 100 times slower; ratios are what count. Forms whose cost
# grows faster than their size look cheaper at the smaller size.
set -uo pipefail
cd "$(dirname "$0")" || exit 1
. ./common.sh
DIV=${CALLGRIND_DIV:-10}
command -v valgrind >/dev/null || { echo "instructions.sh: valgrind is not installed (apt-get install valgrind)"; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp" programs/h_log_*.txt programs/scaled_*' EXIT
python3 h_log_gen.py "programs/h_log_$DIV.txt" $((10000000 / DIV))

# Instructions of one run (the output, less its work_ms line, left in $tmp/result).
count() {
  command_for "$1"
  valgrind --tool=callgrind --callgrind-out-file="$tmp/callgrind.out" "${CMD[@]}" >"$tmp/out" 2>"$tmp/err" </dev/null ||
    { echo failed; return; }
  tr -d '\r' <"$tmp/out" | grep -v '^work_ms ' >"$tmp/result"
  sed -n 's/^==[0-9]*== Collected : \([0-9]*\)$/\1/p' "$tmp/err" | tail -1
}

declare -A EMPTY
for l in mrk py lua tcl; do EMPTY[$l]=$(count "programs/empty.$l"); done

# A program's count less its interpreter's empty count, in millions.
net() { awk -v a="$1" -v e="${EMPTY[${2##*.}]}" 'BEGIN { if (a == "failed" || a == "") print "failed"; else printf "%.1fM", (a - e) / 1e6 }'; }

# Runs a scaled copy of a program: prints its net count in millions; its result goes to $2.
scaled_count() {
  local copy
  copy="programs/scaled_$(basename "$1")"
  python3 scale.py "$job" "$DIV" "$1" "$copy"
  net "$(count "$copy")" "$1"
  cp "$tmp/result" "$2"
  rm -f "$copy"
}

echo "Instructions (callgrind, millions, empty program subtracted), sizes ÷ $DIV:" \
  "empty moruka $(awk -v a="${EMPTY[mrk]}" 'BEGIN { printf "%.1f", a / 1e6 }')M," \
  "python $(awk -v a="${EMPTY[py]}" 'BEGIN { printf "%.1f", a / 1e6 }')M," \
  "lua $(awk -v a="${EMPTY[lua]}" 'BEGIN { printf "%.1f", a / 1e6 }')M," \
  "tcl $(awk -v a="${EMPTY[tcl]}" 'BEGIN { printf "%.1f", a / 1e6 }')M"
printf "%-10s %10s %-8s %10s %10s %10s %8s %8s %8s %s\n" job moruka form python lua5.4 tcl8.6 "/py" "/lua" "/tcl" check
for job in $PROGRAMS; do
  py=$(scaled_count "programs/$job.py" "$tmp/py.out")
  lua=$(scaled_count "programs/$job.lua" "$tmp/lua.out")
  tcl=$(scaled_count "programs/$job.tcl" "$tmp/tcl.out")
  worst="" worst_form="" lines=() checks=same
  for l in lua tcl; do cmp -s "$tmp/$l.out" "$tmp/py.out" || checks="$l DIFFERS"; done
  for f in $(moruka_forms "$job"); do
    form=$(form_name "$f" "$job")
    n=$(scaled_count "$f" "$tmp/mrk.out")
    cmp -s "$tmp/mrk.out" "$tmp/py.out" || checks="$form DIFFERS"
    lines+=("$(printf "  %-20s %10s %8s %8s" "$(basename "$f")" "$n" "$(ratio "$n" "$py")" "$(ratio "$n" "$lua")")")
    if more_than "$n" "$worst"; then
      worst=$n worst_form=$form
    fi
  done
  printf "%-10s %10s %-8s %10s %10s %10s %8s %8s %8s %s\n" "$job" "$worst" "$worst_form" "$py" "$lua" "$tcl" \
    "$(ratio "$worst" "$py")" "$(ratio "$worst" "$lua")" "$(ratio "$worst" "$tcl")" "$checks"
  printf '%s\n' "${lines[@]}"
done
