// How an object looks and whether it answers: 背景色, 透過処理, フォント書体,
// フォントサイズ, フォント色, 可視, 有効 and ヒント. Colours written are kept
// on the control, so they read back as the script wrote them.
#include <QAbstractScrollArea>
#include <QAction>
#include <QLabel>
#include <cmath>

#include "base/sjis.h"
#include "base/sjis_literal.h"
#include "core/word_api.h"
#include "gui/host/main_window.h"
#include "gui/host/text_convert.h"
#include "gui/objects/notation.h"
#include "gui/objects/property_table.h"
#include "gui/objects/widgets.h"

namespace moruka {

namespace {

// All three text roles are set, so the colour applies to labels, edit text and button captions
// alike.
void SetFontColour(QWidget* w, unsigned colour) {
  QPalette p = w->palette();
  for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) p.setColor(role, ToQColor(colour));
  w->setPalette(p);
}

// Without auto fill, a widget does not paint its Window colour. Scroll areas paint through their
// viewport, so the viewport gets the palette and the fill as well.
void SetBackColour(QWidget* w, unsigned colour) {
  QPalette p = w->palette();
  for (auto role : {QPalette::Window, QPalette::Base, QPalette::Button}) p.setColor(role, ToQColor(colour));
  w->setPalette(p);
  w->setAutoFillBackground(true);
  if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) {
    area->viewport()->setPalette(p);
    area->viewport()->setAutoFillBackground(true);
  }
}

// A radio group takes a colour but does not read it back.
std::string ReadBackColour(Access& a) {
  QWidget* w = a.w;
  if (a.kind == okRadio) return Number(0, a.in);
  QVariant v = w->property("moruka_colour");
  if (v.isValid()) return Number(v.toUInt(), a.in);
  if (a.kind == okTrack) return Number(FromQColor(static_cast<TrackBox*>(w)->trackColour), a.in);
  if (a.kind == okAnime) return Number(FromQColor(static_cast<AnimeBox*>(w)->colour), a.in);
  if (a.kind == okForm) return Number(0xFFFFFF, a.in);
  bool window = a.kind == okLabel || a.kind == okPanel || a.kind == okCheck;
  return Number(FromQColor(w->palette().color(window ? QPalette::Window : QPalette::Base)), a.in);
}

// A form's colour fills its drawing image, which loses its picture.
void SetFormColour(Access& a, unsigned colour) {
  if (IsShip(a.node)) {
    MainForm().ClearCanvas(ToQColor(colour));
  } else if (auto* f = dynamic_cast<FormWindow*>(a.w)) {
    f->colour = ToQColor(colour);
    f->Image()->SetPicture(QImage());
    f->Image()->ResizePicture(f->size(), f->colour);
  }
}

// "#…" is a colour value, anything else an integer.
void WriteBackColour(Access& a, const std::string& raw) {
  std::string v = Evaluated(a, raw);
  // Text that starts with '#' after trimming goes to ColourValue. Anything else is read as an
  // integer and masked to 24 bits, so "-1" or text that is not a number gives 0xFFFFFF, and
  // 16777217 gives 1.
  unsigned colour = Trim(v).rfind('#', 0) == 0 ? ColourValue(v) : static_cast<unsigned>(IntOr(v, -1)) & 0xFFFFFF;
  QWidget* w = a.w;
  if (a.kind == okForm) {
    SetFormColour(a, colour);
    // Forms store the written colour too, so ReadBackColour returns it instead of the default
    // 0xFFFFFF.
    w->setProperty("moruka_colour", colour);
    return;
  }
  if (a.kind == okTrack)
    static_cast<TrackBox*>(w)->trackColour = ToQColor(colour);
  else if (a.kind == okAnime)
    static_cast<AnimeBox*>(w)->colour = ToQColor(colour);
  else
    SetBackColour(w, colour);
  // The colour is stored for radio groups as well, but ReadBackColour never looks at it for them.
  w->setProperty("moruka_colour", colour);
  w->update();
}

// Only the stored flag is read, so an object reads 0 until 透過処理 has been written.
std::string ReadTransparent(Access& a) { return Number(a.w->property("moruka_transparent").toBool() ? 1 : 0, a.in); }

void WriteTransparent(Access& a, const std::string& raw) {
  std::string v = Evaluated(a, raw);
  // Only values above zero turn transparency on; negative numbers turn it off.
  bool on = TextToNumber(v) > 0;
  QWidget* w = a.w;
  if (a.kind == okImage)
    static_cast<ImageBox*>(w)->transparent = on;
  else if (IsShip(a.node))
    MainForm().transparent = on;
  else if (auto* f = dynamic_cast<FormWindow*>(w))
    f->Image()->transparent = on;
  else if (a.kind == okLabel)
    static_cast<QLabel*>(w)->setAutoFillBackground(!on);
  else
    static_cast<AnimeBox*>(w)->transparent = on;
  Mirror(a, v);
  w->setProperty("moruka_transparent", on);
}

// Both readers return the values stored on the node, not the widget's current font.
std::string ReadFontFace(Access& a) { return Text(a.node.FontFace, a.in); }
std::string ReadFontSize(Access& a) { return Number(a.node.FontPoints, a.in); }

