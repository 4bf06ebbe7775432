// Printing words: the one-shot prints of 母艦, an image and a text, the
// setup dialog and the page size, and a page drawn in printer pixels
// between プリンタ描画開始 and プリンタ描画終了.
//
// Pens keep ペン太さ in printer pixels; fonts take 文字サイズ in points on
// the printer (a 12-point em is 100 pixels at 600 dpi). Text is placed by
// its top-left corner, as on screens.
#include "gui/families/printing_words.h"

#include <QFontMetrics>
#include <algorithm>

#include "base/sjis.h"
#include "gui/families/draw_words.h"
#include "gui/families/printing_job.h"
#include "gui/host/main_window.h"
#include "gui/host/text_convert.h"
#include "gui/host/text_output.h"
#include "gui/images/image_load.h"
#include "gui/objects/notation.h"
#include "gui/objects/object_model.h"
#include "gui/objects/widgets.h"

namespace moruka {

namespace {

Qt::PenStyle QtPenStyle(int style) {
  switch (style) {
    case psDash:
      return Qt::DashLine;
    case psDot:
      return Qt::DotLine;
    case psDashDot:
      return Qt::DashDotLine;
    case psDashDotDot:
      return Qt::DashDotDotLine;
    case psClear:
      return Qt::NoPen;
    default:
      return Qt::SolidLine;
  }
}

// The open job's surface with the printer pen: the main drawing pen's
// colour, width and style. The brush stays the printer's own.
QPainter& PenSurface(Interp& in) {
  QPainter& p = PrinterOf(in).Surface();
  const ShapeStyle s = CurrentShapeStyle(in);
  QPen pen(s.pen, std::max(1, s.penWidth), QtPenStyle(s.penStyle), Qt::RoundCap, Qt::RoundJoin);
  p.setPen(pen);
  return p;
}

// The printer font takes the current text style, sized in points.
PrinterState& PreparedPrinter(Interp& in) {
  PrinterState& printer = PrinterOf(in);
  const TextStyle style = CurrentTextStyle(in);
  QFont f = style.font;
  f.setPointSize(std::clamp(style.spec.size, 1, 1000));
  printer.font = f;
  printer.textColour = ToQColor(style.colour);
  return printer;
}

QFontMetrics PrinterMetrics(PrinterState& printer) { return QFontMetrics(printer.font, &printer.Printer()); }

QPoint PointArg(Interp& in, const std::string& raw) {
  int x = 0, y = 0;
  ReadPointArgument(in, raw, x, y);
  return QPoint(x, y);
}

// The から and へ corners; an omitted から reads its point from それ.
QRect BoxArgs(Interp& in, THashNode& word) {
  Args a(in, word);
  const QPoint from = PointArg(in, a.Raw(0)), to = PointArg(in, a.Raw(1));
  return QRect(from, to).normalized().adjusted(0, 0, -1, -1);
}

// A one-shot word's title: 母艦's caption.
std::string Caption() { return S(MainForm().windowTitle()); }

// ---- one-shot prints ----

void PrintShip(Interp& in, THashNode&) {
  if (!PrinterOf(in).Confirm()) return;
  TfrmMoru& ship = MainForm();
  ship.activateWindow();
  HostOf(in).PumpEvents();
  PrintPicture(in, ship.grab().toImage(), Caption());
}

void PrintImage(Interp& in, THashNode& word) {
  Args a(in, word);
  if (!PrinterOf(in).Confirm()) return;
  std::string name = Unquote(Trim(ObjectNameOf(in, a.Raw(0))));
  if (!FindWord(in, name)) name = Trim(a.Text(0));
  TObjNode* node = GuiStateOf(in).FindObject(name);
  if (!node || node->Kind != okImage || !node->Control)
    RaiseError("オブジェクト\"%s\"は、作成されていません。"_sj, {name});
  PrintPicture(in, static_cast<ImageBox*>(node->Control.data())->Picture(), Caption());
}

// The longest start of `line` that fits `width` pixels.
QString FittingStart(const QFontMetrics& m, const QString& line, int width) {
  if (m.horizontalAdvance(line) <= width) return line;
  int lo = 0, hi = static_cast<int>(line.size());
  while (lo < hi) {
    const int mid = (lo + hi + 1) / 2;
    if (m.horizontalAdvance(line.left(mid)) <= width)
      lo = mid;
    else
      hi = mid - 1;
  }
  return line.left(lo);
}

void PrintText(Interp& in, THashNode& word) {
  const QStringList lines = TextLines(ExpandTabs(Args(in, word).Text(0), TabWidth(in)));
  PrinterState& printer = PrinterOf(in);
  if (!printer.Confirm()) return;
  printer.Begin(S(printer.Printer().docName()));
  QPainter& p = printer.Surface();
  p.setFont(printer.font);
  p.setPen(printer.textColour);
  const QFontMetrics m = PrinterMetrics(printer);
  const int width = printer.Printer().width(), height = printer.Printer().height();
  int y = 0;
  for (const QString& line : lines) {
    if (y > 0 && y + m.height() > height) {
      printer.NewPage();
      y = 0;
    }
    p.drawText(0, y + m.ascent(), FittingStart(m, line, width));
    y += m.height();
  }
  printer.End();
}

// ---- the setup dialog and the page ----

void Setup(Interp& in, THashNode&) { SetResultNumber(in, PrinterOf(in).Confirm() ? 1 : 0); }
void PageHeight(Interp& in, THashNode&) { SetResultNumber(in, PrinterOf(in).Printer().height()); }
void PageWidth(Interp& in, THashNode&) { SetResultNumber(in, PrinterOf(in).Printer().width()); }
void BeginJob(Interp& in, THashNode& word) { PrinterOf(in).Begin(Args(in, word).Text(0)); }
void EndJob(Interp& in, THashNode&) { PrinterOf(in).End(); }

// ---- a page in printer pixels ----

void Line(Interp& in, THashNode& word) {
  Args a(in, word);
  const QPoint from = PointArg(in, a.Raw(0)), to = PointArg(in, a.Raw(1));
  PenSurface(in).drawLine(from, to);
}

void Rectangle(Interp& in, THashNode& word) {
  const QRect box = BoxArgs(in, word);
  PenSurface(in).drawRect(box);
}

void Ellipse(Interp& in, THashNode& word) {
  const QRect box = BoxArgs(in, word);
  PenSurface(in).drawEllipse(box);
}

// One line: CR and LF draw nothing.
QString OneLine(Interp& in, const std::string& text) {
  QString t = Q(ExpandTabs(text, TabWidth(in)));
  t.remove(QLatin1Char('\r'));
  t.remove(QLatin1Char('\n'));
  return t;
}

void Text(Interp& in, THashNode& word) {
  Args a(in, word);
  const QPoint at = PointArg(in, a.Raw(1));
  const QString text = OneLine(in, a.Text(0));
  PrinterState& printer = PreparedPrinter(in);
  QPainter& p = printer.Surface();
  p.setFont(printer.font);
  p.setPen(printer.textColour);
  p.drawText(at.x(), at.y() + PrinterMetrics(printer).ascent(), text);
}

void Picture(Interp& in, THashNode& word) {
  Args a(in, word);
  const std::vector<int> r = ReadRect(in, a.Raw(1));
  const QImage picture = LoadImage(in, a.Text(0));
  QPainter& p = PrinterOf(in).Surface();
  if (!picture.isNull())
    p.drawImage(QRect(QPoint(r[0], r[1]), QPoint(r[2], r[3])).normalized().adjusted(0, 0, -1, -1),
                picture.convertToFormat(QImage::Format_RGB888));
}

void TextWidth(Interp& in, THashNode& word) {
  const QString text = OneLine(in, Args(in, word).Text(0));
  SetResultNumber(in, PrinterMetrics(PreparedPrinter(in)).horizontalAdvance(text));
}

void TextHeight(Interp& in, THashNode& word) {
  Args(in, word).Text(0);  // evaluated: one line is one font height
  SetResultNumber(in, PrinterMetrics(PreparedPrinter(in)).height());
}

const WordDef kWords[] = {
    {"母艦印刷"_sj, PrintShip},        {"イメージ印刷"_sj, PrintImage},      {"簡易印刷"_sj, PrintText},
    {"プリンタ設定"_sj, Setup},        {"用紙縦サイズ取得"_sj, PageHeight},  {"用紙横サイズ取得"_sj, PageWidth},
    {"プリンタ描画開始"_sj, BeginJob}, {"プリンタ描画終了"_sj, EndJob},      {"プリンタ線"_sj, Line},
    {"プリンタ四角形"_sj, Rectangle},  {"プリンタ円形"_sj, Ellipse},         {"プリンタ文字描画"_sj, Text},
    {"プリンタ画像描画"_sj, Picture},  {"プリンタ文字幅取得"_sj, TextWidth}, {"プリンタ文字高取得"_sj, TextHeight},
};

}  // namespace

const WordFamily kPrintingFamily{"printing", kWords, kNoState, kActsOutside, kNeedsWindowSystem};

}  // namespace moruka
