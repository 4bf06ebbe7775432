// Resolution of font texts ("face|style|size") against the installed font names.
#include "gui/host/font_spec.h"

#include <QFontDatabase>
#include <QStringList>
#include <algorithm>

#include "base/sjis.h"
#include "base/sjis_literal.h"
#include "base/text_kana.h"
#include "core/word_api.h"
#include "gui/objects/notation.h"
#include "platform/encoding.h"
#include "words/text/text_search.h"

namespace moruka {

namespace {

// Upper case, full width, full-width spaces removed.
std::string Normalised(const std::string& name) { return ReplaceAll(FullWidthText(UpperText(name)), "　"_sj, ""); }

bool Contains(const std::string& s, const char* part) { return FindChar(s, part) != std::string::npos; }

}  // namespace

const std::vector<std::string>& InstalledFontNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> list;
    for (const QString& f : QFontDatabase::families()) list.push_back(SjisFromUtf8(f.toStdString()));
    for (const FontAlias& a : FontAliases()) list.push_back(a.face);
    return list;
  }();
  return names;
}

FontChoice ResolveFontSpec(const std::string& spec) { return ResolveFontSpec(spec, InstalledFontNames()); }

FontChoice ResolveFontSpec(const std::string& spec, const std::vector<std::string>& installed) {
  const std::string bar = "｜"_sj;
  std::string all = FullWidthText(UpperText(spec));
  std::string parts[3];
  std::size_t from = 0;
  for (int i = 0; i < 3; ++i) {
    std::size_t cut = i < 2 ? FindChar(all, bar, from) : std::string::npos;
    parts[i] = all.substr(from, cut == std::string::npos ? std::string::npos : cut - from);
    if (cut == std::string::npos) {
      from = all.size();
      break;
    }
    from = cut + bar.size();
  }
  FontChoice f;
  f.face = "ＭＳ ゴシック"_sj;
  const std::string wanted = Normalised(parts[0]);
  for (const std::string& name : installed)
    if (Normalised(name) == wanted) {
      f.face = name;
      break;
    }
  const std::string& style = parts[1];
  f.bold = Contains(style, "ボールド"_sj) || Contains(style, "太字"_sj);
  f.italic = Contains(style, "イタリック"_sj) || Contains(style, "傾斜"_sj) || Contains(style, "斜体"_sj);
  f.underline = Contains(style, "罫線"_sj) || Contains(style, "下線"_sj) || Contains(style, "アンダーライン"_sj);
  const std::string size = Trim(HalfWidthText(parts[2]));
  if (!size.empty()) {
    Num v = TextToNumber(size);
    f.size = v > 0 && v < 10000 ? static_cast<int>(v) : 0;
  }
  return f;
}

QFont QtFont(const FontChoice& choice) {
  QString face = QString::fromStdString(Utf8FromSjis(choice.face));
  for (const FontAlias& a : FontAliases())
    if (choice.face == a.face) face = QString::fromUtf8(a.family);
  QFont font(face);
  font.setPixelSize(std::max(1, (choice.size > 0 ? choice.size : 12) * 96 / 72));
  font.setBold(choice.bold);
  font.setItalic(choice.italic);
  font.setUnderline(choice.underline);
  SetTextRendering(font);
  return font;
}

}  // namespace moruka
