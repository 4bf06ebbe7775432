#!/usr/bin/env bash
# LibreOffice for what the Office words do not do themselves: an .xls and
# an .odt open by conversion and save back; エクセル印刷 and ワード印刷 into
# the PDF MORUKA_PRINT_PDF names (pdftotext shows the text); a Basic macro
# of the user's own LibreOffice library, run by エクセルマクロ実行 and
# ワードマクロ実行, changes what エクセル得る and ワード本文を得る read. With a
# PATH without soffice: the messages.
set -u
. "$(dirname "$0")/../robust/fixture.bash"
fail=0
run() {  # run SCRIPT-TEXT: its standard output in run.out, errors in run.err
  printf '%s\n' "$1" >run.mrk
  "$moruka" --console run.mrk >run.out 2>run.err
}
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
mkdir -p "$HOME/bin"

# Without soffice on PATH.
for cmd in 'エクセル起動
「m」をエクセルマクロ実行' 'エクセル起動
エクセル印刷' 'ワード起動
「m」をワードマクロ実行' 'ワード起動
ワード印刷' 'エクセル起動
「a.xls」へエクセル保存'; do
  PATH=$HOME/bin run "$cmd"
  cat run.err >>missing.err
done
cat >want <<'W'
Excelのエラー。マクロ"m"を実行できません。LibreOffice (soffice) が見つかりません。
Excelのエラー。印刷できません。LibreOffice (soffice) が見つかりません。
Wordのエラー。マクロ"m"を実行できません。LibreOffice (soffice) が見つかりません。
Wordのエラー。印刷できません。LibreOffice (soffice) が見つかりません。
Excelのエラー。"a.xls"は、扱えない形式です。LibreOffice (soffice) が見つかりません。
W
grep -v '命令の実行中' missing.err | sed 's/^\[エラー\] run.mrk([0-9]*行目): //' >got
diff -u want got || fail=1

command -v soffice >/dev/null || { echo "skipped the rest: soffice is not installed (libreoffice-calc-nogui)"; exit $fail; }
command -v pdftotext >/dev/null || { echo "skipped the rest: pdftotext is not installed (poppler-utils)"; exit $fail; }
/usr/bin/python3 -c 'import uno' 2>/dev/null || { echo "skipped the rest: python3-uno is not installed"; exit $fail; }

# Conversion both ways.
run 'エクセル起動
「表」を(1,1)にエクセル設定
「a.xls」へエクセル保存
エクセル終了
エクセル起動
「a.xls」をエクセル開く
(1,1)をAにエクセル得る。Aを言う
ワード起動
「文書」をワード文字挿入
「a.odt」へワード保存
ワード起動
「a.odt」をワード開く
ワード本文を得る。それを言う'
printf '表\n文書\n\n' >want  # the text ends with its paragraph's CR
diff -u want run.out || { cat run.err; fail=1; }

# Printing: without a default printer, the message; into a PDF.
if ! lpstat -d 2>/dev/null | grep -q 'system default destination:'; then
  run 'エクセル起動
エクセル印刷'
  grep -q 'Excelのエラー。印刷できません。既定のプリンタがありません。' run.err || { echo "no printer:"; cat run.err; fail=1; }
fi
MORUKA_PRINT_PDF=$work/sheet.pdf run 'エクセル起動
「印刷した表」を(0,0)にエクセル設定
エクセル印刷'
[ -s run.err ] && { cat run.err; fail=1; }
pdftotext sheet.pdf - 2>/dev/null | grep -q '印刷した表' || { echo "the PDF lacks the cell"; fail=1; }
MORUKA_PRINT_PDF=$work/doc.pdf run 'ワード起動
「印刷した文書」をワード文字挿入
ワード印刷'
[ -s run.err ] && { cat run.err; fail=1; }
pdftotext doc.pdf - 2>/dev/null | grep -q '印刷した文書' || { echo "the PDF lacks the document's text"; fail=1; }

# A macro of the user's own library (copied into the private profile).
lib=$HOME/.config/libreoffice/4/user/basic/Standard
mkdir -p "$lib"
cat >"$lib/script.xlb" <<'X'
<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE library:library PUBLIC "-//OpenOffice.org//DTD OfficeDocument 1.0//EN" "library.dtd">
<library:library xmlns:library="http://openoffice.org/2000/library" library:name="Standard" library:readonly="false" library:passwordprotected="false">
 <library:element library:name="Module1"/>
</library:library>
X
cat >"$lib/Module1.xba" <<'X'
<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE script:module PUBLIC "-//OpenOffice.org//DTD OfficeDocument 1.0//EN" "module.dtd">
<script:module xmlns:script="http://openoffice.org/2000/script" script:name="Module1" script:language="StarBasic">
Sub SetCell
  ThisComponent.Sheets(0).getCellByPosition(2, 0).setString(&quot;from macro&quot;)
End Sub
Sub AddText
  ThisComponent.Text.insertString(ThisComponent.Text.getEnd(), &quot;from macro&quot;, False)
End Sub
</script:module>
X
cat >"$lib/../script.xlc" <<'X'
<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE library:libraries PUBLIC "-//OpenOffice.org//DTD OfficeDocument 1.0//EN" "libraries.dtd">
<library:libraries xmlns:library="http://openoffice.org/2000/library" xmlns:xlink="http://www.w3.org/1999/xlink">
 <library:library library:name="Standard" xlink:href="$(USER)/basic/Standard/script.xlb/" xlink:type="simple" library:link="false"/>
</library:libraries>
X
run 'エクセル起動
「a」を(0,0)にエクセル設定
「SetCell」をエクセルマクロ実行
(2,0)をAにエクセル得る。Aを言う
ワード起動
「b」をワード文字挿入
「AddText」をワードマクロ実行
ワード本文を得る。それを言う'
printf 'from macro\nbfrom macro\n\n' >want
diff -u want run.out || { cat run.err; fail=1; }
exit $fail
