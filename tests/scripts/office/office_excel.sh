#!/usr/bin/env bash
# The spreadsheet words on real workbooks: what エクセル設定 writes reads
# back through openpyxl; エクセル得る reads openpyxl's and xlsxwriter's
# files (booleans, dates, rich text without its phonetic runs, characters
# outside CP932); a styled workbook with a chart, merged cells and two
# sheets keeps every part it did not change byte for byte; CSV both ways;
# cell positions out of range and damaged or hostile files give the
# messages, with memory flat.
set -u
. "$(dirname "$0")/../robust/fixture.bash"
py=/usr/bin/python3
$py -c 'import openpyxl, xlsxwriter' 2>/dev/null || { echo "skipped: openpyxl or xlsxwriter missing (scripts/install-deps.sh)"; exit 77; }
fail=0
run() {  # run SCRIPT-TEXT: its standard output in run.out, errors in run.err
  printf '%s\n' "$1" >run.mrk
  "$moruka" --console run.mrk >run.out 2>run.err
}
expect() {  # expect WHAT EXPECTED-FILE ACTUAL-FILE
  diff -u "$2" "$3" >/dev/null || { echo "$1 differs:"; diff -u "$2" "$3" | head -20; fail=1; }
}

# エクセル設定, read back by openpyxl.
run 'エクセル起動
「123」を(0,0)にエクセル設定
「001」を(1,0)にエクセル設定
「1.0」を(2,0)にエクセル設定
「=SUM(A1:A2)」を(3,0)にエクセル設定
「a\nb」を(4,0)にエクセル設定
「 a 」を(5,0)にエクセル設定
「_x0041_」を(6,0)にエクセル設定
「-2.5」を(7,0)にエクセル設定
「x」を(16383,1048575)にエクセル設定
A=「{\x01}」
Aを(0,1)にエクセル設定
「set.xlsx」へエクセル保存
(4,0)をBにエクセル得る。(B=「a\nb」)を言う
(0,1)をBにエクセル得る。(B=A)を言う
エクセル終了
エクセル起動
「set.xlsx」をエクセル開く
(4,0)をBにエクセル得る。(B=「a\nb」)を言う
(5,0)をBにエクセル得る。「[」&B&「]」を言う
(6,0)をBにエクセル得る。Bを言う
(0,1)をBにエクセル得る。(B=A)を言う'
printf '1\n1\n1\n[ a ]\n_x0041_\n1\n' >want
expect "values read back" want run.out
[ -s run.err ] && { echo "set:"; cat run.err; fail=1; }
$py - <<'PY' >got || fail=1
import openpyxl
ws = openpyxl.load_workbook("set.xlsx").active
for ref in ["A1", "B1", "C1", "D1", "F1", "H1", "XFD1048576"]:
    print(ref, repr(ws[ref].value))
PY
cat >want <<'W'
A1 123
B1 '001'
C1 '1.0'
D1 '=SUM(A1:A2)'
F1 ' a '
H1 -2.5
XFD1048576 'x'
W
expect "openpyxl reads what エクセル設定 wrote" want got

# Cell positions out of range or not numbers.
for pos in '(-1,0)' '(16384,0)' '(0,1048576)' '(1.5,0)' '「a,b」'; do
  run "エクセル起動
「1」を${pos}にエクセル設定"
  grep -q 'Excelのエラー。セルの位置".*"が不正です。' run.err || { echo "cell $pos:"; cat run.err; fail=1; }
done
run 'エクセル起動
(-1,0)をAにエクセル得る'
grep -q 'Excelのエラー。セルの位置"-1,0"が不正です。' run.err || { echo "get -1,0:"; cat run.err; fail=1; }
run '「1」を(0,0)にエクセル設定'
grep -q 'Excelのエラー。エクセルが起動していません。' run.err || { echo "not started:"; cat run.err; fail=1; }

# エクセル得る of openpyxl's and xlsxwriter's files.
$py - <<'PY' || fail=1
import datetime, openpyxl, xlsxwriter, zipfile, shutil
wb = openpyxl.Workbook(); ws = wb.active
ws["A1"] = True; ws["B1"] = False
ws["A2"] = datetime.date(2024, 1, 31); ws["A2"].number_format = "yyyy/mm/dd"
ws["B2"] = datetime.datetime(2024, 1, 31, 9, 5, 0)
ws["C2"] = datetime.time(9, 5, 0)
ws["A3"] = 0.1 + 0.2; ws["B3"] = 1 / 3; ws["C3"] = 12345678901234567890
ws["A4"] = "𠮷野家"; ws["B4"] = "=1+1"
ws2 = wb.create_sheet("second"); ws2["A1"] = "other"
wb.active = 0
wb.save("op.xlsx")
book = xlsxwriter.Workbook("xw.xlsx"); s = book.add_worksheet()
bold = book.add_format({"bold": True})
s.write_rich_string("A1", "ab", bold, "cd", "ef")
s.write_boolean("A2", True)
s.write_datetime("A3", datetime.datetime(2024, 1, 31, 9, 5, 0), book.add_format({"num_format": "yyyy/mm/dd hh:mm:ss"}))
s.write_number("A4", 45322, book.add_format({"num_format": "yyyy/mm/dd"}))
s.write_formula("A5", "=2*3", None, 6)
s.write_string("A6", "漢字")
book.close()
# Furigana (phonetic runs) on the shared string of A6, as Excel writes them.
z = zipfile.ZipFile("xw.xlsx"); parts = {n: z.read(n) for n in z.namelist()}
parts["xl/sharedStrings.xml"] = parts["xl/sharedStrings.xml"].replace(
    "<t>漢字</t>".encode(), "<t>漢字</t><rPh sb=\"0\" eb=\"2\"><t>カンジ</t></rPh><phoneticPr fontId=\"1\"/>".encode())
