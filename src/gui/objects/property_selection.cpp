// The selection and the caret: 選択文字列, 選択位置, 選択文字数, 列 and 行.
// Scripts count positions in CP932 bytes with CR LF line ends; Qt counts
// UTF-16 units with LF, so every position is converted at this edge.
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextEdit>
#include <QTreeWidget>

#include "base/sjis.h"
#include "base/sjis_literal.h"
#include "core/word_api.h"
#include "gui/host/text_convert.h"
#include "gui/objects/property_table.h"

namespace moruka {

namespace {

// A kind that is neither a line edit nor a text editor leaves the text empty and both numbers at
// zero.
struct Selection {
  QString text;
  int start = 0, length = 0;  // UTF-16 units
};

// The line edit of an edit or an editable combo, else nullptr.
QLineEdit* LineOf(const Access& a) {
  if (a.kind == okEdit) return static_cast<QLineEdit*>(a.w);
  // For a combo that is not editable, lineEdit() returns nullptr.
  return a.kind == okCombo ? static_cast<QComboBox*>(a.w)->lineEdit() : nullptr;
}

Selection GetSelection(const Access& a) {
  Selection s;
  QWidget* w = a.w;
  if (QLineEdit* line = LineOf(a)) {
    s.text = line->text();
    // With no selection, the start is the caret position and the length is 0, because
    // selectedText() is then empty.
    s.start = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
    s.length = static_cast<int>(line->selectedText().size());
  } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
    s.text = p->toPlainText();
    QTextCursor c = p->textCursor();
    // Cursor positions index into toPlainText(), where each line break is one LF.
    s.start = c.selectionStart();
    s.length = c.selectionEnd() - c.selectionStart();
  } else if (auto* r = qobject_cast<QTextEdit*>(w)) {
    s.text = r->toPlainText();
    QTextCursor c = r->textCursor();
    s.start = c.selectionStart();
    s.length = c.selectionEnd() - c.selectionStart();
  }
  return s;
}

// CP932 bytes with CR LF line ends, as scripts see the text.
int ScriptBytes(const QString& text, int chars) {
  // The bytes of the first chars units are counted, plus one for each LF, since scripts see each
  // LF as CR LF. For example, "あ\nb" with chars=3 gives 2+1+1+1=5.
  QString part = text.left(chars);
  return SjisBytesBefore(part, static_cast<int>(part.size())) + static_cast<int>(part.count(QLatin1Char('\n')));
}

int CharsAtScriptBytes(const QString& text, int bytes) {
  int total = 0;
  for (int i = 0; i < text.size(); ++i) {
    // Each unit adds its byte count in turn. When the next unit would pass the limit, its index is
    // returned, so a count that falls inside a two-byte character or a CR LF rounds down to before
    // it. For example, "あb" with bytes=1 gives 0. A count past the end gives the text length.
    int len = text[i] == QLatin1Char('\n') ? 2 : SjisBytesBefore(text.mid(i, 1), 1);
    if (total + len > bytes) return i;
    total += len;
  }
  return static_cast<int>(text.size());
}

void SetSelection(const Access& a, int startBytes, int lengthBytes, bool keepStart) {
  Selection cur = GetSelection(a);
  // With keepStart, the current start stays where it is and the end is found by adding lengthBytes
  // to the start's byte position. For example, with "abcdef" and start 2, a length of 3 ends at 5
  // and selects "cde".
  int start = keepStart ? cur.start : CharsAtScriptBytes(cur.text, std::max(0, startBytes));
  int end = keepStart ? CharsAtScriptBytes(cur.text, ScriptBytes(cur.text, cur.start) + std::max(0, lengthBytes))
                      : std::max(start, cur.start + cur.length);
  // Writing 選択位置 always leaves a caret with no selection at the new start.
  if (!keepStart) end = start;  // a new start collapses the selection
  if (QLineEdit* line = LineOf(a)) {
    line->setSelection(start, end - start);
    // A zero-length setSelection may leave the caret elsewhere, so the caret is placed at start
    // explicitly.
    if (end == start) line->setCursorPosition(start);
    return;
  }
  // The anchor is set at start, and the position moves to end while keeping the anchor, which
  // selects the range.
  auto apply = [&](QTextCursor c) {
    c.setPosition(start);
    c.setPosition(end, QTextCursor::KeepAnchor);
    return c;
  };
  if (auto* p = qobject_cast<QPlainTextEdit*>(a.w))
    p->setTextCursor(apply(p->textCursor()));
  else if (auto* r = qobject_cast<QTextEdit*>(a.w))
    r->setTextCursor(apply(r->textCursor()));
}

// Qt's insert and insertPlainText replace any selected text, or insert at the caret when nothing
// is selected.
void ReplaceSelection(const Access& a, const std::string& v) {
  if (QLineEdit* line = LineOf(a))
    line->insert(Q(v));
  else if (auto* p = qobject_cast<QPlainTextEdit*>(a.w))
    p->insertPlainText(Q(v));
  else if (auto* r = qobject_cast<QTextEdit*>(a.w))
    r->insertPlainText(Q(v));
}

// Edits, memos, combos and the two editors have a text selection; lists and
// trees a selected item.
constexpr Kinds kSelects = KindSet({okEdit, okMemo, okRichEdit, okCombo, okTEditor});
// Kinds is a bit set indexed by kind number, and this tests the kind's bit.
bool HasSelection(int kind) { return (kSelects >> kind) & 1; }

std::string ReadSelText(Access& a) {
  if (HasSelection(a.kind)) {
    Selection s = GetSelection(a);
    return Text(S(s.text.mid(s.start, s.length)), a.in);
  }
  // A list gives the current item's text even when that item is not selected. A tree gives the
  // text of column 0.
  if (a.kind == okList) {
    QListWidgetItem* item = static_cast<QListWidget*>(a.w)->currentItem();
    return Text(item ? S(item->text()) : std::string(), a.in);
  }
  QTreeWidgetItem* item = static_cast<QTreeWidget*>(a.w)->currentItem();
  return Text(item ? S(item->text(0)) : std::string(), a.in);
}

void WriteSelText(Access& a, const std::string& raw) {
  std::string v = Evaluated(a, raw);
  // A text selection is replaced. A list item is renamed only when it is both current and
  // selected. A tree's current item is always renamed.
  if (HasSelection(a.kind)) return ReplaceSelection(a, v);
  if (a.kind == okList) {
    auto* l = static_cast<QListWidget*>(a.w);
    if (QListWidgetItem* item = l->currentItem(); item && item->isSelected()) item->setText(Q(v));
    return;
  }
  if (QTreeWidgetItem* item = static_cast<QTreeWidget*>(a.w)->currentItem()) item->setText(0, Q(v));
}

// A tree's position is the selected node's index in document order, or -1.
std::string ReadSelStart(Access& a) {
  if (HasSelection(a.kind)) {
    Selection s = GetSelection(a);
    return Number(ScriptBytes(s.text, s.start), a.in);
  }
  auto* t = static_cast<QTreeWidget*>(a.w);
  int i = 0;
  // Qt's iterator walks every item in pre-order, including items under collapsed nodes. For
  // example, A with child A1, followed by B, gives A=0, A1=1, B=2.
  for (QTreeWidgetItemIterator it(t); *it; ++it, ++i)
    if (*it == t->currentItem()) return Number(i, a.in);
  return Number(-1, a.in);
}

void WriteSelStart(Access& a, const std::string& raw) {
  int n = ClampSize(TextToNumber(Evaluated(a, raw)));
  // For text kinds, the selection collapses to a caret at that byte position. For a tree, an index
  // past the last item leaves the current item unchanged.
  if (HasSelection(a.kind)) return SetSelection(a, n, 0, false);
  auto* t = static_cast<QTreeWidget*>(a.w);
  QTreeWidgetItemIterator it(t);
  for (int i = 0; *it; ++it, ++i)
    if (i == n) {
      t->setCurrentItem(*it);
      break;
    }
}

std::string ReadSelLength(Access& a) {
  Selection s = GetSelection(a);
  // The length is the difference of two byte positions, so a line break inside the selection
  // counts as 2.
  return Number(ScriptBytes(s.text, s.start + s.length) - ScriptBytes(s.text, s.start), a.in);
}

void WriteSelLength(Access& a, const std::string& raw) {
  // The start is kept, and only the end moves.
  SetSelection(a, 0, ClampSize(TextToNumber(Evaluated(a, raw))), true);
}

// ---- caret line and column ----

QTextCursor CaretOf(QWidget* w) {
  // Apart from the grid, the caret kinds are memo, TEditor and RichEdit. Anything that is not a
  // QPlainTextEdit is taken to be a QTextEdit.
  if (auto* p = qobject_cast<QPlainTextEdit*>(w)) return p->textCursor();
  return static_cast<QTextEdit*>(w)->textCursor();
}

void SetCaret(QWidget* w, const QTextCursor& c) {
  if (auto* p = qobject_cast<QPlainTextEdit*>(w))
    p->setTextCursor(c);
  else
    static_cast<QTextEdit*>(w)->setTextCursor(c);
}

void MoveCaret(QWidget* w, int line, int column) {
  QTextCursor c = CaretOf(w);
  QTextDocument* doc = c.document();
  // The line is kept within the existing blocks.
  line = std::clamp(line, 0, std::max(0, doc->blockCount() - 1));
  QTextBlock block = doc->findBlockByNumber(line);
  // A block's length includes its line separator, so the column can reach the end of the line. For
  // example, "abc" allows columns 0..3.
  column = std::clamp(column, 0, std::max(0, block.length() - 1));
  c.setPosition(block.position() + column);
  SetCaret(w, c);
}

// A memo's column counts CP932 bytes; the editors' count characters.
std::string ReadColumn(Access& a) {
  if (a.kind == okGrid) return Number(static_cast<QTableWidget*>(a.w)->currentColumn(), a.in);
  QTextCursor c = CaretOf(a.w);
  // For example, with the caret at the end of "あいう", a memo reports 6 and the editors report 3.
  if (a.kind == okMemo) return Number(SjisBytesBefore(c.block().text(), c.positionInBlock()), a.in);
  return Number(c.positionInBlock(), a.in);
}

std::string ReadRow(Access& a) {
  if (a.kind == okGrid) return Number(static_cast<QTableWidget*>(a.w)->currentRow(), a.in);
  return Number(CaretOf(a.w).blockNumber(), a.in);
}

void WriteColumn(Access& a, const std::string& raw) {
  int n = IntOr(Evaluated(a, raw), 0);
  if (a.kind == okGrid) {
    auto* g = static_cast<QTableWidget*>(a.w);
    // The current row is kept, or row 0 is used when there is none.
    g->setCurrentCell(std::max(g->currentRow(), 0), n);
    return;
  }
  QTextCursor c = CaretOf(a.w);
  // A memo's column is given in bytes and converted to characters within the caret's current line
  // before the caret moves.
  if (a.kind == okMemo) n = CharsAtSjisBytes(c.block().text(), n);
  // The caret stays on its current line.
  MoveCaret(a.w, c.blockNumber(), n);
}

void WriteRow(Access& a, const std::string& raw) {
  int n = IntOr(Evaluated(a, raw), 0);
  if (a.kind == okGrid) {
    auto* g = static_cast<QTableWidget*>(a.w);
    g->setCurrentCell(n, std::max(g->currentColumn(), 0));
    return;
  }
  // The column is carried over as a character offset, even for a memo, and it is clamped to the
  // length of the new line.
  MoveCaret(a.w, n, CaretOf(a.w).positionInBlock());
}

// The grid uses its own row and column. The other three kinds are text editors and go through
// CaretOf.
constexpr Kinds kCaret = KindSet({okGrid, okMemo, okTEditor, okRichEdit});
constexpr auto A = Outside::kFailA, Zero = Outside::kZero, EvalA = Outside::kEvalFailA;

// 選択文字列 and 選択位置 also accept lists or trees through the extra kind sets. 選択文字数 accepts text kinds
// only.
const PropertySpec kRows[] = {
    {pSelText, "選択文字列"_sj, kSelects | KindSet({okList, okTree}), ReadSelText, WriteSelText, false, Outside::kEmpty,
     EvalA},
    {pSelStart, "選択位置"_sj, kSelects | KindSet({okTree}), ReadSelStart, WriteSelStart, false, Zero, EvalA},
    {pSelLength, "選択文字数"_sj, kSelects, ReadSelLength, WriteSelLength, false, Zero, A},
    {pColumn, "列"_sj, kCaret, ReadColumn, WriteColumn, false, A, EvalA},
    {pRow, "行"_sj, kCaret, ReadRow, WriteRow, false, A, EvalA},
};

}  // namespace

// The span points into the static table, so it stays valid for the life of the program.
std::span<const PropertySpec> SelectionProperties() { return kRows; }

}  // namespace moruka
