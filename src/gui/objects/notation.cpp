// Colour, font and coordinate notations.
#include "gui/objects/notation.h"

#include <QFontDatabase>
#include <QHash>
#include <cmath>

#include "base/sjis.h"
#include "base/sjis_literal.h"
#include "base/text_kana.h"
#include "core/word_api.h"
#include "platform/encoding.h"

namespace moruka {

// The result keeps red in the low byte, as ToQColor and FromQColor expect. Example: "#FF8000"
// gives rgb 0xFF8000, which is returned as 0x0080FF.
unsigned ColourValue(const std::string& text) {
  std::string t = Trim(text);
  // Only a text of exactly seven characters takes this branch. A bad hex digit gives 0; any other
  // length falls through to the integer parse.
  if (t.size() == 7 && t[0] == '#') {
    unsigned rgb = 0;
    for (std::size_t i = 1; i < 7; ++i) {
      int d = HexDigitValue(t[i]);
      if (d < 0) return 0;
      rgb = rgb * 16 + static_cast<unsigned>(d);
    }
    return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
  }
  int64_t n;
  if (!ParseIntegerText(t, n)) return 0;
  // The cast through uint64_t keeps the low 24 bits of a negative number, so -1 becomes 0xFFFFFF.
  return static_cast<unsigned>(static_cast<uint64_t>(n) & 0xFFFFFF);
}

QColor ToQColor(unsigned v) { return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF); }

unsigned FromQColor(const QColor& c) {
  return static_cast<unsigned>(c.red()) | (static_cast<unsigned>(c.green()) << 8) |
         (static_cast<unsigned>(c.blue()) << 16);
}

namespace {

// Upper case, full width, no ideographic spaces: how face names compare.
std::string NormalFaceName(const std::string& name) {
  std::string t = FullWidthText(UpperText(name));
  std::string out;
  for (std::size_t i = 0; i < t.size(); i += CharLen(t, i)) {
    // An ideographic space is two bytes here, which is why two bytes are compared.
    if (t.compare(i, 2, "　"_sj) == 0) continue;
    out.append(t, i, CharLen(t, i));
  }
  return out;
}

const FontAlias kAliases[] = {
    {"ＭＳ ゴシック"_sj, "IPAGothic"}, {"ＭＳ Ｐゴシック"_sj, "IPAPGothic"}, {"ＭＳ 明朝"_sj, "IPAMincho"},
    {"ＭＳ Ｐ明朝"_sj, "IPAPMincho"},  {"メイリオ"_sj, "IPAPGothic"},        {"ＭＳ ＵＩ ゴシック"_sj, "IPAPGothic"},
};

// Normalized installed names to the family, built once per process.
const QHash<QString, QString>& FontNameCache() {
  // A face found as an installed family maps to that family, and the first family to give a key
  // wins. The aliases are inserted last and override installed names that normalize the same. Keys
  // are the byte strings stored one byte per QChar.
  static const QHash<QString, QString> cache = [] {
    QHash<QString, QString> h;
    for (const QString& family : QFontDatabase::families()) {
      QString key = QString::fromLatin1(NormalFaceName(SjisFromUtf8(family.toStdString())));
      if (!h.contains(key)) h.insert(key, family);
    }
    for (const FontAlias& a : kAliases)
      h.insert(QString::fromLatin1(NormalFaceName(a.face)), QString::fromLatin1(a.family));
    return h;
  }();
  return cache;
}

// Half-width spaces for ideographic ones, trimmed.
std::string CleanPart(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); i += CharLen(s, i)) {
    if (s.compare(i, 2, "　"_sj) == 0)
      out += ' ';
    else
      out.append(s, i, CharLen(s, i));
  }
  return Trim(out);
}

bool Has(const std::string& s, const char* what) { return FindChar(s, what) != std::string::npos; }

}  // namespace

std::span<const FontAlias> FontAliases() { return kAliases; }

QString InstalledFamily(const std::string& face) {
  auto it = FontNameCache().find(QString::fromLatin1(NormalFaceName(face)));
  return it == FontNameCache().end() ? QString() : it.value();
}