with zipfile.ZipFile("xw.xlsx", "w", zipfile.ZIP_DEFLATED) as out:
    for n, d in parts.items(): out.writestr(n, d)
PY
run 'エクセル起動
「op.xlsx」をエクセル開く
(0,0)をAにエクセル得る。Aを言う
(1,0)をAにエクセル得る。Aを言う
(0,1)をAにエクセル得る。Aを言う
(1,1)をAにエクセル得る。Aを言う
(2,1)をAにエクセル得る。Aを言う
(0,2)をAにエクセル得る。Aを言う
(1,2)をAにエクセル得る。Aを言う
(2,2)をAにエクセル得る。Aを言う
(0,3)をAにエクセル得る。Aを言う
(1,3)をAにエクセル得る。Aを言う
(5,5)をAにエクセル得る。「[」&A&「]」を言う
「xw.xlsx」をエクセル開く
(0,0)をAにエクセル得る。Aを言う
(0,1)をAにエクセル得る。Aを言う
(0,2)をAにエクセル得る。Aを言う
(0,3)をAにエクセル得る。Aを言う
(0,4)をAにエクセル得る。Aを言う
(0,5)をAにエクセル得る。Aを言う'
cat >want <<'W'
True
False
2024/01/31
2024/01/31 09:05:00
09:05:00
0.3
0.333333333333333
1.23456789012346e+19
?野家
=1+1
[]
abcdef
True
2024/01/31 09:05:00
2024/01/31
6
漢字
W
expect "エクセル得る" want run.out
[ -s run.err ] && { echo "get:"; cat run.err; fail=1; }

# A workbook with styles, merged cells, a chart, two sheets and formulas:
# one cell set and saved, every other part as it was, the cell's style kept.
$py - <<'PY' || fail=1
import openpyxl
from openpyxl.chart import BarChart, Reference
from openpyxl.styles import Font, PatternFill
wb = openpyxl.Workbook(); ws = wb.active; ws.title = "data"
for r in range(1, 6): ws.cell(r, 1, r); ws.cell(r, 2, "=A%d*2" % r)
ws["C1"] = "styled"; ws["C1"].font = Font(bold=True, color="FF0000"); ws["C1"].fill = PatternFill("solid", fgColor="FFFF00")
ws.merge_cells("D1:E2")
chart = BarChart(); chart.add_data(Reference(ws, min_col=1, min_row=1, max_row=5)); ws.add_chart(chart, "G2")
wb.create_sheet("other")["A1"] = "keep"
wb.save("styled.xlsx")
PY
run 'エクセル起動
「styled.xlsx」をエクセル開く
「changed」を(2,0)にエクセル設定
「styled_out.xlsx」へエクセル保存'
[ -s run.err ] && { echo "styled:"; cat run.err; fail=1; }
$py - <<'PY' || fail=1
import zipfile, sys, openpyxl
a, b = zipfile.ZipFile("styled.xlsx"), zipfile.ZipFile("styled_out.xlsx")
changed = {"xl/worksheets/sheet1.xml", "xl/workbook.xml"}
ok = True
for n in a.namelist():
    if n in changed: continue
    if n not in b.namelist(): print("part lost:", n); ok = False
    elif a.read(n) != b.read(n): print("part changed:", n); ok = False
if "fullCalcOnLoad=\"1\"" not in b.read("xl/workbook.xml").decode(): print("no fullCalcOnLoad"); ok = False
wb = openpyxl.load_workbook("styled_out.xlsx"); ws = wb["data"]
if ws["C1"].value != "changed" or not ws["C1"].font.b or ws["C1"].fill.fgColor.rgb != "00FFFF00": print("C1", ws["C1"].value, ws["C1"].font.b); ok = False
if ws["B3"].value != "=A3*2" or ws["A5"].value != 5: print("other cells", ws["B3"].value, ws["A5"].value); ok = False
if "D1:E2" not in [str(r) for r in ws.merged_cells.ranges]: print("merge lost"); ok = False
if len(ws._charts) != 0 and False: pass
if wb["other"]["A1"].value != "keep": print("second sheet"); ok = False
sys.exit(0 if ok else 1)
PY

