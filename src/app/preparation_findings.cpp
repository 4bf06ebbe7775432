// Prepares the editor's text exactly as a run would and turns the error it
// raises into a finding at the opener's line and column.
#include "app/preparation_findings.h"

#include <algorithm>
#include <sstream>
#include <string_view>

#include "app/console_host.h"
#include "base/sjis.h"
#include "base/sjis_literal.h"
#include "core/interp.h"
#include "platform/encoding.h"

namespace moruka {

namespace {

// The line (from 1) of a CP932 text.
std::string_view LineOf(std::string_view text, int line) {
  std::size_t from = 0;
  for (int n = 1; n < line && from != std::string_view::npos; ++n) {
    from = text.find('\n', from);
    if (from != std::string_view::npos) ++from;
  }
  if (from == std::string_view::npos || from > text.size()) return {};
  std::size_t end = text.find_first_of("\r\n", from);
  return text.substr(from, end == std::string_view::npos ? std::string_view::npos : end - from);
}

// The UTF-16 column of the opener: the message quotes the text after it
// ("…『near』の近く"), found on the line; 0 when it cannot be found.
int OpenerColumn(std::string_view message, std::string_view line) {
  constexpr std::string_view kOpen = "『"_sj;
  std::size_t close = message.rfind("』の近く"_sj);
  std::size_t open = close == std::string_view::npos ? close : message.rfind(kOpen, close);
  if (open == std::string_view::npos) return 0;
  std::string_view near = message.substr(open + kOpen.size(), close - open - kOpen.size());
  // The part on the opener's line: messages show line breaks as "\r", "\n".
  near = near.substr(0, std::min(near.find("\\r"), near.find("\\n")));
  std::size_t at = near.empty() ? std::string_view::npos : line.find(near);
  if (at == std::string_view::npos || at == 0) return 0;
  // The opener is the character just before: back up one CP932 character.
  std::size_t opener = at - 1;
  if (at >= 2 && IsLeadByte(static_cast<unsigned char>(line[at - 2]))) opener = at - 2;
  std::string utf8 = Utf8FromSjis(line.substr(0, opener));
  int column = 0;
  for (unsigned char c : utf8) column += (c & 0xC0) != 0x80 ? ((c >= 0xF0) ? 2 : 1) : 0;
  return column;
}

}  // namespace

std::vector<lsp::Finding> PreparationFindings(const std::string& path, const std::string& text) {
  std::istringstream noInput;
  std::ostringstream noOutput;
  ConsoleHost host([] {}, noInput, noOutput, noOutput);
  Interp in({.host = host});
  in.ProgramFile = SjisFromUtf8(path);
  std::string sjis = ScriptTextFromFile(text);
  std::string prepared = sjis;
  try {
    in.PrepareSource(prepared);
  } catch (const EMoru& e) {
    std::string_view message = e.message();
    // "[エラー] file(N行目): what": the editor shows the place itself.
    constexpr std::string_view kPlace = "行目): "_sj;
    std::size_t what = message.find(kPlace);
    std::string_view shown = what == std::string_view::npos ? message : message.substr(what + kPlace.size());
    lsp::Finding f;
    f.line = in.CurrentLine > 0 ? in.CurrentLine : 1;
    f.column = OpenerColumn(message, LineOf(sjis, f.line));
    f.message = Utf8FromSjis(shown);
    return {f};
  }
  return {};
}

}  // namespace moruka