// A font text without a size takes 文字サイズ.
void WriteFontFace(Access& a, const std::string& raw) {
  FontSpec spec = ParseFontSpec(Evaluated(a, raw));
  THashNode* textSize = FindWord(a.in, "文字サイズ"_sj);
  // A font text with no size takes the value of the 文字サイズ word. For example, if that word holds
  // "14", the size is 14. If the word does not exist, or its value is not a number, the size is
  // 12.
  int size = spec.size > 0 ? spec.size : IntOr(textSize ? textSize->Value.str() : "12", 12);
  a.w->setFont(MakeFont(spec, size));
  a.node.FontFace = spec.face;
  a.node.FontPoints = size;
}

void WriteFontSize(Access& a, const std::string& raw) {
  int size = IntOr(Evaluated(a, raw), 9);
  QFont f = a.w->font();
  // Points are converted to pixels at 96/72, and the points are clamped to 1..1000 first. For
  // example, 9 gives 12 px, and 10 gives 13.33, which rounds to 13 px. FontPoints keeps the
  // unclamped number, so 2000 reads back as 2000.
  f.setPixelSize(std::max(1, static_cast<int>(std::lround(std::clamp(size, 1, 1000) * 96.0 / 72.0))));
  a.w->setFont(f);
  a.node.FontPoints = size;
}

std::string ReadFontColour(Access& a) {
  QVariant v = a.w->property("moruka_font_colour");
  // Without a stored colour, the palette's Text role is reported.
  return Number(v.isValid() ? v.toUInt() : FromQColor(a.w->palette().color(QPalette::Text)), a.in);
}

void WriteFontColour(Access& a, const std::string& raw) {
  // Unlike 背景色, every text goes through ColourValue, whether or not it starts with '#'.
  unsigned colour = ColourValue(Evaluated(a, raw));
  SetFontColour(a.w, colour);
  a.w->setProperty("moruka_font_colour", colour);
}

// A menu item's state is its action's.
QAction* MenuAction(const Access& a) { return a.kind == okMenu ? static_cast<MenuItemBox*>(a.w)->Action() : nullptr; }

std::string ReadVisible(Access& a) {
  if (QAction* item = MenuAction(a)) return Number(item->isVisible() ? 1 : 0, a.in);
  // A child widget that was not hidden explicitly counts as visible even while its window is
  // hidden. A window counts as visible only when it really is visible.
  return Number(a.w->isVisible() || (!a.w->isHidden() && !a.w->isWindow()) ? 1 : 0, a.in);
}

void WriteVisible(Access& a, const std::string& raw) {
  if (QAction* item = MenuAction(a))
    item->setVisible(IntOr(Evaluated(a, raw), 0) != 0);
  else
    a.w->setVisible(IntOr(Evaluated(a, raw), 0) != 0);
}

std::string ReadEnabled(Access& a) {
  QAction* item = MenuAction(a);
  return Number((item ? item->isEnabled() : a.w->isEnabled()) ? 1 : 0, a.in);
}

void WriteEnabled(Access& a, const std::string& raw) {
  if (QAction* item = MenuAction(a))
    item->setEnabled(IntOr(Evaluated(a, raw), 0) != 0);
  else
    a.w->setEnabled(IntOr(Evaluated(a, raw), 0) != 0);
}

std::string ReadHint(Access& a) { return Text(a.node.Hint, a.in); }

void WriteHint(Access& a, const std::string& raw) {
  std::string v = Evaluated(a, raw);
  // The evaluated text is kept on the node, and 読み取り returns it unchanged.
  a.node.Hint = v;
  if (QAction* item = MenuAction(a))
    item->setToolTip(Q(v));
  else
    a.w->setToolTip(Q(v));
}

// These sets decide which kinds each row accepts. 可視, 有効 and ヒント accept every kind.
constexpr Kinds kColoured = KindSet({okEdit, okCombo, okList, okMemo, okForm, okGrid, okLabel, okCheck, okPanel,
                                     okTEditor, okRadio, okScroll, okRichEdit, okTrack, okAnime});
constexpr Kinds kSeeThrough = KindSet({okImage, okForm, okLabel, okAnime});
constexpr Kinds kTakesFont = KindSet({okButton, okEdit, okCombo, okList, okMemo, okGrid, okLabel, okCheck, okRichEdit});
constexpr auto A = Outside::kFailA, Zero = Outside::kZero, EvalA = Outside::kEvalFailA, Any = Outside::kCall;

// Each row binds a property to its kinds, reader and writer. The trailing flag and the two Outside
// values are read by the property-table code.
const PropertySpec kRows[] = {
    {pBackColour, "背景色"_sj, kColoured, ReadBackColour, WriteBackColour, false, Zero, EvalA},
    {pTransparent, "透過処理"_sj, kSeeThrough, ReadTransparent, WriteTransparent, true, Zero, EvalA},
    {pFontFace, "フォント書体"_sj, kTakesFont, ReadFontFace, WriteFontFace, false, Outside::kEmpty, A},
    {pFontSize, "フォントサイズ"_sj, kTakesFont, ReadFontSize, WriteFontSize, false, Zero, A},
    {pFontColour, "フォント色"_sj, kTakesFont, ReadFontColour, WriteFontColour, false, Zero, A},
    {pVisible, "可視"_sj, kEveryKind, ReadVisible, WriteVisible, false, Any, Any},
    {pEnabled, "有効"_sj, kEveryKind, ReadEnabled, WriteEnabled, false, Any, Any},
    {pHint, "ヒント"_sj, kEveryKind, ReadHint, WriteHint, false, Any, Any},
};

}  // namespace

// The span points into the static table, so it stays valid for the life of the program.
std::span<const PropertySpec> LookProperties() { return kRows; }

}  // namespace moruka
