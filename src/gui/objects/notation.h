// The notations scripts use for GUI values: colours, fonts, points and
// rectangles. One helper each, shared by objects, properties and drawing.
//
// A colour value is red + green * 256 + blue * 65536 ("#RRGGBB" or an
// integer; other texts 0). A font text is "face｜style｜size",
// each part optional from the right; Windows face names scripts use map to
// the installed IPA fonts. Coordinates are script pixels, clamped to ±32767.
#pragma once
#include <QColor>
#include <QFont>
#include <span>
#include <string>
#include <vector>

#include "words/numbers/coordinates.h"
#include "words/script/kept_shown_text.h"

namespace moruka {

class Interp;

// "#RRGGBB" or an integer text ("$" hexadecimal allowed); anything else 0.
// Integers outside 0..16777215 keep their low 24 bits (-1 is white).
unsigned ColourValue(const std::string& text);
QColor ToQColor(unsigned colourValue);
unsigned FromQColor(const QColor& c);

struct FontSpec {
  std::string face;  // the installed font's own name, or ＭＳ ゴシック when unknown
  QString family;    // the installed family drawn with
  bool bold = false, italic = false, underline = false;
  int size = 0;  // points; 0 when the text gives none
};
FontSpec ParseFontSpec(const std::string& text);
// The Windows faces scripts name (CP932), each with the installed IPA family
// that stands in for it.
struct FontAlias {
  const char* face;
  const char* family;
};
std::span<const FontAlias> FontAliases();
// A QFont of the parsed font text at `points` (pixel size from points at 96 dpi).
QFont MakeFont(const FontSpec& spec, int points);
// How every line of text is rasterised: grey-level anti-aliasing with
// vertical-only hinting. Full hinting rounds the IPA faces' hairline
// underscore to zero rows at 9 and 12 pt, so "_" vanished; light hinting
// keeps every stroke, and the desktop's own hinting setting cannot bring
// the fault back.
void SetTextRendering(QFont& font);
// The installed family for a face name (aliases applied), or empty.
QString InstalledFamily(const std::string& face);

// The text style new objects take from 文字書体, 文字サイズ and 文字色.
struct TextStyle {
  FontSpec spec;
  QFont font;
  unsigned colour = 0;
};
TextStyle CurrentTextStyle(Interp& in);
TextStyle StyleOf(const TextStyleValues& values);

}  // namespace moruka
