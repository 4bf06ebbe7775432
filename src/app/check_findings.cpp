/*
 * Turns the script checker's findings on an editor's UTF-8 text into language server findings.
 * CheckFindings builds an interpreter over a console host with empty streams, converts the path
 * and text to CP932 and runs CheckScript. It drops errors, maps notes to Information and
 * everything else to Warning, and converts each character column into UTF-16 units with
 * Utf16Column.
 */
#include "app/check_findings.h"

#include <sstream>
#include <string_view>

#include "app/console_host.h"
#include "base/sjis.h"
#include "check/checker.h"
#include "core/interp.h"
#include "platform/encoding.h"

namespace moruka {

namespace {

// The UTF-16 column (from 0) of the character `column` (from 1) of line
// `line` (from 1) of a CP932 text.
int Utf16Column(std::string_view text, int line, int column) {
  std::size_t from = 0;
  for (int n = 1; n < line && from < text.size(); ++n) {
    std::size_t br = text.find_first_of("\r\n", from);
    if (br == std::string_view::npos) return 0;
    // A CR LF pair counts as one line break, and so does a lone CR or LF; a text with fewer lines
    // than `line` gives column 0.
    from = br + (text.compare(br, 2, "\r\n") == 0 ? 2 : 1);
  }
  std::size_t end = from;
  for (int c = 1; c < column && end < text.size() && text[end] != '\r' && text[end] != '\n'; ++c)
    end += CharLen(text, end);
  // Counts UTF-16 units from the UTF-8 bytes: each lead byte is one unit and a four-byte lead
  // (0xF0 and up) is two. For example, column 3 of "あa" spans あ and a, which gives 2.
  int units = 0;
  for (unsigned char c : Utf8FromSjis(text.substr(from, end - from)))
    units += (c & 0xC0) != 0x80 ? (c >= 0xF0 ? 2 : 1) : 0;
  return units;
}

}  // namespace

std::vector<lsp::Finding> CheckFindings(const std::string& path, const std::string& text, const WordSource& words) {
  std::istringstream noInput;
  std::ostringstream noOutput;
  // The empty input stream is not std::cin, so any question the check asks meets end of input at
  // once, and nothing it prints reaches the real console.
  ConsoleHost host([] {}, noInput, noOutput, noOutput);
  Interp in({.host = host, .words = &words});
  std::string sjis = ScriptTextFromFile(text);
  std::vector<lsp::Finding> out;
  for (const Finding& f : CheckScript(in, words, SjisFromUtf8(path), sjis)) {
    if (f.error) continue;
    lsp::Finding g;
    g.severity = f.note ? lsp::Finding::Information : lsp::Finding::Warning;
    g.line = f.line;
    g.column = Utf16Column(sjis, f.line, f.column);
    g.message = Utf8FromSjis(f.message);
    out.push_back(std::move(g));
  }
  return out;
}

}  // namespace moruka
