// Words for looking inside a running script. バイナリダンプ shows a text's
// bytes in hexadecimal.
#include <cstdio>

#include "core/dictionary.h"
#include "core/word_api.h"
#include "words/word_families.h"

namespace moruka {

namespace {

// Each byte as two upper-case hexadecimal digits followed by ",", except
// that every 16th byte is followed by CR LF.
std::string HexDump(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size() * 3 + bytes.size() / 8);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    char two[3];
    std::snprintf(two, sizeof two, "%02X", static_cast<unsigned char>(bytes[i]));
    out += two;
    out += i % 16 == 15 ? "\r\n" : ",";
  }
  return out;
}

void BinaryDump(Interp& in, THashNode& w) { SetResultText(in, HexDump(Args(in, w).Text(0))); }

const WordDef kWords[] = {
    {"バイナリダンプ"_sj, BinaryDump},
};

}  // namespace

const WordFamily kDebugFamily{"debug", kWords, kNoState, kComputeOnly};

}  // namespace moruka