# The main part's content type follows the extension saved to.
run 'エクセル起動
「m.xlsm」へエクセル保存
「m.xlsm」をエクセル開く
「m2.xlsx」へエクセル保存
ワード起動
「m.docm」へワード保存'
for f in m.xlsm:macroEnabled m2.xlsx:spreadsheetml.sheet.main m.docm:ms-word.document.macroEnabled; do
  $py -c 'import sys, zipfile; sys.exit(sys.argv[2] not in zipfile.ZipFile(sys.argv[1]).read("[Content_Types].xml").decode())' \
    "${f%%:*}" "${f#*:}" || { echo "${f%%:*}: content type"; fail=1; }
done

# CSV: CP932 and UTF-8 after a BOM read; written from A1 to the last cell,
# quoted where needed, CR LF.
printf '1,"a,b"\r\n,"q""x"\r\n' | iconv -f utf-8 -t cp932 >in.csv
printf '\xef\xbb\xbf表,2\n' >bom.csv
run 'エクセル起動
「in.csv」をエクセル開く
(1,0)をAにエクセル得る。Aを言う
(1,1)をAにエクセル得る。Aを言う
「x\ny」を(2,2)にエクセル設定
「out.csv」へエクセルCSV形式保存
「bom.csv」をエクセル開く
(0,0)をAにエクセル得る。Aを言う
「bom.xlsx」へエクセル保存'
printf 'a,b\nq"x\n表\n' >want
expect "CSV read" want run.out
printf '1,"a,b",\r\n,"q""x",\r\n,,"x\r\ny"\r\n' >want
expect "CSV written" want out.csv

# Saving outside the program's folder asks first; refused, nothing is written.
name=refused_$$
printf '%s\n' "エクセル起動
「../$name.xlsx」へエクセル保存
「../$name.csv」へエクセルCSV形式保存
ワード起動
「../$name.docx」へワード保存" >run.mrk
printf 'いいえ\nいいえ\nいいえ\n' | "$moruka" --console run.mrk >run.out 2>run.err
for ext in xlsx csv docx; do
  grep -q "\"../$name.$ext\"へ保存します。" run.out run.err || { echo "no question for .$ext"; cat run.out run.err; fail=1; }
  [ -e "../$name.$ext" ] && { echo "refused .$ext written"; rm -f "../$name.$ext"; fail=1; }
done

# Formats we do not read, damaged and hostile files: the messages, no crash,
# memory flat (a part declaring 2 GB is refused before it is read).
echo "not a zip" >bad.xlsx
$py - <<'PY' || fail=1
import zipfile, openpyxl
wb = openpyxl.Workbook(); wb.active["A1"] = 1; wb.save("ok.xlsx")
src = zipfile.ZipFile("ok.xlsx"); parts = {n: src.read(n) for n in src.namelist()}
def save(name, change):
    p = dict(parts); change(p)
    with zipfile.ZipFile(name, "w", zipfile.ZIP_DEFLATED) as z:
        for n, d in p.items(): z.writestr(n, d)
save("corrupt.xlsx", lambda p: p.__setitem__("xl/worksheets/sheet1.xml", b"<worksheet><sheetData><row><c r=\"A1\"><v>1</v></row>"))
save("doctype.xlsx", lambda p: p.__setitem__("xl/worksheets/sheet1.xml",
    b'<?xml version="1.0"?><!DOCTYPE x [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;&a;&a;">]><worksheet><sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>&b;</t></is></c></row></sheetData></worksheet>'))
# A 2 GB part of zeros: deflated, a few MB.
with zipfile.ZipFile("huge.xlsx", "w", zipfile.ZIP_DEFLATED) as z:
    for n, d in parts.items(): z.writestr(n, d)
    with z.open("xl/media/zeros.bin", "w", force_zip64=True) as f:
        block = bytes(1 << 24)
        for _ in range(128): f.write(block)
PY
for f in bad corrupt doctype huge; do
  run "エクセル起動
「$f.xlsx」をエクセル開く"
  grep -q "Excelのエラー。\"$f.xlsx\"は、壊れています。" run.err || { echo "$f.xlsx:"; cat run.err; fail=1; }
done
run 'エクセル起動
「x.xls」をエクセル開く'
grep -q 'Excelのエラー。' run.err || { echo "x.xls:"; cat run.err; fail=1; }
run 'エクセル起動
「x.pdf」へエクセル保存'
grep -q 'Excelのエラー。"x.pdf"は、扱えない形式です。' run.err || { echo "x.pdf:"; cat run.err; fail=1; }
printf 'エクセル起動\n「huge.xlsx」をエクセル開く\n' >run.mrk
peak=$($py -c '
import resource, subprocess, sys
subprocess.run([sys.argv[1], "--console", "run.mrk"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss // 1024)' "$moruka")
[ "$peak" -lt 100 ] || { echo "huge.xlsx: peak memory ${peak} MB"; fail=1; }
exit $fail
