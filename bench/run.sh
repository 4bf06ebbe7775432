#!/usr/bin/env bash
# Runs every benchmark program in Moruka, Python 3, Lua 5.4 and Tcl 8.6,
# RUNS times each (median), checks that all print the same result, and
# prints one table: time and peak memory per program and language, and our
# time divided by each peer's.
set -uo pipefail
cd "$(dirname "$0")"
MORUKA=${MORUKA:-../build/moruka}
RUNS=${RUNS:-3}
PROGRAMS=${PROGRAMS:-"a_loop b_append c_calls d_csv e_replace f_sort g_dict h_regex i_fib j_array"}
tmp=$(mktemp -d)
# h_regex reads a generated log of about 10 MB beside the programs.
trap 'rm -rf "$tmp" programs/h_log.txt' EXIT
python3 h_log_gen.py programs/h_log.txt 10000000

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

# Scaling: each program at a tenth of its size, then twice and ten times that
# (the counts in its text scaled; h_regex's log 1, 2 and 10 MB). Linear work
# gives ratios near 2 and 10 (the start-up time included).
seconds() {
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1 </dev/null
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }'
}
# Median of RUNS timings of one scaled copy.
scaled_time() {
  local times=()
  for r in $(seq "$RUNS"); do times+=("$(seconds "$@")"); done
  printf '%s\n' "${times[@]}" | sort -n | sed -n "$(( (RUNS + 1) / 2 ))p"
}
# The literal counts each program is sized by.
declare -A SIZE=([a_loop]=1000000 [b_append]=100000 [c_calls]=200000 [d_csv]=100000 [e_replace]=100000
                 [f_sort]=100000 [g_dict]=100000 [i_fib]=25 [j_array]=1000000)
printf "\n%-10s %10s %10s %10s %8s %8s\n" program "n/10" "n/5" "n" "x2" "x10"
for p in $PROGRAMS; do
  ts=()
  for k in 1 2 10; do
    if [ "$p" = h_regex ]; then
      python3 h_log_gen.py programs/h_log.txt $((1000000 * k))
      ts+=("$(scaled_time "$MORUKA" --console "programs/$p.mrk")")
    elif [ "$p" = i_fib ]; then
      continue  # recursion grows exponentially with n; its depth is measured below
    else
      n=${SIZE[$p]}
      small=$((n / 10))
      # j_array's writes are a tenth of its reads.
      sed -e "s/$n回/$((small * k))回/g" -e "s/$((n / 10))回(A#/$((small * k / 10))回(A#/g" \
          "programs/$p.mrk" >"programs/scaled_$p.mrk"
      ts+=("$(scaled_time "$MORUKA" --console "programs/scaled_$p.mrk")")
      rm -f "programs/scaled_$p.mrk"
    fi
  done
  [ ${#ts[@]} -eq 3 ] || continue
  printf "%-10s %9ss %9ss %9ss %8s %8s\n" "$p" "${ts[0]}" "${ts[1]}" "${ts[2]}" "$(ratio "${ts[1]}" "${ts[0]}")" "$(ratio "${ts[2]}" "${ts[0]}")"
done

# Recursion depth: 80,000 calls in all, as chains 100 deep and 800 deep.
# The cost per call should not depend on the depth.
for d in 100 800; do
  printf '%s回(深さ(%s))\n終わる\n*深さ(?の)\n  Nをローカル変数\n  Nに1番目の引数得る\n  もし、N>1ならば(深さ(N-1))\n  戻る\n' \
    $((80000 / d)) "$d" >"$tmp/depth$d.mrk"
done
d1=$(scaled_time "$MORUKA" --console "$tmp/depth100.mrk")
d8=$(scaled_time "$MORUKA" --console "$tmp/depth800.mrk")
echo "recursion, 80,000 calls: 100 deep ${d1}s, 800 deep ${d8}s; ratio $(ratio "$d8" "$d1")"

# A line with no break between its words reads in time linear in its length:
# "A" followed by ここから (or それを) 2,000 and 8,000 times.
for w in ここから それを; do
  for n in 2000 8000; do
    { printf 'A'; for i in $(seq $n); do printf '%s' "$w"; done; printf '\n'; } >"$tmp/line$n.mrk"
  done
  l1=$(scaled_time "$MORUKA" --console "$tmp/line2000.mrk")
  l4=$(scaled_time "$MORUKA" --console "$tmp/line8000.mrk")
  echo "one line of $w × 2,000: ${l1}s; × 8,000: ${l4}s; ratio $(ratio "$l4" "$l1") (linear: about 4)"
done
# 100,000 calls of a library function (zlib's crc32) declared by DLLを利用.
read -r dt dm < <(median "$tmp/dll.out" "$MORUKA" --console programs/dll_calls.mrk)
echo "100,000 library calls (zlib's crc32 through DLLを利用): ${dt}s, $((${dm/-/0} / 1024))MB peak, result $(cat "$tmp/dll.out")"
