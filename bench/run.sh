#!/usr/bin/env bash
# Runs every benchmark job in Moruka (each form in programs/JOB*.mrk), Python 3
# (JOB.py: the work in a function; JOB_module.py: the same at module level),
# Lua 5.4 and Tcl 8.6, checks that all print the same result, and prints the
# work time of each: every program reads a clock when its work starts and
# prints "work_ms N" as its last line, so start-up is left out (it is reported
# separately, from empty programs). Each figure is the best of RUNS runs.
# Moruka's clock (システム時間) counts whole milliseconds.
# BENCH_CALLGRIND=1 counts instructions afterwards (instructions.sh).
set -uo pipefail
cd "$(dirname "$0")" || exit 1
. ./common.sh
RUNS=${RUNS:-3}
tmp=$(mktemp -d)
# h_regex reads a generated log of about 10 MB beside the programs.
trap 'rm -rf "$tmp" programs/h_log*.txt programs/scaled_*' EXIT
python3 h_log_gen.py programs/h_log.txt 10000000

# One run of a program: prints "work_ms peak_kilobytes" (or "failed"); the
# output without its work_ms line is left in $tmp/result.
measure() {
  command_for "$1"
  /usr/bin/time -f "%M" -o "$tmp/time" "${CMD[@]}" >"$tmp/out" 2>"$tmp/err" </dev/null
  local status=$? work
  tr -d '\r' <"$tmp/out" | grep -v '^work_ms ' >"$tmp/result"
  work=$(tr -d '\r' <"$tmp/out" | sed -n 's/^work_ms \([0-9.]*\)$/\1/p' | tail -1)
  if [ $status -ne 0 ] || [ -z "$work" ]; then echo failed; return; fi
  echo "$work $(tail -1 "$tmp/time")"
}

# The lesser of two times ("" is none yet; a failure wins).
least() { awk -v a="$1" -v b="$2" 'BEGIN { print (a == "failed" || b == "failed") ? "failed" : (b == "" || a + 0 < b + 0) ? a : b }'; }

# Best of RUNS runs: prints "work_ms peak_kilobytes" (least work, most memory)
# or "failed"; the result is kept in $2.
best() {
  local file=$1 keep=$2 w m bw="" bm=0
  for _ in $(seq "$RUNS"); do
    read -r w m < <(measure "$file")
    if [ "$w" = failed ]; then
      echo failed
      cp "$tmp/err" "$keep.err"
      return
    fi
    bw=$(least "$w" "$bw")
    [ "${m:-0}" -gt "$bm" ] && bm=$m
  done
  cp "$tmp/result" "$keep"
  echo "$bw $bm"
}

ms() { awk -v a="$1" 'BEGIN { if (a == "failed" || a == "") printf "failed"; else printf "%.1fms", a }'; }
# Compares a result with idiomatic Python's.
check() {
  if [ -f "$1.err" ]; then echo "FAILED: $(head -c 60 "$1.err" | tr '\n' ' ')"
  elif cmp -s "$1" "$tmp/$2.py.out"; then echo same
  else echo "DIFFERS: $(head -c 40 "$1" | tr '\n' ' ')"; fi
}

declare -A WORK  # work_ms of every program, by job and language or form
echo "Work time (start-up excluded), best of $RUNS; ratios are Moruka's slowest form ÷ each peer."
printf "%-10s %10s %-8s %10s %10s %10s %10s %7s %7s %7s %7s %6s %s\n" job moruka form python py-module lua5.4 tcl8.6 \
  "/py" "/py-mod" "/lua" "/tcl" "MB" check
