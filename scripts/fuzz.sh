#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer (ASan and UBSan on) and runs
# each for FUZZ_SECONDS (default 60), seeded from tests/scripts.
# clang cannot compile CP932 literals, so the sources are first rewritten with
# their literals as CP932 octal escapes (scripts/cp932_literals.py).
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_EACH=${FUZZ_SECONDS:-60}
TARGETS=${FUZZ_TARGETS:-"prepare run expression csv regex"}
out=build-fuzz
mkdir -p $out/gen $out/corpus
python3 scripts/cp932_literals.py src $out/gen/src
python3 scripts/cp932_literals.py fuzz $out/gen/fuzz
python3 scripts/cp932_literals.py tests/unit $out/gen/tests/unit
flags="-std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -I$out/gen/src"
sources=$(ls $out/gen/src/core/*.cpp $out/gen/src/words/*.cpp $out/gen/src/packaging/*.cpp $out/gen/src/platform/encoding.cpp $out/gen/src/platform/paths.cpp)
libs=$(pkg-config --libs oniguruma 2>/dev/null || echo -lonig)
# Every object is rebuilt when any header changed: layouts must agree.
mkdir -p $out/obj
stamp=$out/obj/.headers
newest=$(find $out/gen -name '*.h' -newer "$stamp" 2>/dev/null | head -1 || true)
if [ ! -f "$stamp" ] || [ -n "$newest" ]; then rm -f $out/obj/*.o; touch "$stamp"; fi
compile_flags="${flags/-fsanitize=fuzzer,/-fsanitize=fuzzer-no-link,}"
objs=""
pending=""
for s in $sources $out/gen/fuzz/sandbox.cpp; do
  o=$out/obj/$(echo "$s" | tr / _).o
  if [ ! -f "$o" ] || [ "$s" -nt "$o" ]; then pending="$pending $s"; fi
  objs="$objs $o"
done
export out compile_flags
printf '%s\n' $pending | { grep . || true; } | xargs -r -P "$(nproc)" -I{} sh -c 'clang++ $compile_flags -c "{}" -o "$out/obj/$(echo "{}" | tr / _).o"'
failed=""
for t in $TARGETS; do
  clang++ $flags $out/gen/fuzz/fuzz_$t.cpp $objs $libs -o $out/fuzz_$t
  mkdir -p $out/corpus/$t
  cp tests/scripts/*.mrk $out/corpus/$t/ 2>/dev/null || true
  echo "== fuzz_$t for ${SECONDS_EACH}s"
  mkdir -p $out/artifacts
  if ! ASAN_OPTIONS=detect_leaks=0 $out/fuzz_$t -max_total_time=$SECONDS_EACH -timeout=10 -rss_limit_mb=4096 \
    -max_len=8192 -artifact_prefix=$out/artifacts/ $out/corpus/$t >$out/fuzz_$t.log 2>&1; then
    failed="$failed $t"
  fi
  grep -E "^#[0-9]+.*(DONE|pulse)|ERROR|SUMMARY|Test unit written" $out/fuzz_$t.log | tail -3
done
if [ -n "${failed:-}" ]; then echo "failed:$failed (see $out/fuzz_*.log, $out/artifacts)"; exit 1; fi
