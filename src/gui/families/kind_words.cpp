// Words of particular kinds: trees by path, tabs, the grid's row selection,
// rich edits (selection attributes, saving as RTF), the edit commands
// (undo, select all, cut, copy, paste), the Tエディタ settings and the
// browser's history.
#include "gui/families/kind_words.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextEdit>
#include <QTreeWidget>

#include "base/sjis.h"
#include "core/host_api.h"
#include "gui/host/text_convert.h"
#include "gui/objects/events.h"
#include "gui/objects/notation.h"
#include "gui/objects/tree_paths.h"
#include "gui/objects/widgets.h"
#include "packaging/ini_profile.h"
#include "packaging/security.h"
#include "platform/encoding.h"
#include "platform/paths.h"
#include "words/files/file_paths.h"

namespace moruka {

namespace {

// [[noreturn]] lets callers test and raise without an else. Any `more` text, such as a kind hint,
// is appended after the filled message.
[[noreturn]] void ArgumentError(const std::string& word, const std::string& more = std::string()) {
  RaiseError(Fill("\"%s\"命令の引数に誤りがあります。"_sj, {word}) + more);
}

// The object of a kind-specific word: a name that is no word, or a destroyed
// object, is an argument error; a word that is no object says so; an object
// of another kind is an argument error followed by `hint`.
TObjNode& KindObject(Interp& in, const std::string& raw, int kind, const std::string& word, const std::string& hint) {
  // The name is trimmed and unquoted, then checked in this order: unknown word, word that is not
  // an object, object without a live control, then wrong kind. The first check that fails raises.
  const std::string name = Unquote(Trim(ObjectNameOf(in, raw)));
  THashNode* w = FindWord(in, name);
  if (!w) ArgumentError(word);
  if (w->Kind != kObject) RaiseError("\"%s\"は、オブジェクトではありません。"_sj, {name});
  TObjNode* node = GuiStateOf(in).ObjectAt(w->Id);
  if (!node || !node->Control) ArgumentError(word);
  if (node->Kind != kind) ArgumentError(word, hint);
  return *node;
}

// ---- trees ----

QTreeWidget* TreeOf(Interp& in, const std::string& raw, const std::string& word) {
  // Trees add no hint text after the argument error.
  return static_cast<QTreeWidget*>(KindObject(in, raw, okTree, word, std::string()).Control.data());
}

void TreeAdd(Interp& in, THashNode& word) {
  Args a(in, word);
  const std::string text = a.Text(1);
  AddTreePaths(in, TreeOf(in, a.Raw(0), a.WordName()), text);
}

// The tree and the path of "ツリー1の「A\B」を…", however the reader joined them.
QTreeWidget* TreeAndPath(Interp& in, const Args& a, std::string& path) {
  const std::string pathRaw = a.Raw(1);
  std::string treeRaw = a.Raw(0), rest;
  // When the first argument was left empty, the tree may still be joined to the path in the second
  // argument; SplitObjectTerm separates them and only the rest is evaluated as the path. If that
  // split fails, the whole second argument is the path and the tree comes from the first.
  if (a.FirstOmitted() && SplitObjectTerm(in, pathRaw, treeRaw, rest))
    path = EvaluateTerm(in, rest);
  else
    path = EvaluateTerm(in, pathRaw);
  return TreeOf(in, treeRaw, a.WordName());
}

void TreeDelete(Interp& in, THashNode& word) {
  std::string path;
  QTreeWidget* tree = TreeAndPath(in, Args(in, word), path);
  // An unknown path gives a null item, and deleting null does nothing, so the word is then silent.
  delete FindTreePath(tree, path);  // its children go with it
}

void ExpandAll(QTreeWidgetItem* node, bool open) {
  node->setExpanded(open);
  // The recursion goes as deep as the tree.
  for (int i = 0; i < node->childCount(); ++i) ExpandAll(node->child(i), open);
}

// An empty path: every top-level node (expanding reaches all below them,
// collapsing closes the top level only).
void TreeOpenClose(Interp& in, THashNode& word, bool open) {
  std::string path;
  QTreeWidget* tree = TreeAndPath(in, Args(in, word), path);
  // A path of only spaces counts as empty.
  if (Trim(path).empty()) {
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
      if (open)
        ExpandAll(tree->topLevelItem(i), true);
      else
        tree->topLevelItem(i)->setExpanded(false);
    }
    return;
  }
  // A path that matches nothing changes nothing.
  if (QTreeWidgetItem* node = FindTreePath(tree, path)) ExpandAll(node, open);
}

void TreeExpand(Interp& in, THashNode& word) { TreeOpenClose(in, word, true); }
void TreeCollapse(Interp& in, THashNode& word) { TreeOpenClose(in, word, false); }

// ---- tabs ----

QTabWidget* TabsOf(Interp& in, const std::string& raw, const std::string& word) {
  return static_cast<QTabWidget*>(
      KindObject(in, raw, okTabPage, word, "タブページ部品を指定してください。"_sj).Control.data());
}

void TabAdd(Interp& in, THashNode& word) {
  Args a(in, word);
  const std::string caption = a.Text(1);
  // addTab makes the tab widget the owner of the new page, so the page is deleted with the tab
  // widget.
  TabsOf(in, a.Raw(0), a.WordName())->addTab(new QWidget(), Q(caption));
}

// The active page's contents are enabled or disabled; its tab stays selectable.
void TabEnable(Interp& in, THashNode& word) {
  Args a(in, word);
  const Num value = a.Number(1);
  QTabWidget* tabs = TabsOf(in, a.Raw(0), a.WordName());
  // Only exactly 1 enables; 0, 2 and 0.5 all disable. With no pages there is no current page, and
  // nothing happens.
  if (QWidget* page = tabs->currentWidget()) page->setEnabled(value == 1);
}

void TabPosition(Interp& in, THashNode& word) {
  Args a(in, word);
  const std::string where = Trim(a.Text(1));
  QTabWidget* tabs = TabsOf(in, a.Raw(0), a.WordName());
  // Any text other than these three names leaves the position as it is.
  if (where == "上"_sj)
    tabs->setTabPosition(QTabWidget::North);
  else if (where == "下"_sj)
    tabs->setTabPosition(QTabWidget::South);
  else if (where == "右"_sj)
    tabs->setTabPosition(QTabWidget::East);
}

// ---- grid ----

void GridRowSelect(Interp& in, THashNode& word) {
  Args a(in, word);
  const std::string on = Trim(a.Text(1));
  auto* grid = static_cast<QTableWidget*>(
      KindObject(in, a.Raw(0), okGrid, a.WordName(), "グリッド部品を指定してください。"_sj).Control.data());
  // Only "1" after trimming selects whole rows; any other text selects single cells.
  grid->setSelectionBehavior(on == "1" ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
}

// ---- rich edit ----

QTextEdit* RichOf(Interp& in, const std::string& raw, const std::string& word) {
  return static_cast<QTextEdit*>(
      KindObject(in, raw, okRichEdit, word, "リッチエディタ部品を指定してください。"_sj).Control.data());
}

void RichSelectionStyle(Interp& in, THashNode& word) {
  // The style applied is the interpreter's current text font and colour, not an argument.
  QTextEdit* edit = RichOf(in, Args(in, word).Raw(0), WordName(in, word));
  const TextStyle style = CurrentTextStyle(in);
  QTextCharFormat format;
  format.setFont(style.font);
  format.setForeground(ToQColor(style.colour));
  QTextCursor cursor = edit->textCursor();
  // Merging on the cursor changes the selected text; merging on the editor also sets the format
  // for text typed next.
  cursor.mergeCharFormat(format);
  edit->mergeCurrentCharFormat(format);
}

// RTF: text as Shift-JIS bytes, escaped; fonts and colours in tables.
std::string RtfEscaped(const QString& text) {
  std::string out;
  // The text is converted to Shift-JIS first so its bytes match the \ansicpg932 header. Each byte
  // of 0x80 or more becomes \'hh, so 0x82 is written as \'82, while \, { and } each get a leading
  // backslash.
  const std::string bytes = SjisFromUtf8(text.toStdString());
  static const char* const hex = "0123456789abcdef";
  for (unsigned char c : bytes) {
    if (c == '\\' || c == '{' || c == '}')
      out += '\\', out += static_cast<char>(c);
    else if (c == '\t')
      out += "\\tab ";
    else if (c >= 0x80)
      out += "\\'", out += hex[c >> 4], out += hex[c & 15];
    else
      out += static_cast<char>(c);
  }
  return out;
}

std::string RichTextOf(QTextDocument* doc) {
  QStringList fonts;
  std::vector<QColor> colours;
  std::string body;
  // Font indexes start at 0, matching \deff0. Colour indexes start at 1 because the colour table's
  // first entry is left empty.
  auto fontIndex = [&](const QString& family) {
    if (!fonts.contains(family)) fonts << family;
    return fonts.indexOf(family);
  };
  auto colourIndex = [&](const QColor& c) {
    for (std::size_t i = 0; i < colours.size(); ++i)
      if (colours[i] == c) return static_cast<int>(i) + 1;
    colours.push_back(c);
    return static_cast<int>(colours.size());
  };
  // Each fragment, a run of text with one character format, becomes one group carrying its font,
  // size, colour and its bold, italic and underline flags.
  for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment part = it.fragment();
      if (!part.isValid()) continue;
      const QTextCharFormat f = part.charFormat();
      const QFont font = f.font();
      // \fs counts half points, rounded. A font with only a pixel size is taken at 96 per inch, so
      // 16 px is 12 pt and gives \fs24.
      const double points = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 72.0 / 96.0;
      body += "{\\f" + IntText(fontIndex(font.family())) + "\\fs" + IntText(static_cast<long long>(points * 2 + 0.5)) +
              "\\cf" + IntText(colourIndex(f.foreground().color())) + (font.bold() ? "\\b" : "") +
              (font.italic() ? "\\i" : "") + (font.underline() ? "\\ul" : "") + " " + RtfEscaped(part.text()) + "}";
    }
    // \par goes between blocks, not after the last one.
    if (block.next().isValid()) body += "\\par\n";
  }
  // The font and colour tables are written after the body walk, because only that walk finds which
  // fonts and colours are used.
  std::string out = "{\\rtf1\\ansi\\ansicpg932\\deff0{\\fonttbl";
  for (int i = 0; i < fonts.size(); ++i) out += "{\\f" + IntText(i) + "\\fcharset128 " + RtfEscaped(fonts[i]) + ";}";
  out += "}{\\colortbl;";
  for (const QColor& c : colours)
    out += "\\red" + IntText(c.red()) + "\\green" + IntText(c.green()) + "\\blue" + IntText(c.blue()) + ";";
  return out + "}\n" + body + "\n}\n";
}

