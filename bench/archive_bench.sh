#!/usr/bin/env bash
# 圧縮 and 解凍 of about 100 MB (half random bytes, half text, in 40 files)
# as zip and tar.gz, beside bsdtar doing the same: time and peak memory of
# each, and our time divided by bsdtar's. Also the peak memory of 解凍 of a
# 1 MB archive, which a 100 MB one should not exceed by more than 20 MB.
set -uo pipefail
cd "$(dirname "$0")"
MORUKA=$(realpath "${MORUKA:-../build/moruka}")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$tmp"
mkdir -p tree/data small
for i in $(seq 20); do head -c 2500000 /dev/urandom >tree/data/r$i.bin; done
for i in $(seq 20); do yes "line $i of the text files, to be compressed well" | head -c 2500000 >tree/data/t$i.txt; done
head -c 1000000 /dev/urandom >small/one.bin

measure() {  # measure COMMAND...: prints "seconds kilobytes"
  /usr/bin/time -f "%e %M" -o time.txt "$@" >/dev/null 2>err.txt || { echo "failed"; cat err.txt >&2; return; }
  cat time.txt
}
moruka() { printf '%s\n' "$1" >run.mrk && measure "$MORUKA" --console run.mrk; }
row() { printf '%-22s %8s s %8s KB   %8s s %8s KB   x%s\n' "$1" $2 $3 $4 $5 "$(echo "scale=2; $2 / $4" | bc)"; }

printf '%-22s %19s   %19s\n' "" "moruka" "bsdtar"
for ext in zip tar.gz; do
  flag=$([ $ext = zip ] && echo "--format zip" || echo "-z")
  read -r mt mm < <(moruka "「tree/data」を「m.$ext」へ圧縮")
  read -r bt bm < <(measure bsdtar $flag -cf b.$ext -C tree data)
  row "圧縮 $ext" $mt $mm $bt $bm
  rm -rf mo bo && mkdir mo bo
  read -r mt mm < <(moruka "「b.$ext」を「mo」へ解凍")
  read -r bt bm < <(measure bsdtar -xf b.$ext -C bo)
  row "解凍 $ext" $mt $mm $bt $bm
  diff -r mo bo >/dev/null || echo "解凍 $ext: the trees differ"
done
bsdtar --format zip -cf s.zip small
rm -rf so && mkdir so
read -r st sm < <(moruka "「s.zip」を「so」へ解凍")
echo "peak memory of 解凍 of 1 MB: $sm KB"
