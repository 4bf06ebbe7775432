// Text output on pictures: 表示's lines at the text cursor, text at a point.
#include "gui/text_output.h"

#include <QFontMetrics>
#include <QPainter>

#include "core/interp.h"
#include "core/sjis.h"
#include "gui/main_window.h"
#include "gui/object_model.h"
#include "gui/notation.h"
#include "platform/encoding.h"

namespace moruka {

namespace {

// The longest text DrawShownText draws in one call, counted in bytes; longer text is cut by
// CutBytes.
constexpr std::size_t kDrawnBytes = 4096;

// The first `limit` bytes, never splitting a double-byte character.
std::string CutBytes(const std::string& s, std::size_t limit) {
  std::size_t i = 0;
  while (i < s.size()) {
    std::size_t n = CharLen(s, i);
    // A character that would cross the limit is dropped whole: with a limit of 4, three single
    // bytes followed by a two-byte character give a cut of 3 bytes.
    if (i + n > limit) break;
    i += n;
  }
  return s.substr(0, i);
}

}  // namespace

QFont DrawingFont(Interp& in) { return PreparedFont(CurrentTextStyle(in)); }

QFont PreparedFont(const TextStyle& style) {
  QFont font = style.font;
  font.setStyleStrategy(QFont::StyleStrategy(QFont::NoSubpixelAntialias | QFont::PreferQuality));
  font.setHintingPreference(QFont::PreferFullHinting);
  return font;
}

// Line spacing is 1.2 times the font height, truncated: a height of 15 gives a step of 18.
int LineStep(const QFont& font) { return static_cast<int>(1.2 * QFontMetrics(font).height()); }

QStringList TextLines(const std::string& text) {
  QString t = QString::fromStdString(Utf8FromSjis(text));
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  if (t.isEmpty()) return {};
  // Only one trailing newline is dropped, so "a\n" gives one line and "a\n\n" gives "a" and an
  // empty line; empty text gives no lines at all.
  if (t.endsWith(QLatin1Char('\n'))) t.chop(1);
  return t.split(QLatin1Char('\n'));
}

// y is the top of the first line and the baseline lies ascent below it; the result is the top of
// the line after the last.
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

void DrawShownText(Interp& in, const std::string& text) {
  TfrmMoru& ship = MainForm();
  const std::string drawn = text.size() > kDrawnBytes ? CutBytes(text, kDrawnBytes) : text;
  const TextStyle style = CurrentTextStyle(in);
  const QFont font = PreparedFont(style);
  const QColor colour = ToQColor(style.colour);
  const int step = LineStep(font);
  const QFontMetrics metrics(font);
  int y = in.CursorY;
  for (const QString& line : TextLines(drawn)) {
    // Centred lines use the main window's width, and each line is centred on its own.
    const int x = in.Centering ? (ship.width() - metrics.horizontalAdvance(line)) / 2 : in.CursorX;
    y = DrawTextLines(ship.Canvas(), font, colour, {line}, x, y, step, true);
    // Kept within the coordinates scripts can write.
    y = ClampCoordinate(y);
  }
  // The cursor is left below the last line drawn, so the next call continues from there.
  in.CursorY = y;
  ship.update();
}

}  // namespace moruka