for p in $PROGRAMS; do
  for l in py lua tcl; do
    read -r w _ < <(best "programs/$p.$l" "$tmp/$p.$l.out"); WORK[$p.$l]=$w
  done
  read -r w _ < <(best "programs/${p}_module.py" "$tmp/$p.py_module.out"); WORK[${p}_module]=$w
  # Every Moruka form, the slowest heading the job's line.
  slow="" slow_form="" slow_mb=0 lines=() checks=same
  for l in lua tcl py_module; do
    c=$(check "$tmp/$p.$l.out" "$p")
    [ "$c" = same ] || checks="$l $c"
  done
  for f in $(moruka_forms "$p"); do
    form=$(form_name "$f" "$p")
    read -r w m < <(best "$f" "$tmp/$p.$form.mrk.out")
    WORK[$p.$form]=$w
    c=$(check "$tmp/$p.$form.mrk.out" "$p")
    [ "$c" = same ] || checks="$form $c"
    lines+=("$(printf "  %-20s %10s %7s" "$(basename "$f")" "$(ms "$w")" "$(ratio "$w" "${WORK[$p.py]}")")")
    if more_than "$w" "$slow"; then
      slow=$w slow_form=$form slow_mb=${m:-0}
    fi
  done
  printf "%-10s %10s %-8s %10s %10s %10s %10s %7s %7s %7s %7s %6s %s\n" "$p" "$(ms "$slow")" "$slow_form" \
    "$(ms "${WORK[$p.py]}")" "$(ms "${WORK[${p}_module]}")" "$(ms "${WORK[$p.lua]}")" "$(ms "${WORK[$p.tcl]}")" \
    "$(ratio "$slow" "${WORK[$p.py]}")" "$(ratio "$slow" "${WORK[${p}_module]}")" "$(ratio "$slow" "${WORK[$p.lua]}")" \
    "$(ratio "$slow" "${WORK[$p.tcl]}")" "$((slow_mb / 1024))" "$checks"
  printf '%s\n' "${lines[@]}"
  for f in "$tmp/$p".*.err; do [ -f "$f" ] && sed 's/^/    /' "$f" | head -3; done
done

# Start-up: the wall time of an empty program, best of RUNS.
startup() {
  local file=$1 best_s="" start end
  command_for "$file"
  for _ in $(seq "$RUNS"); do
    start=$(date +%s.%N)
    /usr/bin/time -f "%M" -o "$tmp/time" "${CMD[@]}" >/dev/null 2>&1 </dev/null
    end=$(date +%s.%N)
    best_s=$(awk -v a="$start" -v b="$end" -v c="$best_s" 'BEGIN { s = (b - a) * 1000; print (c == "" || s < c) ? s : c }')
  done
  printf "%.1fms %sMB" "$best_s" "$(($(tail -1 "$tmp/time") / 1024))"
}
echo
echo "start-up (empty program, whole process): moruka --console $(startup programs/empty.mrk)," \
  "python3 $(startup programs/empty.py), lua5.4 $(startup programs/empty.lua), tclsh8.6 $(startup programs/empty.tcl)"

# Appending is linear: ten times the pieces should take at most about ten times as long.
printf 'S=「」\n100000回(S=S&「ab」)\nSのバイト数を表示\n' > "$tmp/ap1.mrk"
printf 'S=「」\n1000000回(S=S&「ab」)\nSのバイト数を表示\n' > "$tmp/ap2.mrk"
seconds() {
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1 </dev/null
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }'
}
# Least of RUNS wall times of one command.
scaled_time() {
  local times=()
  for _ in $(seq "$RUNS"); do times+=("$(seconds "$@")"); done
  printf '%s\n' "${times[@]}" | sort -n | head -1
}
t1=$(scaled_time "$MORUKA" --console "$tmp/ap1.mrk")
t2=$(scaled_time "$MORUKA" --console "$tmp/ap2.mrk")
echo "appending 100,000 pieces: ${t1}s; 1,000,000 pieces: ${t2}s; ratio $(ratio "$t2" "$t1") (whole process)"

