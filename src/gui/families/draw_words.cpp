// Drawing words: pen and brush styles, the shapes on 母艦 and on image
// objects, points and colours, RGB and CMYK, the text cursor, 画面クリア and
// text at a point of an image.
//
// Coordinates are read as points "(x,y)" and rectangles "(x1,y1,x2,y2)",
// clamped to ±32767; shapes outside a picture are clipped.
#include "gui/families/draw_words.h"

#include <QPainter>
#include <cmath>

#include "base/sjis.h"
#include "core/faults.h"
#include "gui/host/main_window.h"
#include "gui/host/text_output.h"
#include "gui/images/draw_target.h"
#include "gui/objects/notation.h"
#include "gui/objects/object_model.h"

namespace moruka {

namespace {

// The pen and brush styles of the run, both 0 at its start.
struct DrawState : FamilyState {
  // Both styles start at index 0 (solid pen, solid fill) and change only through the two style
  // words.
  int penStyle = psSolid;
  int brushStyle = bsSolid;
};

// The position of each name is the style number stored in DrawState.
const char* const kPenStyleNames[kPenStyles] = {"実線"_sj, "破線"_sj, "点線"_sj, "点破線"_sj, "点々破線"_sj, "透明"_sj};
const char* const kBrushStyleNames[kBrushStyles] = {"べた"_sj,     "透明"_sj,     "横線"_sj,   "縦線"_sj,
                                                    "左斜め線"_sj, "右斜め線"_sj, "十字線"_sj, "斜め十字線"_sj};

std::string Variable(Interp& in, const char* name) {
  THashNode* w = FindWord(in, name);
  // A variable with no word yields an empty string.
  return w ? w->Value : std::string();
}

// A point argument: "(x,y)" as written (the sentence reader leaves "x,y"),
// or a value holding one.
QPoint PointArg(Interp& in, const std::string& raw) {
  int x = 0, y = 0;
  ReadPointArgument(in, raw, x, y);
  return QPoint(x, y);
}

QRect RectArg(Interp& in, const std::string& raw) {
  std::vector<int> r = ReadRect(in, raw);
  // ReadRect's four values are two corners, turned into a box by BoxOf.
  return BoxOf(r[0], r[1], r[2], r[3]);
}

// The object named by an argument as written; `omitted`: the value of それ.
std::string ObjectArg(Interp& in, const std::string& raw, bool omitted) {
  // When the object is omitted, the raw text is evaluated as a term; otherwise it is read as an
  // object name with surrounding quotes removed.
  if (omitted) return Trim(EvaluateTerm(in, raw));
  return Unquote(Trim(ObjectNameOf(in, raw)));
}

// Polygon points, one "(x,y)" per line; blank lines skipped.
std::vector<QPoint> PointLines(Interp& in, const std::string& text) {
  std::vector<QPoint> points;
  std::size_t from = 0;
  // Lines are split on LF and each is trimmed. Empty text gives no points; "(1,2)\n\n(3,4)" gives
  // two.
  while (from <= text.size()) {
    std::size_t end = text.find('\n', from);
    std::string line = Trim(text.substr(from, end == std::string::npos ? std::string::npos : end - from));
    if (!line.empty()) {
      int x = 0, y = 0;
      // One bad line raises an error and stops the whole word, so nothing is drawn.
      if (!ReadPoint(in, line, x, y)) RaiseError("座標の指定エラー"_sj);
      points.emplace_back(x, y);
    }
    if (end == std::string::npos) break;
    from = end + 1;
  }
  return points;
}

// ---- styles ----

int StyleIndex(const std::string& name, const char* const* names, int count) {
  // The trimmed name must match exactly; an unknown name falls back to style 0.
  const std::string t = Trim(name);
  for (int i = 0; i < count; ++i)
    if (t == names[i]) return i;
  return 0;
}

void SetPenStyle(Interp& in, THashNode& word) {
  State<DrawState>(in).penStyle = StyleIndex(Args(in, word).Text(0), kPenStyleNames, kPenStyles);
}

void SetBrushStyle(Interp& in, THashNode& word) {
  State<DrawState>(in).brushStyle = StyleIndex(Args(in, word).Text(0), kBrushStyleNames, kBrushStyles);
}

// ---- shapes on 母艦 ----

// The から and へ arguments of a shape word, raw; `omitted`: から was left
// out (lines then start at the text cursor, boxes take へ as a rectangle).
struct TwoPoints {
  bool omitted;
  std::string from, to;
};

TwoPoints ReadTwo(const Args& a, std::size_t first) { return {a.FirstOmitted(), a.Raw(first), a.Raw(first + 1)}; }

void LineOn(Interp& in, const DrawTarget& t, const TwoPoints& p) {
  // With から omitted, the line starts at the text cursor's position.
  const QPoint from = p.omitted ? QPoint(CursorOf(in).x, CursorOf(in).y) : PointArg(in, p.from);
  const QPoint to = PointArg(in, p.to);
  DrawLine(*t.image, CurrentShapeStyle(in), from, to);
  t.Changed();
}

QRect BoxArgs(Interp& in, const TwoPoints& p) {
  // With から omitted, the へ argument is read as a whole rectangle "(x1,y1,x2,y2)".
  if (p.omitted) return RectArg(in, p.to);
  const QPoint a = PointArg(in, p.from), b = PointArg(in, p.to);
  return BoxOf(a.x(), a.y(), b.x(), b.y());
}

void Line(Interp& in, THashNode& word) {
  Args a(in, word);
  LineOn(in, MainTarget(), ReadTwo(a, 0));
}

void Rectangle(Interp& in, THashNode& word) {
  Args a(in, word);
  const QRect box = BoxArgs(in, ReadTwo(a, 0));
  DrawTarget t = MainTarget();
  DrawRectangle(*t.image, CurrentShapeStyle(in), box);
  t.Changed();
}

void Ellipse(Interp& in, THashNode& word) {
  Args a(in, word);
  const QRect box = BoxArgs(in, ReadTwo(a, 0));
  DrawTarget t = MainTarget();
  DrawEllipse(*t.image, CurrentShapeStyle(in), box);
  t.Changed();
}

QSize CornerArg(Interp& in, const std::string& raw) {
  const QPoint c = PointArg(in, raw);
  // The point's x and y become the corner's width and height.
  return QSize(c.x(), c.y());
}

void RoundRect(Interp& in, THashNode& word) {
  Args a(in, word);
  const TwoPoints p = ReadTwo(a, 0);
  const QRect box = BoxArgs(in, p);
  // The third raw argument gives the corner size.
  const QSize corner = CornerArg(in, a.Raw(2));
  DrawTarget t = MainTarget();
  DrawRoundRect(*t.image, CurrentShapeStyle(in), box, corner);
  t.Changed();
}

void Polygon(Interp& in, THashNode& word) {
  std::vector<QPoint> points = PointLines(in, Args(in, word).Text(0));
  // Fewer than 3 points raises an error before anything is drawn.
  if (points.size() < 3) RaisePlain("多角形を使うときは、座標配列を３つ以上指定する必要があります。"_sj);
  DrawTarget t = MainTarget();
  DrawPolygon(*t.image, CurrentShapeStyle(in), points);
  t.Changed();
}

// ---- shapes on image objects ----

void LineOnImage(Interp& in, THashNode& word) {
  Args a(in, word);
  DrawTarget t = ImageTarget(in, ObjectArg(in, a.Raw(0), a.FirstOmitted()));
  // The omitted flag here refers to the object, so the line always has an explicit start point.
  LineOn(in, t, {false, a.Raw(1), a.Raw(2)});
}

void RectangleOnImage(Interp& in, THashNode& word) {
  Args a(in, word);
  DrawTarget t = ImageTarget(in, ObjectArg(in, a.Raw(0), a.FirstOmitted()));
  const QRect box = BoxArgs(in, {false, a.Raw(1), a.Raw(2)});
  DrawRectangle(*t.image, CurrentShapeStyle(in), box);
  t.Changed();
}

void EllipseOnImage(Interp& in, THashNode& word) {
  Args a(in, word);
  DrawTarget t = ImageTarget(in, ObjectArg(in, a.Raw(0), a.FirstOmitted()));
  const QRect box = BoxArgs(in, {false, a.Raw(1), a.Raw(2)});
  DrawEllipse(*t.image, CurrentShapeStyle(in), box);
  t.Changed();
}

void RoundRectOnImage(Interp& in, THashNode& word) {
  Args a(in, word);
  DrawTarget t = ImageTarget(in, ObjectArg(in, a.Raw(0), a.FirstOmitted()));
  const QRect box = BoxArgs(in, {false, a.Raw(1), a.Raw(2)});
  const QSize corner = CornerArg(in, a.Raw(3));
  DrawRoundRect(*t.image, CurrentShapeStyle(in), box, corner);
  t.Changed();
}

void PolygonOnImage(Interp& in, THashNode& word) {
  Args a(in, word);
  DrawTarget t = ImageTarget(in, ObjectArg(in, a.Raw(0), a.FirstOmitted()));
  std::vector<QPoint> points = PointLines(in, a.Text(1));
  // The image variant uses its own message and RaiseError instead of RaisePlain.
  if (points.size() < 3) RaiseError("多角形描画で座標配列は３つ以上必要です。"_sj);
  DrawPolygon(*t.image, CurrentShapeStyle(in), points);
  t.Changed();
}

// ---- points and colours ----

// 点描画 and 座標色取得 ignore every failure: nothing raised, nothing logged.
// The surface of the object argument (母艦 when omitted), and the point.
bool SurfacePoint(Interp& in, THashNode& word, DrawTarget& t, QPoint& p) {
  Args a(in, word);
  if (a.FirstOmitted()) {
    t = MainTarget();
  } else {
    std::string name;
    try {
      name = ObjectArg(in, a.Raw(0), false);
    } catch (const RunError&) {
      return false;
    }
    TObjNode* node = GuiStateOf(in).FindObject(name);
    if (!node) return false;
    t = CanvasOf(*node);
  }
  int x = 0, y = 0;
  // A literal point is tried first; failing that, the argument is evaluated and its value read as
  // a point.
  if (!ReadPoint(in, a.Raw(1), x, y)) {
    try {
      if (!ReadPoint(in, Trim(EvaluateTerm(in, a.Raw(1))), x, y)) return false;
    } catch (const RunError&) {
      return false;
    }
  }
  p = QPoint(x, y);
  // Succeeds only when the surface has an image to read or write.
  return t.image != nullptr;
}

void SetPoint(Interp& in, THashNode& word) {
  DrawTarget t;
  QPoint p;
  // A point outside the image is ignored.
  if (!SurfacePoint(in, word, t, p) || !t.image->valid(p)) return;
  // The pen colour is read from ペン色 on every call.
  t.image->setPixelColor(p, ToQColor(ColourValue(Variable(in, "ペン色"_sj))));
  t.Changed();
}

// The colour at a point as decimal, -1 when there is none there.
void PointColour(Interp& in, THashNode& word) {
  DrawTarget t;
  QPoint p;
  long long colour = -1;
  if (SurfacePoint(in, word, t, p)) {
    // A widget with an overlay is read from its rendered grab, so the colour includes whatever the
    // overlay shows.
    if (t.overlay && t.control) {
      // A Qt widget with its overlay: read it as rendered.
      QImage shown = t.control->grab().toImage();
      if (shown.valid(p)) colour = FromQColor(shown.pixelColor(p));
    } else if (t.image->valid(p)) {
      colour = FromQColor(t.image->pixelColor(p));
    }
  }
  // The result stays -1 when the surface, the point or the pixel is missing.
  SetResultNumber(in, static_cast<Num>(colour));
}

int64_t Truncated(Num v) {
  // Values that are not finite or lie beyond about ±9.2e18 raise the range error, so the int64
  // cast stays defined.
  if (!std::isfinite(static_cast<double>(v)) || v >= 9.2e18L || v <= -9.2e18L) RaisePlain(fault::kRange);
  return static_cast<int64_t>(v);
}

void Rgb(Interp& in, THashNode& w) {
  Args a(in, w);
  int64_t c[3];
  for (int i = 0; i < 3; ++i) {
    c[i] = Truncated(a.Number(static_cast<std::size_t>(i)));
    // Below -1 is an argument error, exactly -1 is a range error, and anything else keeps its low
    // byte (300 becomes 44). RGB 255, 128, 0 gives 255 + 128 × 256 = 33023.
    if (c[i] < -1) RaiseError("\"%s\"命令の引数に誤りがあります。"_sj, {WordName(in, w)});
    if (c[i] == -1) RaisePlain(fault::kRange);
    c[i] &= 0xFF;
  }
  SetResultNumber(in, static_cast<Num>(c[0] + c[1] * 256 + c[2] * 65536));
}

void Cmyk(Interp& in, THashNode& word) {
  Args a(in, word);
  int64_t v[4];
  for (int i = 0; i < 4; ++i) {
    v[i] = Truncated(a.Number(static_cast<std::size_t>(i)));
    if (v[i] < 0 || v[i] > 255) RaisePlain(fault::kRange);
  }
  // Each channel is 255 − (ink + K), floored at 0. With C, M and Y at 0 and K at 55 each channel
  // is 200, giving 200 + 51200 + 13107200 = 13158600.
  auto part = [&](int64_t ink) { return ink + v[3] >= 255 ? 0 : 255 - (ink + v[3]); };
  SetResultNumber(in, static_cast<Num>(part(v[0]) + part(v[1]) * 256 + part(v[2]) * 65536));
}

// ---- the text cursor and the window ----

void Move(Interp& in, THashNode& word) {
  const QPoint p = PointArg(in, Args(in, word).Raw(0));
  CursorOf(in).x = p.x();
  CursorOf(in).y = p.y();
}

// Only the flag is set; text output reads it.
void Centre(Interp& in, THashNode&) { CursorOf(in).centring = true; }
void Uncentre(Interp& in, THashNode&) { CursorOf(in).centring = false; }

// The colour of 母艦 (white until its colour is set).
unsigned ShipColour() {
  QVariant v = MainForm().property("moruka_colour");
  // The colour is kept as a window property written by ClearScreen; with none set, it is white.
  return v.isValid() ? v.toUInt() : 0xFFFFFF;
}

void ClearScreen(Interp& in, THashNode& word) {
  Args a(in, word);
  // An omitted colour repeats the last clear's colour, and the chosen colour is stored for the
  // next one.
  const unsigned colour = a.FirstOmitted() ? ShipColour() : ColourValue(a.Text(0));
  MainForm().ClearCanvas(ToQColor(colour));
  MainForm().setProperty("moruka_colour", colour);
  // Clearing puts the text cursor back at (10,10).
  CursorOf(in).x = CursorOf(in).y = 10;
}

// ---- text at a point of an image ----

void TextOnImage(Interp& in, THashNode& word, bool smooth) {
  Args a(in, word);
  DrawTarget t = ImageTarget(in, ObjectArg(in, a.Raw(0), a.FirstOmitted()));
  const QPoint at = PointArg(in, a.Raw(1));
  // Tabs are expanded with the run's tab width before the text is split into lines.
  const std::string text = ExpandTabs(a.Text(2), TabWidth(in));
  const TextStyle style = CurrentTextStyle(in);
  const QFont font = PreparedFont(style);
  const int step = LineStep(font);
  const QStringList lines = TextLines(text);
  if (smooth) {
    for (int k = 0; k < lines.size(); ++k)
      DrawSmoothLine(*t.image, font, ToQColor(style.colour), lines[k], at.x(),
                     ClampCoordinate(at.y() + static_cast<long long>(k) * step));
  } else {
    // The plain variant hands all lines to one call with the same step.
    DrawTextLines(*t.image, font, ToQColor(style.colour), lines, at.x(), at.y(), step, false);
  }
  t.Changed();
}

void PlainText(Interp& in, THashNode& word) { TextOnImage(in, word, false); }
void SmoothText(Interp& in, THashNode& word) { TextOnImage(in, word, true); }

// Each entry binds a word name to its handler.
const WordDef kWords[] = {
    {"ペンスタイル設定"_sj, SetPenStyle},
    {"塗りスタイル設定"_sj, SetBrushStyle},
    {"線"_sj, Line},
    {"四角形"_sj, Rectangle},
    {"円形"_sj, Ellipse},
    {"角丸四角形"_sj, RoundRect},
    {"多角形"_sj, Polygon},
    {"線描画"_sj, LineOnImage},
    {"四角形描画"_sj, RectangleOnImage},
    {"円形描画"_sj, EllipseOnImage},
    {"角丸四角形描画"_sj, RoundRectOnImage},
    {"多角形描画"_sj, PolygonOnImage},
    {"点描画"_sj, SetPoint},
    {"座標色取得"_sj, PointColour},
    {"RGB", Rgb},
    {"CMYK", Cmyk},
    {"移動"_sj, Move},
    {"センタリング"_sj, Centre},
    {"センタリング解除"_sj, Uncentre},
    {"画面クリア"_sj, ClearScreen},
    {"文字表示"_sj, PlainText},
    {"文字描画"_sj, SmoothText},
};

}  // namespace

ShapeStyle CurrentShapeStyle(Interp& in) {
  ShapeStyle s;
  const DrawState& state = State<DrawState>(in);
  s.pen = ToQColor(ColourValue(Variable(in, "ペン色"_sj)));
  int64_t width = 1;
  // An unparsable ペン太さ counts as 1; the width is then clamped to [0, kMaxPenWidth].
  if (!ParseIntegerText(Trim(Variable(in, "ペン太さ"_sj)), width)) width = 1;
  s.penWidth = static_cast<int>(std::clamp<int64_t>(width, 0, kMaxPenWidth));
  s.penStyle = state.penStyle;
  s.brush = ToQColor(ColourValue(Variable(in, "塗り色"_sj)));
  s.brushStyle = state.brushStyle;
  return s;
}

const WordFamily kDrawFamily{"draw", kWords, kNoState, kActsOutside, kNeedsWindowSystem};

}  // namespace moruka
