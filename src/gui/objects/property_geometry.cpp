// Where an object is and how big: X, Y, 幅, 高さ (W, H), サイズ, 位置,
// 右側, 下側 and レイアウト. Menu items have no geometry. A form's width
// and height are its client area's; setting a size may re-centre the object
// in its parent and moves the placement cursor below it.
#include <QWidget>

#include "base/sjis.h"
#include "core/word_api.h"
#include "gui/host/main_window.h"
#include "gui/host/text_output.h"
#include "gui/objects/layout.h"
#include "gui/objects/property_table.h"

namespace moruka {

namespace {

// 母艦's client area lies below its menu bar; a form's is the whole widget.
QSize ClientSize(const Access& a) { return IsShip(a.node) ? MainForm().Client()->size() : a.w->size(); }

// 母艦 is resized through the main window, so the size applies to the client area below its menu bar
// and not to the whole widget.
void SetClientSize(const Access& a, QSize size) {
  if (IsShip(a.node))
    MainForm().ResizeClient(size);
  else
    a.w->resize(size);
}

// Moves the placement cursor below the object. With y 20, height 30 and gap 8, the cursor y is 58,
// and x becomes the object's x.
void AfterHeight(const Access& a) {
  CursorOf(a.in).y = ClampCoordinate(static_cast<long double>(a.w->y()) + a.w->height() + PlacementGap(a.in));
  CursorOf(a.in).x = a.w->x();
}

// Centring is horizontal only and keeps y. It needs centring switched on, a parent, and a kind
// other than form. E.g. parent 300 wide, widget 100 wide gives x 100.
void CentreInParent(const Access& a) {
  QWidget* parent = a.w->parentWidget();
  if (!CursorOf(a.in).centring || !parent || a.kind == okForm) return;
  a.w->move(static_cast<int>((parent->width() - a.w->width()) * 0.5), a.w->y());
}

std::string Point(int x, int y) { return "(" + IntText(x) + "," + IntText(y) + ")"; }

// The evaluated number is clamped, so an out-of-range value is clipped rather than raising an
// error.
int EvaluatedCoordinate(Access& a, const std::string& raw) { return ClampCoordinate(TextToNumber(Evaluated(a, raw))); }
int EvaluatedSize(Access& a, const std::string& raw) { return ClampSize(TextToNumber(Evaluated(a, raw))); }

std::string ReadX(Access& a) { return Number(a.w->x(), a.in); }
std::string ReadY(Access& a) { return Number(a.w->y(), a.in); }
void WriteX(Access& a, const std::string& raw) { a.w->move(EvaluatedCoordinate(a, raw), a.w->y()); }
void WriteY(Access& a, const std::string& raw) { a.w->move(a.w->x(), EvaluatedCoordinate(a, raw)); }

// Both read the client size, so for 母艦 the height leaves out the menu bar.
std::string ReadWidth(Access& a) { return Number(ClientSize(a).width(), a.in); }
std::string ReadHeight(Access& a) { return Number(ClientSize(a).height(), a.in); }

// A width write may re-centre but never moves the cursor; a height write moves the cursor but
// never re-centres.
void WriteWidth(Access& a, const std::string& raw) {
  SetClientSize(a, QSize(EvaluatedSize(a, raw), ClientSize(a).height()));
  CentreInParent(a);
}

void WriteHeight(Access& a, const std::string& raw) {
  SetClientSize(a, QSize(ClientSize(a).width(), EvaluatedSize(a, raw)));
  // A form's height write leaves the placement cursor alone.
  if (a.kind != okForm) AfterHeight(a);
}

// Right and bottom add the client size to x and y: x 10, y 20, 100×50 reads "(10,20,110,70)".
std::string ReadSize(Access& a) {
  QWidget* w = a.w;
  return Text("(" + IntText(w->x()) + "," + IntText(w->y()) + "," + IntText(w->x() + ClientSize(a).width()) + "," +
                  IntText(w->y() + ClientSize(a).height()) + ")",
              a.in);
}

void WriteSize(Access& a, const std::string& raw) {
  // The four values are left, top, right and bottom, and the size is their difference:
  // (10,20,110,70) gives 100×50 placed at (10,20).
  std::vector<int> r = ReadRect(a.in, raw);
  int width = ClampSize(static_cast<long double>(r[2]) - r[0]);
  int height = ClampSize(static_cast<long double>(r[3]) - r[1]);
  a.w->move(r[0], r[1]);
  SetClientSize(a, QSize(width, height));
  if (a.kind != okForm) {
    CentreInParent(a);
    // The cursor goes below the bottom as written plus the gap, not below the widget's actual
    // bottom.
    CursorOf(a.in).y = ClampCoordinate(static_cast<long double>(r[3]) + PlacementGap(a.in));
    CursorOf(a.in).x = r[0];
  }
}

std::string ReadPosition(Access& a) { return Text(Point(a.w->x(), a.w->y()), a.in); }

void WritePosition(Access& a, const std::string& raw) {
  int x, y;
  // Text that ReadPoint cannot take as a point raises 座標の指定エラー, and the widget is not moved.
  if (!ReadPoint(a.in, raw, x, y)) RaiseError("座標の指定エラー"_sj);
  a.w->move(x, y);
}

// Both add the placement gap and use the widget's full size, giving a point where the next object
// could go.
std::string ReadRight(Access& a) { return Text(Point(a.w->x() + a.w->width() + PlacementGap(a.in), a.w->y()), a.in); }
std::string ReadBelow(Access& a) { return Text(Point(a.w->x(), a.w->y() + a.w->height() + PlacementGap(a.in)), a.in); }

// An empty Layout reads as なし.
std::string ReadLayout(Access& a) { return Text(a.node.Layout.empty() ? "なし"_sj : a.node.Layout, a.in); }
void WriteLayout(Access& a, const std::string& raw) { SetLayout(a.node, Trim(Evaluated(a, raw))); }

constexpr auto A = Outside::kFailA, B = Outside::kFailB, Any = Outside::kCall;

// Outside menus, geometry reads raise message A; writes raise B, except 位置, which raises A. 右側 and
// 下側 have no writer, so WriteProperty reports them as read-only.
const PropertySpec kRows[] = {
    {pX, "X", kNotMenu, ReadX, WriteX, false, A, B},
    {pY, "Y", kNotMenu, ReadY, WriteY, false, A, B},
    {pWidth, "幅"_sj, kNotMenu, ReadWidth, WriteWidth, false, A, B},
    {pHeight, "高さ"_sj, kNotMenu, ReadHeight, WriteHeight, false, A, B},
    {pW, "W", kNotMenu, ReadWidth, WriteWidth, false, A, B},
    {pH, "H", kNotMenu, ReadHeight, WriteHeight, false, A, B},
    {pSize, "サイズ"_sj, kNotMenu, ReadSize, WriteSize, false, A, B},
    {pPos, "位置"_sj, kNotMenu, ReadPosition, WritePosition, false, A, A},
    {pRight, "右側"_sj, kNotMenu, ReadRight, nullptr, false, A, Any},
    {pBelow, "下側"_sj, kNotMenu, ReadBelow, nullptr, false, A, Any},
    {pLayout, "レイアウト"_sj, kEveryKind, ReadLayout, WriteLayout, false, Any, Any},
};

}  // namespace

std::span<const PropertySpec> GeometryProperties() { return kRows; }

}  // namespace moruka