# Scaling: every Moruka form at N, 2N and 10N, where 10N is its full size, or
# half of it for a form whose full size took over 2 s above (scale.py); the
# three sizes take turns so that a busy machine weighs on each alike, each the
# best of RUNS. Linear work gives ratios near 2 and 10; times under 5 ms are
# too coarse for a ratio. Recursive Fibonacci grows exponentially with its
# argument: its depth is measured below.
for div in 1 2 5 10 20; do python3 h_log_gen.py "programs/h_log_$div.txt" $((10000000 / div)); done
coarse_ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b + 0 >= 5 && a != "failed") printf "%.2f", a / b; else printf "-" }'; }
printf "\n%-22s %6s %10s %10s %10s %8s %8s\n" "form (work time)" "N" "N" "2N" "10N" "x2" "x10"
for p in $PROGRAMS; do
  [ "$p" = i_fib ] && continue
  for f in $(moruka_forms "$p"); do
    if more_than "${WORK[$p.$(form_name "$f" "$p")]}" 2000; then scales=(20 10 2); else scales=(10 5 1); fi
    declare -A T=()
    for div in "${scales[@]}"; do python3 scale.py "$p" "$div" "$f" "programs/scaled_${div}_$(basename "$f")"; done
    for _ in $(seq "$RUNS"); do
      for div in "${scales[@]}"; do
        read -r w _ < <(measure "programs/scaled_${div}_$(basename "$f")")
        T[$div]=$(least "$w" "${T[$div]:-}")
      done
    done
    rm -f programs/scaled_*
    n=${T[${scales[0]}]} n2=${T[${scales[1]}]} n10=${T[${scales[2]}]}
    printf "%-22s %6s %10s %10s %10s %8s %8s\n" "$(basename "$f")" "n/${scales[0]}" "$(ms "$n")" "$(ms "$n2")" "$(ms "$n10")" \
      "$(coarse_ratio "$n2" "$n")" "$(coarse_ratio "$n10" "$n")"
    unset T
  done
done

# Recursion depth: 80,000 calls in all, as chains 100 deep and 800 deep.
# The cost per call should not depend on the depth.
for d in 100 800; do
  printf '%s回(深さ(%s))\n終わる\n*深さ(?の)\n  Nをローカル変数\n  Nに1番目の引数得る\n  もし、N>1ならば(深さ(N-1))\n  戻る\n' \
    $((80000 / d)) "$d" >"$tmp/depth$d.mrk"
done
d1=$(scaled_time "$MORUKA" --console "$tmp/depth100.mrk")
d8=$(scaled_time "$MORUKA" --console "$tmp/depth800.mrk")
echo
echo "recursion, 80,000 calls: 100 deep ${d1}s, 800 deep ${d8}s; ratio $(ratio "$d8" "$d1")"

# A line with no break between its words reads in time linear in its length:
# "A" followed by ここから (or それを) 2,000 and 8,000 times.
for w in ここから それを; do
  for n in 2000 8000; do
    { printf 'A'; for _ in $(seq $n); do printf '%s' "$w"; done; printf '\n'; } >"$tmp/line$n.mrk"
  done
  l1=$(scaled_time "$MORUKA" --console "$tmp/line2000.mrk")
  l4=$(scaled_time "$MORUKA" --console "$tmp/line8000.mrk")
  echo "one line of $w × 2,000: ${l1}s; × 8,000: ${l4}s; ratio $(ratio "$l4" "$l1") (linear: about 4)"
done
# 100,000 calls of a library function (zlib's crc32) declared by DLLを利用.
start=$(date +%s.%N)
/usr/bin/time -f "%M" -o "$tmp/time" "$MORUKA" --console programs/dll_calls.mrk >"$tmp/dll.out" 2>/dev/null </dev/null
end=$(date +%s.%N)
echo "100,000 library calls (zlib's crc32 through DLLを利用): $(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }')s," \
  "$(($(tail -1 "$tmp/time") / 1024))MB peak, result $(cat "$tmp/dll.out")"

if [ "${BENCH_CALLGRIND:-0}" = 1 ]; then
  echo
  ./instructions.sh
fi
