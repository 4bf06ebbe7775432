// The language server over arbitrary bytes: as a stream of protocol frames,
// and as the text of an open script (scan, names under every place).
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "lsp/lsp_server.h"
#include "lsp/script_index.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  std::istringstream in(bytes);
  std::ostringstream out;
  moruka::lsp::Serve(in, out, {});

  moruka::lsp::ScriptIndex doc(bytes);
  std::vector<std::string_view> names;
  for (const moruka::lsp::ScriptName& n : doc.Names()) names.push_back(n.name);
  for (const std::string& line : doc.Lines())
    for (std::size_t at = 0; at <= line.size(); at += 7) {
      moruka::lsp::NameAt(line, at, names);
      moruka::lsp::ByteOfColumn(line, moruka::lsp::Utf16Column(line, at));
    }
  return 0;
}
