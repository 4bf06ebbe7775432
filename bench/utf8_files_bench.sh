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
best() {  # best FILE OPTION...: the smallest user+system time of five runs (from wait4, in microseconds)
  python3 - "$MORUKA" "$@" <<'PY'
import os, subprocess, sys
moruka, script, options = sys.argv[1], sys.argv[2], sys.argv[3:]
best = None
for _ in range(5):
    p = subprocess.Popen([moruka, "--console"] + options + [script], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, _, usage = os.wait4(p.pid, 0)
    t = usage.ru_utime + usage.ru_stime
    best = t if best is None else min(best, t)
print("%.3f" % best)
PY
}
instructions() {  # instructions FILE OPTION...: instructions run (callgrind), "-" without valgrind
  command -v valgrind >/dev/null || { echo "-"; return; }
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$MORUKA" --console "${@:2}" "$1" 2>&1 >/dev/null |
    awk '/refs:/ { gsub(",", "", $NF); print $NF }'
}
printf 'Aに「sjis.txt」を読む\nAを「sjis.out」へ書く\n' >sjis.mrk
printf 'Aに「utf8.txt」を読む\nAを「utf8.out」へ書く\n' >utf8.mrk
s=$(best sjis.mrk)
u=$(best utf8.mrk --files=utf8)
cmp -s utf8.txt utf8.out || echo "utf8.out differs from utf8.txt"
printf 'read and write %s MB: Shift_JIS %s s, UTF-8 %s s, x%s\n' "$(($(stat -c %s utf8.txt) / 1000000))" "$s" "$u" \
  "$(echo "scale=1; $u / ($s + 0.001)" | bc)"
si=$(instructions sjis.mrk)
ui=$(instructions utf8.mrk --files=utf8)
[ "$si" = - ] || printf 'instructions (callgrind): Shift_JIS %s, UTF-8 %s, x%s\n' "$si" "$ui" "$(echo "scale=1; $ui / $si" | bc)"
