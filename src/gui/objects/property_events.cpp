// What an object does when used: イベント and the event slots, ファイルドロップ,
// ポップアップ and ショートカットキー. Reading a slot is no error but a
// warning with the empty text; reading イベント runs the object's event now.
#include <QAction>
#include <QKeySequence>
#include <QMenu>

#include "base/sjis.h"
#include "base/sjis_literal.h"
#include "core/word_api.h"
#include "gui/host/text_convert.h"
#include "gui/objects/events.h"
#include "gui/objects/property_table.h"
#include "gui/objects/widgets.h"

namespace moruka {

namespace {

// Reading this property fires the object's event at once. The empty text, tagged "s", is the only
// value returned.
std::string ReadEvent(Access& a) {
  DispatchEvent(a.in, a.node);
  SetLastKind(a.in, "s");
  return std::string();
}

// Clearing イベント clears slot 0 only; setting it also fills the kind's
// default slot (click, change or mouse down).
void WriteEvent(Access& a, const std::string& raw) {
  std::string v = Trim(raw);
  // Empty text, an empty quoted or backquoted pair, and \NULL-VALUE all count as clearing.
  if (v.empty() || v == "\"\"" || v == "``" || v == "\\NULL-VALUE") {
    // Only slot 0 is cleared. A default slot filled by an earlier write keeps its code.
    a.node.EventCode[0].clear();
    a.node.EventTarget[0] = Pos();
    return;
  }
  AssignEventCode(a.in, a.node, evGeneric, raw);
  // A negative value from DefaultSlot means the kind has no default slot. Otherwise that slot gets
  // a copy of slot 0's code and target, so both run the same code.
  if (int d = DefaultSlot(a.kind); d >= 0) {
    a.node.EventTarget[d] = a.node.EventTarget[0];
    a.node.EventCode[d] = a.node.EventCode[0];
  }
}

// One writer for each slot, instantiated in the table below with the slot number as its argument.
template <int Slot>
void WriteSlot(Access& a, const std::string& raw) {
  AssignEventCode(a.in, a.node, Slot, raw);
}

// The drop setting is not read back; the empty text is always returned.
std::string ReadFileDrop(Access& a) { return Text(std::string(), a.in); }
// Dropping is enabled unless the evaluated, trimmed value is exactly "0", so "1" and "00" both
// enable it.
void WriteFileDrop(Access& a, const std::string& raw) { SetFileDrop(a.node, Trim(Evaluated(a, raw)) != "0"); }

// Bit set of the kinds that get a context menu; WritePopup tests the object's kind bit against it.
constexpr Kinds kTakesPopup = KindSet({okButton, okEdit, okImage, okCombo, okList, okMemo, okForm, okGrid, okLabel,
                                       okPanel, okTEditor, okTabPage, okTree});

// The value names a ポップアップ object, as written or evaluated; kinds
// without a context menu accept it and ignore it.
void WritePopup(Access& a, const std::string& raw) {
  GuiState& gui = GuiStateOf(a.in);
  // The value is tried first as a literal name with its quotes removed, then evaluated, so a bare
  // name and an expression that yields a name both work.
  TObjNode* menu = gui.FindObject(Unquote(Trim(raw)));
  std::string value = raw;
  if (!menu) {
    value = Evaluated(a, raw);
    menu = gui.FindObject(value);
  }
  // Checked before the kind filter, so a wrong menu raises an error even on kinds that then ignore
  // the value.
  if (!menu || menu->Kind != okPopup) RaisePlain("\"" + value + "は、ポップアップメニューではありません。"_sj);
  if (!((kTakesPopup >> a.kind) & 1)) return;
  QWidget* w = a.w;
  QPointer<QWidget> popup = menu->Control;
  w->setContextMenuPolicy(Qt::CustomContextMenu);
  // Drops any earlier connection, so only the last menu written opens.
  QObject::disconnect(w, &QWidget::customContextMenuRequested, nullptr, nullptr);
  // popup is a QPointer: once the menu control is freed, data() is null and a request shows
  // nothing.
  QObject::connect(w, &QWidget::customContextMenuRequested, w, [w, popup](const QPoint& at) {
    if (auto* m = qobject_cast<QMenu*>(popup.data())) m->popup(w->mapToGlobal(at));
  });
}

// Holds only for menu objects; the shortcut rows admit okMenu alone, so here a.w is a MenuItemBox.
QAction* Item(const Access& a) { return static_cast<MenuItemBox*>(a.w)->Action(); }

// Uses PortableText in both directions, so text written by WriteShortcut reads back in the same
// form.
std::string ReadShortcut(Access& a) { return Text(S(Item(a)->shortcut().toString(QKeySequence::PortableText)), a.in); }

void WriteShortcut(Access& a, const std::string& raw) {
  std::string v = Evaluated(a, raw);
  // The evaluated text is mirrored untrimmed and before it is parsed, so the word keeps it even
  // when it parses to an empty key sequence.
  Mirror(a, v);
  Item(a)->setShortcut(QKeySequence::fromString(Q(Trim(v)), QKeySequence::PortableText));
}

// kCall means the row's reader and writer run for every kind, with no outside handling.
constexpr auto Any = Outside::kCall;

// Each row gives id, name, kinds, reader, writer, mirrored flag, read-outside and write-outside.
// Only ショートカットキー is mirrored; read outside menus it gives the empty text, and written there it
// raises message A.
const PropertySpec kRows[] = {
    {pEvent, "イベント"_sj, kEveryKind, ReadEvent, WriteEvent, false, Any, Any},
    {pClick, "クリックした時"_sj, kEveryKind, ReadUndefined, WriteSlot<evClick>, false, Any, Any},
    {pDblClick, "ダブルクリックした時"_sj, kEveryKind, ReadUndefined, WriteSlot<evDoubleClick>, false, Any, Any},
    {pMouseDown, "マウス押した時"_sj, kEveryKind, ReadUndefined, WriteSlot<evMouseDown>, false, Any, Any},
    {pMouseUp, "マウス離した時"_sj, kEveryKind, ReadUndefined, WriteSlot<evMouseUp>, false, Any, Any},
    {pKeyDown, "キー押した時"_sj, kEveryKind, ReadUndefined, WriteSlot<evKeyDown>, false, Any, Any},
    {pKeyUp, "キー離した時"_sj, kEveryKind, ReadUndefined, WriteSlot<evKeyUp>, false, Any, Any},
    {pChange, "変更した時"_sj, kEveryKind, ReadUndefined, WriteSlot<evChange>, false, Any, Any},
    {pMouseMove, "マウス動かした時"_sj, kEveryKind, ReadUndefined, WriteSlot<evMouseMove>, false, Any, Any},
    {pFileDropped, "ファイルドロップした時"_sj, kEveryKind, ReadUndefined, WriteSlot<evFileDrop>, false, Any, Any},
    {pClosed, "閉じた時"_sj, kEveryKind, ReadUndefined, WriteSlot<evClose>, false, Any, Any},
    {pFileDrop, "ファイルドロップ"_sj, kEveryKind, ReadFileDrop, WriteFileDrop, false, Any, Any},
    {pPopup, "ポップアップ"_sj, kEveryKind, ReadUndefined, WritePopup, false, Any, Any},
    {pShortcut, "ショートカットキー"_sj, KindSet({okMenu}), ReadShortcut, WriteShortcut, true, Outside::kEmpty,
     Outside::kFailA},
};

}  // namespace

// Table in properties.cpp gathers these rows and aborts when an id is missing or listed twice.
std::span<const PropertySpec> EventProperties() { return kRows; }

}  // namespace moruka
