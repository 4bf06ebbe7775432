// Text on pictures: 表示 at the text cursor of 母艦, and the text words
// that write at a point of an image object (文字表示, 文字描画).
//
// The font is the current text style (文字書体, 文字サイズ, 文字色) in
// pixels at 96 dpi, without subpixel anti-aliasing. A line is placed by its
// top-left corner; lines step by the whole part of 1.2 × the font's height
// (ascent + descent).
#pragma once
#include <QFont>
#include <QImage>
#include <QStringList>
#include <string>

#include "core/word_api.h"

namespace moruka {

// The placement and text cursor of the run: where 表示 writes next and where
// the next object goes (10, 10 at its start), and whether both are centred
// across 母艦 (センタリング).
struct TextCursor : FamilyState {
  int x = 10, y = 10;
  bool centring = false;
};
inline TextCursor& CursorOf(Interp& in) { return State<TextCursor>(in); }

// The prepared text font of the run (the current text style).
QFont DrawingFont(Interp& in);
struct TextStyle;
QFont PreparedFont(const TextStyle& style);
// The whole part of 1.2 × the height of `font`.
int LineStep(const QFont& font);
// A CP932 text split into lines at CR LF, CR or LF; a final line break
// adds no empty line, and an empty text has none.
QStringList TextLines(const std::string& text);

// 表示 on 母艦: the text (tabs already expanded; longer than 4096 bytes it
// is cut there) drawn line by line from the text cursor, centred across the
// client area when centring is on; the cursor ends below the last line.
void DrawShownText(Interp& in, const std::string& text);
// Draws what 表示 wrote before the window system started (KeepShownText
// of words/kept_shown_text.h), so the picture and the text cursor come out
// as if it had been drawn at once.
void DrawKeptShownTexts(Interp& in);

// Lines of text at (x, y) on `image`, stepping by `step`; `smooth` draws
// them anti-aliased (grey levels only), else aliased. Returns the y below.
int DrawTextLines(QImage& image, const QFont& font, const QColor& colour, const QStringList& lines, int x, int y,
                  int step, bool smooth);

// One line anti-aliased by coverage: the text is drawn in white on black at
// three times the size, and each pixel of the picture from (x, y) on is
// blended toward `colour` by the mean of its 3 × 3 mask pixels.
void DrawSmoothLine(QImage& image, const QFont& font, const QColor& colour, const QString& line, int x, int y);

}  // namespace moruka