void RichSave(Interp& in, THashNode& word) {
  Args a(in, word);
  const std::string file = a.Text(1);
  QTextEdit* edit = RichOf(in, a.Raw(0), a.WordName());
  std::string acting;
  // When SecurityRefuses returns true, the word ends without an error; otherwise acting holds the
  // path to write.
  if (SecurityRefuses(in, file, "\""_sj + file + "へファイル保存します。よろしいですか？"_sj, &acting)) return;
  // An empty acting path counts as a failure, the same as a failed write.
  if (acting.empty() || !ReplaceFile(acting, RichTextOf(edit->document())))
    RaiseError("ファイル\"%s\"の、読み込みか書き込みに、失敗しました。"_sj, {file});
}

// ---- edit commands ----

void EditCommand(Interp& in, THashNode& word, void (*plain)(QPlainTextEdit*), void (*rich)(QTextEdit*),
                 void (*line)(QLineEdit*)) {
  // Unlike KindObject, every way of not finding a live object gives the same plain message.
  const std::string name = Unquote(Trim(ObjectNameOf(in, Args(in, word).Raw(0))));
  THashNode* w = FindWord(in, name);
  TObjNode* node = w && w->Kind == kObject ? GuiStateOf(in).ObjectAt(w->Id) : nullptr;
  if (!node || !node->Control) RaisePlain("引数に部品名を指定してください。"_sj);
  QWidget* c = node->Control.data();
  // The kind decides which widget class the control is cast to: an edit is a line edit, a memo or
  // Tエディタ is a plain text edit, and a rich edit is a text edit. Any other kind raises with its
  // kind name.
  switch (node->Kind) {
    case okEdit:
      line(static_cast<QLineEdit*>(c));
      return;
    case okMemo:
    case okTEditor:
      plain(static_cast<QPlainTextEdit*>(c));
      return;
    case okRichEdit:
      rich(static_cast<QTextEdit*>(c));
      return;
    default:
      RaisePlain(std::string(ObjectKindNames[node->Kind]) + "では、使えない命令"_sj);
  }
}

