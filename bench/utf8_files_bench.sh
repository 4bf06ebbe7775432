#!/usr/bin/env bash
# 読む and 書く of a 10 MB text file as Shift_JIS (bytes as they are) and as
# UTF-8 (--files=utf8: converted at the file's edge, emoji and 〜 carried):
# processor time of the whole run, best of five, and the UTF-8 run's time
# divided by the Shift_JIS run's.
set -uo pipefail
cd "$(dirname "$0")"
MORUKA=$(realpath "${MORUKA:-../build/moruka}")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$tmp"
python3 - <<'PY'
import random
random.seed(1)
pieces = "あいうえお漢字表示日本語テキスト〜ー、。abc 0123,\n"
text = "".join(random.choice(pieces) for _ in range(4_500_000))
open("sjis.txt", "w", encoding="cp932", newline="").write(text.replace("〜", "～"))
open("utf8.txt", "w", encoding="utf-8", newline="").write(text + "😀")
PY
best() {  # best FILE OPTION...: the smallest user+system time of five runs
  local b=999
  for _ in 1 2 3 4 5; do
    /usr/bin/time -f "%U %S" -o t.txt "$MORUKA" --console "${@:2}" "$1" >/dev/null 2>&1
    b=$(awk -v b="$b" '{ s = $1 + $2; print (s < b ? s : b) }' t.txt)
  done
  echo "$b"
}
printf 'Aに「sjis.txt」を読む\nAを「sjis.out」へ書く\n' >sjis.mrk
printf 'Aに「utf8.txt」を読む\nAを「utf8.out」へ書く\n' >utf8.mrk
s=$(best sjis.mrk)
u=$(best utf8.mrk --files=utf8)
cmp -s utf8.txt utf8.out || echo "utf8.out differs from utf8.txt"
printf 'read and write %s MB: Shift_JIS %s s, UTF-8 %s s, x%s\n' "$(($(stat -c %s utf8.txt) / 1000000))" "$s" "$u" \
  "$(echo "scale=1; $u / ($s + 0.001)" | bc)"
