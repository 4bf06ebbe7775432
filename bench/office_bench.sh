#!/usr/bin/env bash
# A workbook of 200,000 cells (10,000 rows of 20: numbers and texts),
# opened and read, and opened, changed in one cell and saved, by the
# spreadsheet words and by openpyxl: time and peak memory of each.
set -uo pipefail
cd "$(dirname "$0")"
MORUKA=$(realpath "${MORUKA:-../build/moruka}")
py=/usr/bin/python3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$tmp"
$py - <<'PY'
import openpyxl
wb = openpyxl.Workbook(); ws = wb.active
for r in range(1, 10001):
    ws.append([r * 20 + c if c % 2 else "text %d-%d" % (r, c) for c in range(20)])
wb.save("big.xlsx")
PY
measure() {  # measure COMMAND...: prints "seconds kilobytes"
  /usr/bin/time -f "%e %M" -o time.txt "$@" >/dev/null 2>err.txt || { echo "failed"; cat err.txt >&2; return; }
  cat time.txt
}
moruka() { printf '%s\n' "$1" >run.mrk && measure "$MORUKA" --console run.mrk; }
python() { printf '%s\n' "$1" >run.py && measure $py run.py; }
row() { printf '%-26s %8s s %8s KB   %8s s %8s KB\n' "$1" $2 $3 $4 $5; }

printf '%-26s %19s   %19s\n' "" "moruka" "openpyxl"
read -r mt mm < <(moruka 'エクセル起動
「big.xlsx」をエクセル開く
(19,9999)をAにエクセル得る')
read -r pt pm < <(python 'import openpyxl
ws = openpyxl.load_workbook("big.xlsx").active
ws["T10000"].value')
row "open, read one cell" $mt $mm $pt $pm
read -r mt mm < <(moruka 'エクセル起動
「big.xlsx」をエクセル開く
「changed」を(5,5000)にエクセル設定
「m.xlsx」へエクセル保存')
read -r pt pm < <(python 'import openpyxl
wb = openpyxl.load_workbook("big.xlsx")
wb.active["F5001"] = "changed"
wb.save("p.xlsx")')
row "open, change one, save" $mt $mm $pt $pm
$py -c '
import openpyxl
a, b = openpyxl.load_workbook("m.xlsx").active, openpyxl.load_workbook("p.xlsx").active
same = all(x.value == y.value for ra, rb in zip(a.iter_rows(), b.iter_rows()) for x, y in zip(ra, rb))
print("the two saved workbooks hold the same cells" if same else "the saved workbooks differ")'
