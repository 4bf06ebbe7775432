#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer (ASan and UBSan on) from
# the project's own CMake sources and runs each for FUZZ_SECONDS (default 60),
# seeded from tests/scripts and fuzz/seeds. Scripts reach the interpreter as
# Shift_JIS, so the UTF-8 seeds and the run target's dictionary are converted.
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_EACH=${FUZZ_SECONDS:-60}
TARGETS=${FUZZ_TARGETS:-"prepare run expression csv regex container image net_text mime ftp_text lsp mml mci dde_frame office frames debug_command"}
out=build-fuzz
if [ ! -f $out/CMakeCache.txt ]; then
  CC=clang CXX=clang++ cmake -S . -B $out -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORUKA_FUZZ=ON >/dev/null
fi
cmake --build $out -j "$(nproc)" >/dev/null
mkdir -p $out/corpus $out/artifacts
failed=""
for t in $TARGETS; do
  mkdir -p $out/corpus/$t
  for f in tests/scripts/*/*.mrk fuzz/seeds/$t/*.mrk; do
    [ -f "$f" ] || continue
    iconv -f UTF-8 -t CP932 "$f" >"$out/corpus/$t/$(basename "$f")" 2>/dev/null || cp "$f" "$out/corpus/$t/"
  done
  dict=""
  if [ -f fuzz/seeds/$t.dict.txt ]; then
    iconv -f UTF-8 -t CP932 fuzz/seeds/$t.dict.txt | while IFS= read -r w; do
      printf '"%s"\n' "$(printf '%s' "$w" | od -An -tx1 | tr -d ' \n' | sed 's/../\\x&/g')"
    done >$out/$t.dict
    dict="-dict=$out/$t.dict"
  fi
  [ "$t" = container ] && cp tests/unit/pack_fixtures/*.fmx $out/corpus/$t/
  [ "$t" = image ] && ./fuzz/image_seeds.sh $out/corpus/$t
  echo "== fuzz_$t for ${SECONDS_EACH}s"
  if ! ASAN_OPTIONS=detect_leaks=0 $out/fuzz/fuzz_$t -max_total_time=$SECONDS_EACH -timeout=10 -rss_limit_mb=4096 \
    -max_len=8192 $dict -artifact_prefix=$out/artifacts/ $out/corpus/$t >$out/fuzz_$t.log 2>&1; then
    failed="$failed $t"
  fi
  grep -E "^#[0-9]+.*(DONE|pulse)|ERROR|SUMMARY|Test unit written" $out/fuzz_$t.log | tail -3
done
if [ -n "${failed:-}" ]; then echo "failed:$failed (see $out/fuzz_*.log, $out/artifacts)"; exit 1; fi
