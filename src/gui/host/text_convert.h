// Texts between the runtime (CP932, CR LF) and Qt (QString, LF), and
// positions in CP932 bytes, which scripts count in.
#pragma once
#include <QString>
#include <string>

namespace moruka {

QString Q(const std::string& sjis);  // CR LF become LF
std::string S(const QString& text);  // LF becomes CR LF
// Bytes of the CP932 form of the first `chars` UTF-16 units of text.
int SjisBytesBefore(const QString& text, int chars);
// The UTF-16 position of a byte offset in text's CP932 form (clamped).
int CharsAtSjisBytes(const QString& text, int bytes);

}  // namespace moruka
