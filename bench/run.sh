#!/usr/bin/env bash
# Runs every benchmark program in Moruka, Python 3, Lua 5.4 and Tcl 8.6,
# RUNS times each (median), checks that all print the same result, and
# prints one table: time and peak memory per program and language, and our
# time divided by each peer's.
set -uo pipefail
cd "$(dirname "$0")"
MORUKA=${MORUKA:-../build/moruka}
RUNS=${RUNS:-3}
PROGRAMS=${PROGRAMS:-"a_loop b_append c_calls d_csv e_replace f_sort"}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# One run: prints "seconds kilobytes" and leaves the output in $tmp/out.
measure() {
  /usr/bin/time -f "%e %M" -o "$tmp/time" "$@" >"$tmp/out" 2>"$tmp/err" </dev/null
  local status=$?
  tr -d '\r' <"$tmp/out" >"$tmp/out2"
  mv "$tmp/out2" "$tmp/out"
  [ $status -eq 0 ] || { echo "FAILED $status" ; return; }
  cat "$tmp/time"
}

# Median of RUNS runs: prints "seconds kilobytes"; the output is kept in $2.
median() {
  local outfile=$1; shift
  local times=() mems=()
  for r in $(seq "$RUNS"); do
    read -r t m < <(measure "$@")
    if [ "$t" = "FAILED" ]; then echo "failed -"; cp "$tmp/err" "$outfile.err"; return; fi
    times+=("$t"); mems+=("$m")
  done
  cp "$tmp/out" "$outfile"
  local mt mm
  mt=$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(( (RUNS + 1) / 2 ))p")
  mm=$(printf '%s\n' "${mems[@]}" | sort -n | sed -n "$(( (RUNS + 1) / 2 ))p")
  echo "$mt $mm"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0 && a != "failed") printf "%.2f", a / b; else printf "-" }'; }

printf "%-10s %16s %16s %16s %16s %8s %8s %8s %s\n" program moruka python3 lua5.4 tcl8.6 "/py" "/lua" "/tcl" check
for p in $PROGRAMS; do
  read -r mt mm < <(median "$tmp/$p.mrk.out" "$MORUKA" --console "programs/$p.mrk")
  read -r pt pm < <(median "$tmp/$p.py.out" python3 "programs/$p.py")
  read -r lt lm < <(median "$tmp/$p.lua.out" lua5.4 "programs/$p.lua")
  read -r tt tm < <(median "$tmp/$p.tcl.out" tclsh8.6 "programs/$p.tcl")
  check=same
  for l in py lua tcl; do
    cmp -s "$tmp/$p.mrk.out" "$tmp/$p.$l.out" || check="DIFFERS($l: $(head -c 40 "$tmp/$p.$l.out" | tr "\n" " "))"
  done
  printf "%-10s %9ss %5sMB %9ss %5sMB %9ss %5sMB %9ss %5sMB %8s %8s %8s %s\n" "$p" \
    "$mt" "$((${mm/-/0} / 1024))" "$pt" "$((${pm/-/0} / 1024))" "$lt" "$((${lm/-/0} / 1024))" "$tt" "$((${tm/-/0} / 1024))" \
    "$(ratio "$mt" "$pt")" "$(ratio "$mt" "$lt")" "$(ratio "$mt" "$tt")" "$check"
  [ -f "$tmp/$p.mrk.out.err" ] && sed 's/^/    /' "$tmp/$p.mrk.out.err" | head -3
done
read -r st sm < <(median "$tmp/empty.out" "$MORUKA" --console programs/empty.mrk)
echo "start-up of an empty script in the console: ${st}s, $((sm / 1024))MB peak"

# Appending is linear: ten times the pieces should take at most about ten times as long.
printf 'S=「」\n100000回(S=S&「ab」)\nSのバイト数を表示\n' > "$tmp/ap1.mrk"
printf 'S=「」\n1000000回(S=S&「ab」)\nSのバイト数を表示\n' > "$tmp/ap2.mrk"
read -r t1 _ < <(median "$tmp/ap1.out" "$MORUKA" --console "$tmp/ap1.mrk")
read -r t2 _ < <(median "$tmp/ap2.out" "$MORUKA" --console "$tmp/ap2.mrk")
echo "appending 100,000 pieces: ${t1}s; 1,000,000 pieces: ${t2}s; ratio $(ratio "$t2" "$t1")"
