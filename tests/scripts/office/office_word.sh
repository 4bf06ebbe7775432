#!/usr/bin/env bash
# The word-processor words on a python-docx document with split bold runs,
# a table, breaks, a text box, a deletion, ruby and bookmarks: ワード本文を得る
# gives the text as the word processor does; a bookmark set (twice) keeps
# its place and the first run's format; saved, python-docx reads the
# paragraphs back and every other part is unchanged. A new document, text
# appended, and damaged files.
set -u
. "$(dirname "$0")/../robust/fixture.bash"
py=/usr/bin/python3
$py -c 'import docx' 2>/dev/null || { echo "skipped: python-docx missing (scripts/install-deps.sh)"; exit 77; }
fail=0
run() {  # run SCRIPT-TEXT: its standard output in run.out, errors in run.err
  printf '%s\n' "$1" >run.mrk
  "$moruka" --console run.mrk >run.out 2>run.err
}
expect() {  # expect WHAT EXPECTED-FILE ACTUAL-FILE
  cmp -s "$2" "$3" || { echo "$1 differs:"; od -c "$2" | head -20; echo ---; od -c "$3" | head -20; fail=1; }
}

$py - <<'PY' || fail=1
import docx
from docx.enum.text import WD_BREAK
d = docx.Document()
p = d.add_paragraph()
p.add_run("太").bold = True
p.add_run("字").bold = True
p.add_run("と普通")
p2 = d.add_paragraph("前")
r = p2.add_run("改行")
r.add_break()
p2.add_run("後\tタブ")
r = p2.add_run("頁")
r.add_break(WD_BREAK.PAGE)
t = d.add_table(rows=2, cols=2)
t.cell(0, 0).text = "a"; t.cell(0, 1).text = "b"
t.cell(1, 0).text = "c"; t.cell(1, 1).paragraphs[0].text = "d1"; t.cell(1, 1).add_paragraph("d2")
d.add_paragraph("しおり: ")
d.add_paragraph("点: ")
d.save("src.docx")
PY
# What python-docx cannot make: a text box (both branches), a deletion,
# ruby, a field code, and bookmarks over runs and at a point.
$py - <<'PY' || fail=1
import zipfile
z = zipfile.ZipFile("src.docx"); parts = {n: z.read(n) for n in z.namelist()}
x = parts["word/document.xml"].decode()
for ns in ("xmlns:mc=", "xmlns:wps=", "xmlns:v="): assert ns in x  # the template declares them
box = ('<w:r><mc:AlternateContent><mc:Choice Requires="wps"><w:drawing><wps:txbx><w:txbxContent><w:p><w:r><w:t>箱</w:t></w:r></w:p></w:txbxContent></wps:txbx></w:drawing></mc:Choice>'
       '<mc:Fallback><w:pict><v:textbox><w:txbxContent><w:p><w:r><w:t>箱</w:t></w:r></w:p></w:txbxContent></v:textbox></w:pict></mc:Fallback></mc:AlternateContent></w:r>')
extra = ('<w:r><w:t>残</w:t></w:r><w:del w:id="90" w:author="a" w:date="2024-01-01T00:00:00Z"><w:r><w:delText>消</w:delText></w:r></w:del>'
         '<w:r><w:ruby><w:rubyPr/><w:rt><w:r><w:t>かん</w:t></w:r></w:rt><w:rubyBase><w:r><w:t>漢</w:t></w:r></w:rubyBase></w:ruby></w:r>'
         '<w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText xml:space="preserve"> PAGE </w:instrText></w:r><w:r><w:fldChar w:fldCharType="separate"/></w:r><w:r><w:t>1</w:t></w:r><w:r><w:fldChar w:fldCharType="end"/></w:r>')
x = x.replace("<w:t>と普通</w:t></w:r>", "<w:t>と普通</w:t></w:r>" + box + extra, 1)
mark = ('<w:bookmarkStart w:id="7" w:name="名前"/><w:r><w:rPr><w:b/></w:rPr><w:t>古い</w:t></w:r><w:r><w:t>文字</w:t></w:r><w:bookmarkEnd w:id="7"/>'
        '<w:r><w:t>。</w:t></w:r>')
x = x.replace('<w:t xml:space="preserve">しおり: </w:t></w:r>', '<w:t xml:space="preserve">しおり: </w:t></w:r>' + mark, 1)
x = x.replace('<w:t xml:space="preserve">点: </w:t></w:r>', '<w:t xml:space="preserve">点: </w:t></w:r><w:bookmarkStart w:id="8" w:name="point"/><w:bookmarkEnd w:id="8"/>', 1)
parts["word/document.xml"] = x.encode()
with zipfile.ZipFile("src.docx", "w", zipfile.ZIP_DEFLATED) as out:
    for n, d in parts.items(): out.writestr(n, d)