void Undo(Interp& in, THashNode& word) {
  // The lambdas capture nothing, so they convert to the function pointers that EditCommand takes.
  EditCommand(
      in, word, [](QPlainTextEdit* e) { e->undo(); }, [](QTextEdit* e) { e->undo(); }, [](QLineEdit* e) { e->undo(); });
}
void SelectAll(Interp& in, THashNode& word) {
  EditCommand(
      in, word, [](QPlainTextEdit* e) { e->selectAll(); }, [](QTextEdit* e) { e->selectAll(); },
      [](QLineEdit* e) { e->selectAll(); });
}
void Cut(Interp& in, THashNode& word) {
  EditCommand(
      in, word, [](QPlainTextEdit* e) { e->cut(); }, [](QTextEdit* e) { e->cut(); }, [](QLineEdit* e) { e->cut(); });
}
void Copy(Interp& in, THashNode& word) {
  EditCommand(
      in, word, [](QPlainTextEdit* e) { e->copy(); }, [](QTextEdit* e) { e->copy(); }, [](QLineEdit* e) { e->copy(); });
}
void Paste(Interp& in, THashNode& word) {
  EditCommand(
      in, word, [](QPlainTextEdit* e) { e->paste(); }, [](QTextEdit* e) { e->paste(); },
      [](QLineEdit* e) { e->paste(); });
}

