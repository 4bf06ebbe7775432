// CP932 and QString at the GUI's edge.
#include "gui/host/text_convert.h"

#include "platform/encoding.h"

namespace moruka {

// Converts from CP932 first, then folds CR LF to LF; a lone CR stays as it is.
QString Q(const std::string& sjis) {
  QString t = QString::fromStdString(Utf8FromSjis(sjis));
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return t;
}

std::string S(const QString& text) {
  QString t = text;
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  t.replace(QChar(0x2029), QLatin1Char('\n'));  // paragraph separators of rich texts
  t.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
  return SjisFromUtf8(t.toStdString());
}

// Measures by converting the whole prefix, so a two-byte CP932 character adds 2; a `chars` past
// the end measures the whole text.
int SjisBytesBefore(const QString& text, int chars) {
  if (chars <= 0) return 0;
  return static_cast<int>(SjisFromUtf8(text.left(chars).toStdString()).size());
}

int CharsAtSjisBytes(const QString& text, int bytes) {
  int total = 0;
  for (int i = 0; i < text.size(); ++i) {
    // A surrogate pair is measured as one character so it is never split; a high surrogate in the
    // last unit is measured alone.
    int step = (text[i].isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
    int len = static_cast<int>(SjisFromUtf8(text.mid(i, step).toStdString()).size());
    // Stops before the character that would cross `bytes`, so an offset inside it maps to its
    // start: in "aあ" with bytes 2, 'a' gives 1 and 1 + 2 > 2, so 1 is returned.
    if (total + len > bytes) return i;
    total += len;
    i += step - 1;
  }
  // Offsets at or past the CP932 length clamp to the text's size.
  return static_cast<int>(text.size());
}

}  // namespace moruka
