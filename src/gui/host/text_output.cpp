// Text output on pictures: 表示's lines at the text cursor, text at a point.
#include "gui/host/text_output.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>

#include "base/sjis.h"
#include "core/word_api.h"
#include "gui/host/main_window.h"
#include "gui/objects/notation.h"
#include "gui/objects/object_model.h"
#include "platform/encoding.h"
#include "words/script/kept_shown_text.h"

namespace moruka {

QFont DrawingFont(Interp& in) { return PreparedFont(CurrentTextStyle(in)); }

QFont PreparedFont(const TextStyle& style) {
  QFont font = style.font;
  SetTextRendering(font);
  return font;
}

int LineStep(const QFont& font) { return static_cast<int>(1.2 * QFontMetrics(font).height()); }

QStringList TextLines(const std::string& text) {
  QString t = QString::fromStdString(Utf8FromSjis(text));
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  if (t.isEmpty()) return {};
  if (t.endsWith(QLatin1Char('\n'))) t.chop(1);
  return t.split(QLatin1Char('\n'));
}

int DrawTextLines(QImage& image, const QFont& font, const QColor& colour, const QStringList& lines, int x, int y,
                  int step, bool smooth) {
  QPainter p(&image);
  p.setRenderHint(QPainter::TextAntialiasing, smooth);
  p.setRenderHint(QPainter::Antialiasing, smooth);
  p.setFont(font);
  p.setPen(colour);
  const int ascent = QFontMetrics(font).ascent();
  for (const QString& line : lines) {
    // Far outside the picture nothing shows; Qt need not lay it out.
    if (y > -step && y < image.height() + step && x < image.width()) p.drawText(x, y + ascent, line);
    y += step;
  }
  return y;
}

void DrawSmoothLine(QImage& image, const QFont& font, const QColor& colour, const QString& line, int x, int y) {
  // The text in white on black at three times the size is the coverage mask.
  QFont big = font;
  big.setPixelSize(std::max(1, (font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize()) * 3));
  big.setStyleStrategy(QFont::NoAntialias);
  const QFontMetrics m(big);
  if (x >= image.width() || y >= image.height()) return;
  // Only what can land on the picture is drawn: the mask stays small.
  QString shown = line;
  const int room = 3 * (image.width() - std::max(x, 0) + 2);
  while (shown.size() > 1 && m.horizontalAdvance(shown) > room + 3 * m.maxWidth()) shown.chop(shown.size() / 2);
  // The text covers mask columns and rows 3 .. 3 + size - 1; the last small
  // pixel (w - 1, h - 1) reads mask pixels up to 3w - 2 and 3h - 2, so the
  // box reaches past the text's last column and row and none is cut off.
  const int w = (m.horizontalAdvance(shown) + 3) / 3 + 1, h = (m.height() + 3) / 3 + 1;
  if (static_cast<long long>(w) * h > 16'000'000) return;
  QImage mask(3 * w, 3 * h, QImage::Format_RGB32);
  mask.fill(Qt::black);
  {
    QPainter p(&mask);
    p.setFont(big);
    p.setPen(Qt::white);
    p.drawText(3, 3 + m.ascent(), shown);
  }
  const int cr = colour.red(), cg = colour.green(), cb = colour.blue();
  for (int i = 1; i <= h - 1; ++i) {
    const int dy = y + i - 1;
    if (dy < 0 || dy >= image.height()) continue;
    for (int j = 1; j <= w - 1; ++j) {
      const int dx = x + j - 1;
      if (dx < 0 || dx >= image.width()) continue;
      int sum = 0;
      for (int my = 3 * i - 1; my <= 3 * i + 1; ++my)
        for (int mx = 3 * j - 1; mx <= 3 * j + 1; ++mx) sum += qBlue(mask.pixel(mx, my));
      const int u = sum / 9;
      if (u == 0) continue;
      const QRgb old = image.pixel(dx, dy);
      auto mix = [u](int o, int c) { return (o * (256 - u) + u * c) >> 8; };
      image.setPixel(dx, dy, qRgb(mix(qRed(old), cr), mix(qGreen(old), cg), mix(qBlue(old), cb)));
    }
  }
}

namespace {

QStringList ShownLines(const std::string& text) { return TextLines(text.substr(0, CharSafeCut(text, kShownBytes))); }

// Draws `lines` from the text cursor on, or (`draw` false) only moves the
// cursor past them.
void ShowLines(Interp& in, const TextStyle& style, const QStringList& lines, qsizetype count, bool draw) {
  TfrmMoru& ship = MainForm();
  const QFont font = PreparedFont(style);
  const QColor colour = ToQColor(style.colour);
  const int step = LineStep(font);
  const QFontMetrics metrics(font);
  TextCursor& cursor = CursorOf(in);
  int y = cursor.y;
  for (qsizetype i = 0; i < count; ++i) {
    if (draw) {
      const QString& line = lines[i];
      const int x = cursor.centring ? (ship.width() - metrics.horizontalAdvance(line)) / 2 : cursor.x;
      y = DrawTextLines(ship.Canvas(), font, colour, {line}, x, y, step, true);
    } else {
      y += step;
    }
    // Kept within the coordinates scripts can write.
    y = ClampCoordinate(y);
    if (!draw && y == kMaxCoordinate) break;
  }
  cursor.y = y;
  ship.update();
}

}  // namespace

void DrawShownText(Interp& in, const std::string& text) {
  const QStringList lines = ShownLines(text);
  ShowLines(in, CurrentTextStyle(in), lines, lines.size(), true);
}

void DrawKeptShownTexts(Interp& in) {
  KeptShownTexts& kept = KeptShownTextsOf(in);
  std::vector<KeptShownTexts::Entry> entries = std::move(kept.entries);
  kept.entries.clear();
  kept.keptBytes = 0;
  for (const KeptShownTexts::Entry& e : entries) {
    const TextStyle style = StyleOf(e.style);
    if (!e.text.empty()) {
      const QStringList lines = TextLines(e.text);
      ShowLines(in, style, lines, lines.size(), true);
    } else {
      ShowLines(in, style, {}, static_cast<qsizetype>(std::min<std::size_t>(e.lines, kMaxCoordinate + 1)), false);
    }
  }
}

}  // namespace moruka