// ---- Tエディタ settings ----
//
// The settings of a Tエディタ: font (as the script names it), size, tab width
// in characters, wrapping, colouring, text and background colours. They are
// kept in a file under a section named after the object, as one value of the
// key "moru": "face=…,size=…,tab=…,wrap=…,highlight=…,colour=…,back=…".

struct EditorSettings {
  std::string face;
  // The defaults are 9 points, tabs of 8 characters, no wrapping, colouring on, and colour 0 on
  // 0xFFFFFF.
  int size = 9;
  int tab = 8;
  bool wrap = false;
  bool highlight = true;
  unsigned colour = 0;
  unsigned back = 0xFFFFFF;
};

// The result is null when the document has no highlighter child.
ScriptHighlighter* HighlighterOf(QPlainTextEdit* e) { return e->document()->findChild<ScriptHighlighter*>(); }

EditorSettings SettingsOf(const TObjNode& node) {
  auto* e = static_cast<QPlainTextEdit*>(node.Control.data());
  EditorSettings s;
  // Face and size come from the object's own fields, which keep the name as the script gave it,
  // not from the widget's font.
  s.face = node.FontFace;
  s.size = node.FontPoints;
  const double space = QFontMetricsF(e->font()).horizontalAdvance(QLatin1Char(' '));
  // The tab width in characters is the stop distance over a space's width, rounded: 56 px over 7
  // px gives 8. A zero-width space falls back to 8.
  s.tab = space > 0 ? static_cast<int>(e->tabStopDistance() / space + 0.5) : 8;
  s.wrap = e->lineWrapMode() != QPlainTextEdit::NoWrap;
  // A missing highlighter reads as colouring off.
  s.highlight = HighlighterOf(e) && HighlighterOf(e)->enabled;
  s.colour = FromQColor(e->palette().color(QPalette::Text));
  s.back = FromQColor(e->palette().color(QPalette::Base));
  return s;
}