// The installed font's own name for a face that matched: a Windows face
// stands for its stand-in family, any other name is the family's.
std::string OwnFaceName(const std::string& name, const QString& family) {
  const std::string key = NormalFaceName(name);
  for (const FontAlias& a : kAliases)
    if (NormalFaceName(a.face) == key) return a.face;
  return SjisFromUtf8(family.toStdString());
}

FontSpec ParseFontSpec(const std::string& text) {
  const std::string bar = "｜"_sj;
  // Upper-casing and full-width conversion come before splitting, so the style keywords below are
  // matched in full width, and the size part has to be turned back to half width before it is
  // parsed.
  std::string t = FullWidthText(UpperText(text));
  std::string parts[3];
  std::size_t from = 0;
  for (int k = 0; k < 3; ++k) {
    // Only the first two bars split the text; the third part keeps everything after them, bars
    // included.
    std::size_t at = k < 2 ? FindChar(t, bar, from) : std::string::npos;
    parts[k] = t.substr(from, at == std::string::npos ? std::string::npos : at - from);
    if (at == std::string::npos) break;
    from = at + bar.size();
  }
  FontSpec spec;
  std::string name = CleanPart(parts[0]);
  std::string style = CleanPart(parts[1]);
  spec.family = InstalledFamily(name);
  // An unknown face falls back to ＭＳ ゴシック. Its alias entry is always in the cache, so the fallback
  // family is never empty.
  if (spec.family.isEmpty()) {
    spec.face = "ＭＳ ゴシック"_sj;
    spec.family = InstalledFamily(spec.face);
  } else {
    spec.face = OwnFaceName(name, spec.family);
  }
  spec.bold = Has(style, "ボールド"_sj) || Has(style, "太字"_sj);
  spec.italic = Has(style, "イタリック"_sj) || Has(style, "傾斜"_sj) || Has(style, "斜体"_sj);
  spec.underline = Has(style, "罫線"_sj) || Has(style, "下線"_sj) || Has(style, "アンダーライン"_sj);
  std::string size = Trim(HalfWidthText(parts[2]));
  spec.size = 0;
  if (!size.empty()) {
    long double v = TextToNumber(size);
    // Non-finite or out-of-range sizes leave 0. Fractions are truncated, so 10.5 becomes 10.
    if (std::isfinite(static_cast<double>(v)) && v > -1e6 && v < 1e6) spec.size = static_cast<int>(v);
  }
  return spec;
}

QFont MakeFont(const FontSpec& spec, int points) {
  QFont f(spec.family);
  if (points < 1) points = 1;
  if (points > 1000) points = 1000;
  // Points become pixels at 96 dpi: 9 pt gives 12 px and 12 pt gives 16 px.
  f.setPixelSize(std::max(1, static_cast<int>(std::lround(points * 96.0 / 72.0))));
  f.setBold(spec.bold);
  f.setItalic(spec.italic);
  f.setUnderline(spec.underline);
  SetTextRendering(f);
  return f;
}

void SetTextRendering(QFont& font) {
  font.setHintingPreference(QFont::PreferVerticalHinting);
  font.setStyleStrategy(QFont::StyleStrategy(QFont::NoSubpixelAntialias | QFont::PreferQuality));
}

TextStyle StyleOf(const TextStyleValues& values) {
  TextStyle style;
  style.spec = ParseFontSpec(values.face);
  int size = style.spec.size;
  if (size <= 0) {
    int64_t n;
    // A size in the font text wins; otherwise 文字サイズ is used if it lies between 1 and 999, and 12
    // is used failing both.
    size = ParseIntegerText(Trim(values.size), n) && n > 0 && n < 1000 ? static_cast<int>(n) : 12;
  }
  style.spec.size = size;
  style.font = MakeFont(style.spec, size);
  style.colour = ColourValue(values.colour);
  return style;
}

TextStyle CurrentTextStyle(Interp& in) { return StyleOf(CurrentTextStyleValues(in)); }

}  // namespace moruka