PY
run 'ワード起動
「src.docx」をワード開く
ワード本文を得る
「text1」へ保存
「新しい」を「名前」にワードブックマーク設定
「新しい」を「名前」にワードブックマーク設定
「★」を「point」にワードブックマーク設定
「末尾」をワード文字挿入
ワード本文を得る
「text2」へ保存
「out.docx」へワード保存'
[ -s run.err ] && { echo "word:"; cat run.err; fail=1; }
printf '太字と普通残漢1\r前改行\x0b後\tタブ頁\x0c\ra\r\x07b\r\x07\r\x07c\r\x07d1\rd2\r\x07\r\x07しおり: 古い文字。\r点: \r' | iconv -f utf-8 -t cp932 >want
expect "text of the document" want text1
printf '太字と普通残漢1\r前改行\x0b後\tタブ頁\x0c\ra\r\x07b\r\x07\r\x07c\r\x07d1\rd2\r\x07\r\x07しおり: 新しい。\r点: ★末尾\r' | iconv -f utf-8 -t cp932 >want
expect "text after the edits" want text2
$py - <<'PY' || fail=1
import docx, zipfile, sys, re
ok = True
d = docx.Document("out.docx")
texts = [p.text for p in d.paragraphs]
if texts[-2:] != ["しおり: 新しい。", "点: ★末尾"] or texts[0] != "太字と普通残1":
    print("paragraphs", texts); ok = False
x = zipfile.ZipFile("out.docx").read("word/document.xml").decode()
m = re.search(r'<w:bookmarkStart w:id="7" w:name="名前"/>(.*?)<w:bookmarkEnd w:id="7"/>', x)
if not m or "新しい" not in m.group(1) or "<w:b/>" not in m.group(1) or "古い" in m.group(1) or "文字" in m.group(1):
    print("bookmark", m and m.group(1)); ok = False
if not re.search(r'<w:bookmarkStart w:id="8" w:name="point"/><w:r><w:t xml:space="preserve">★</w:t></w:r><w:bookmarkEnd w:id="8"/>', x):
    print("point bookmark"); ok = False
a, b = zipfile.ZipFile("src.docx"), zipfile.ZipFile("out.docx")
for n in a.namelist():
    if n != "word/document.xml" and a.read(n) != b.read(n): print("part changed:", n); ok = False
sys.exit(0 if ok else 1)
PY

# A bookmark over two paragraphs: they become one, around the new text.
$py - <<'PY' || fail=1
import docx, zipfile
d = docx.Document(); d.add_paragraph("前"); d.add_paragraph("X2"); d.add_paragraph("次")
d.paragraphs[0].add_run("X1"); d.save("across.docx")
z = zipfile.ZipFile("across.docx"); parts = {n: z.read(n) for n in z.namelist()}
x = parts["word/document.xml"].decode()
x = x.replace("<w:r><w:t>X1</w:t>", '<w:bookmarkStart w:id="3" w:name="across"/><w:r><w:t>X1</w:t>', 1)
x = x.replace("<w:t>X2</w:t></w:r>", '<w:t>X2</w:t></w:r><w:bookmarkEnd w:id="3"/><w:r><w:t>後</w:t></w:r>', 1)
parts["word/document.xml"] = x.encode()
with zipfile.ZipFile("across.docx", "w") as out:
    for n, v in parts.items(): out.writestr(n, v)
PY
run 'ワード起動
「across.docx」をワード開く
「Z」を「across」にワードブックマーク設定
「Y」を「across」にワードブックマーク設定
ワード本文を得る
「t3」へ保存
「across_out.docx」へワード保存'
printf '前Y後\r次\r' | iconv -f utf-8 -t cp932 >want
expect "bookmark over two paragraphs" want t3
$py -c 'import docx; print([p.text for p in docx.Document("across_out.docx").paragraphs])' >got 2>&1
echo "['前Y後', '次']" >want
diff -u want got || fail=1

# A new document: one empty paragraph; text appended, line breaks starting paragraphs.
run 'ワード起動
「あ」をワード文字挿入
ワード本文を得る
「t1」へ保存
「い\nう」をワード文字挿入
ワード本文を得る
「t2」へ保存
「new.docx」へワード保存
「x」を「ない」にワードブックマーク設定'
printf 'あ\r' | iconv -f utf-8 -t cp932 >want
expect "new document" want t1
printf 'あい\rう\r' | iconv -f utf-8 -t cp932 >want
expect "appended lines" want t2
grep -q 'Wordのエラー。ブックマーク"ない"がありません。' run.err || { echo "missing bookmark:"; cat run.err; fail=1; }
$py -c 'import docx; print([p.text for p in docx.Document("new.docx").paragraphs])' >got 2>&1
echo "['あい', 'う']" >want
diff -u want got || fail=1

# Damaged and hostile documents, and the words before ワード起動.
echo "not a zip" >bad.docx
$py - <<'PY' || fail=1
import zipfile
z = zipfile.ZipFile("src.docx"); parts = {n: z.read(n) for n in z.namelist()}
parts["word/document.xml"] = b'<?xml version="1.0"?><!DOCTYPE d [<!ENTITY e SYSTEM "file:///etc/passwd">]><w:document xmlns:w="x"><w:body><w:p><w:r><w:t>&e;</w:t></w:r></w:p></w:body></w:document>'
with zipfile.ZipFile("doctype.docx", "w") as out:
    for n, d in parts.items(): out.writestr(n, d)
parts["word/document.xml"] = b'<w:document xmlns:w="x"><w:body><w:p><w:r><w:t>a</w:r></w:p></w:body></w:document>'
with zipfile.ZipFile("corrupt.docx", "w") as out:
    for n, d in parts.items(): out.writestr(n, d)
PY
for f in bad doctype corrupt; do
  run "ワード起動
「$f.docx」をワード開く"
  grep -q "Wordのエラー。\"$f.docx\"は、壊れています。" run.err || { echo "$f.docx:"; cat run.err; fail=1; }
done
run 'ワード起動
ワード終了
ワード本文を得る'
grep -q 'Wordのエラー。ワードが起動していません。' run.err || { echo "not started:"; cat run.err; fail=1; }
exit $fail