void ApplySettings(TObjNode& node, const EditorSettings& s) {
  auto* e = static_cast<QPlainTextEdit*>(node.Control.data());
  node.FontFace = s.face;
  node.FontPoints = std::clamp(s.size, 1, 1000);
  // The font must be set before the tab stop, because the stop is measured with a space of the new
  // font; done the other way, tabs would be sized by the old font.
  e->setFont(MakeFont(ParseFontSpec(s.face), node.FontPoints));
  e->setTabStopDistance(QFontMetricsF(e->font()).horizontalAdvance(QLatin1Char(' ')) * std::clamp(s.tab, 1, 100));
  e->setLineWrapMode(s.wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
  // Wrapping hides the horizontal scroll bar; without wrapping the bar is always shown.
  e->setHorizontalScrollBarPolicy(s.wrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
  // The document is rehighlighted only when the setting actually changes, so applying unchanged
  // settings does not redo the whole document.
  if (ScriptHighlighter* h = HighlighterOf(e); h && h->enabled != s.highlight) {
    h->enabled = s.highlight;
    h->rehighlight();
  }
  QPalette p = e->palette();
  p.setColor(QPalette::Text, ToQColor(s.colour));
  p.setColor(QPalette::Base, ToQColor(s.back));
  e->setPalette(p);
}

std::string SettingsText(const EditorSettings& s) {
  // Booleans are written as 0 or 1, and the whole line is a single INI value, with face first.
  return "face=" + s.face + ",size=" + IntText(s.size) + ",tab=" + IntText(s.tab) + ",wrap=" + IntText(s.wrap) +
         ",highlight=" + IntText(s.highlight) + ",colour=" + IntText(s.colour) + ",back=" + IntText(s.back);
}

// Keys it does not know, and values that are no numbers, keep the current setting.
EditorSettings ParseSettings(const std::string& text, EditorSettings s) {
  std::size_t from = 0;
  // After the last item, from becomes size()+1, so the last item is read exactly once, even an
  // empty one after a trailing comma, and then the loop ends.
  while (from <= text.size()) {
    std::size_t comma = text.find(',', from);
    const std::string item = text.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
    from = comma == std::string::npos ? text.size() + 1 : comma + 1;
    const std::size_t eq = item.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = Trim(item.substr(0, eq)), value = Trim(item.substr(eq + 1));
    int64_t n = 0;
    const bool number = ParseIntegerText(value, n);
    // face takes any text. Every other key needs an integer, which is clamped the same way as in
    // ApplySettings, or masked to 24 bits for colours. For example, "size=5000,tab=x" gives size
    // 1000 and leaves the tab unchanged.
    if (key == "face")
      s.face = value;
    else if (!number)
      continue;
    else if (key == "size")
      s.size = static_cast<int>(std::clamp<int64_t>(n, 1, 1000));
    else if (key == "tab")
      s.tab = static_cast<int>(std::clamp<int64_t>(n, 1, 100));
    else if (key == "wrap")
      s.wrap = n != 0;
    else if (key == "highlight")
      s.highlight = n != 0;
    else if (key == "colour")
      s.colour = static_cast<unsigned>(n) & 0xFFFFFF;
    else if (key == "back")
      s.back = static_cast<unsigned>(n) & 0xFFFFFF;
  }
  return s;
}

TObjNode& EditorOf(Interp& in, const std::string& raw, const std::string& word) {
  return KindObject(in, raw, okTEditor, word, std::string());
}

// The dialog edits a copy and applies it on OK; it is not modal, so a run
// without a person at the window goes on. It closes with its editor.
void EditorSettingsDialog(Interp& in, THashNode& word) {
  TObjNode& node = EditorOf(in, Args(in, word).Raw(0), WordName(in, word));
  QWidget* editor = node.Control.data();
  const EditorSettings s = SettingsOf(node);
  // The editor is the parent, so the dialog is deleted along with the editor; WA_DeleteOnClose
  // also deletes it when it closes.
  auto* dialog = new QDialog(editor, Qt::Dialog);
  dialog->setObjectName(QStringLiteral("moruka_editor_settings"));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowTitle(QStringLiteral("エディタの設定"));
  auto* form = new QFormLayout(dialog);
  auto* face = new QLineEdit(Q(s.face), dialog);
  auto* size = new QSpinBox(dialog);
  size->setRange(1, 1000);
  size->setValue(s.size);
  auto* tab = new QSpinBox(dialog);
  tab->setRange(1, 100);
  tab->setValue(s.tab);
  auto* wrap = new QCheckBox(QStringLiteral("折り返す"), dialog);
  wrap->setChecked(s.wrap);
  auto* highlight = new QCheckBox(QStringLiteral("色分けする"), dialog);
  highlight->setChecked(s.highlight);
  // Fixed object names let these controls be looked up with findChild.
  face->setObjectName(QStringLiteral("face"));
  size->setObjectName(QStringLiteral("size"));
  tab->setObjectName(QStringLiteral("tab"));
  wrap->setObjectName(QStringLiteral("wrap"));
  highlight->setObjectName(QStringLiteral("highlight"));
  form->addRow(QStringLiteral("書体"), face);
  form->addRow(QStringLiteral("文字サイズ"), size);
  form->addRow(QStringLiteral("タブ幅"), tab);
  form->addRow(wrap);
  form->addRow(highlight);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
  buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("ok"));
  buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancel"));
  form->addRow(buttons);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, [=, run = GuiStateOf(in).Run()] {
    // On OK the object is looked up again through the captured run, since the editor or the run
    // may be gone by then. Nothing is applied if the run has ended.
    TObjNode* target = *run ? GuiStateOf(**run).ObjectAt(ObjectNumberOf(editor)) : nullptr;
    // The object at that number must still hold this same editor, so an object that reused the
    // number does not receive the settings.
    if (target && target->Control == editor) {
      // The other settings, colours included, are read afresh at OK time; only the five dialog
      // fields replace them.
      EditorSettings next = SettingsOf(*target);
      next.face = S(face->text());
      next.size = size->value();
      next.tab = tab->value();
      next.wrap = wrap->isChecked();
      next.highlight = highlight->isChecked();
      ApplySettings(*target, next);
    }
    dialog->accept();
  });
  // show returns at once, and the dialog stays open after the word ends.
  dialog->show();
}

void EditorSettingsSave(Interp& in, THashNode& word) {
  Args a(in, word);
  const std::string file = a.Text(1);
  TObjNode& node = EditorOf(in, a.Raw(0), a.WordName());
  std::string acting;
  // When the security check refuses, the word ends quietly.
  if (SecurityRefuses(in, file, "エディタの設定を、\""_sj + file + "\"に書きこみます。"_sj, &acting)) return;
  const std::string text = SettingsText(SettingsOf(node));
  // The settings go into the section named after the object, under the key "moru", and are written
  // by IniWrite inside EditFileLocked. An empty acting path or a failed edit raises the file
  // error.
  const bool ok = !acting.empty() &&
                  EditFileLocked(acting, [&](std::string& ini) { return IniWrite(ini, node.Name, "moru", text); });
  if (!ok) RaiseError("ファイル\"%s\"の、読み込みか書き込みに、失敗しました。"_sj, {file});
}

void EditorSettingsLoad(Interp& in, THashNode& word) {
  Args a(in, word);
  const std::string file = a.Text(1);
  TObjNode& node = EditorOf(in, a.Raw(0), a.WordName());
  std::string ini, value;
  // Loading has no security prompt, and a file that cannot be read is skipped without an error.
  if (!ReadWholeFile(NativePath(ResolveFilePath(in, file)), ini)) return;  // no file: nothing to load
  // Parsing starts from the current settings, so keys missing from the stored value keep their
  // present values. A missing section or key changes nothing.
  if (IniRead(ini, node.Name, "moru", value)) ApplySettings(node, ParseSettings(value, SettingsOf(node)));
}

// ---- browser ----

QTextBrowser* BrowserOf(Interp& in, const std::string& raw, const std::string& word) {
  return static_cast<QTextBrowser*>(
      KindObject(in, raw, okBrowser, word, "ブラウザ部品を指定してください。"_sj).Control.data());
}

void BrowserForward(Interp& in, THashNode& word) {
  // forward and backward move through the browser's own history.
  BrowserOf(in, Args(in, word).Raw(0), WordName(in, word))->forward();
}
void BrowserBack(Interp& in, THashNode& word) { BrowserOf(in, Args(in, word).Raw(0), WordName(in, word))->backward(); }

// Maps each script word to the handler that runs it.
const WordDef kWords[] = {
    {"ツリーアイテム追加"_sj, TreeAdd},
    {"ツリーアイテム削除"_sj, TreeDelete},
    {"ツリー展開"_sj, TreeExpand},
    {"ツリー折りたたむ"_sj, TreeCollapse},
    {"タブ追加"_sj, TabAdd},
    {"タブ有効変更"_sj, TabEnable},
    {"タブ位置変更"_sj, TabPosition},
    {"グリッド一行選択変更"_sj, GridRowSelect},
    {"リッチエディタ選択属性変更"_sj, RichSelectionStyle},
    {"リッチエディタ保存"_sj, RichSave},
    {"元に戻す実行"_sj, Undo},
    {"全て選択を実行"_sj, SelectAll},
    {"選択文字列切り取り"_sj, Cut},
    {"選択文字列コピー"_sj, Copy},
    {"選択文字列貼り付け"_sj, Paste},
    {"Tエディタ設定"_sj, EditorSettingsDialog},
    {"Tエディタ設定を保存"_sj, EditorSettingsSave},
    {"Tエディタ設定を読込"_sj, EditorSettingsLoad},
    {"ブラウザ進む"_sj, BrowserForward},
    {"ブラウザ戻る"_sj, BrowserBack},
};

}  // namespace

const WordFamily kKindWordsFamily{"gui kind words", kWords, kNoState, kActsOutside, kNeedsWindowSystem};

}  // namespace moruka
