// The language server's first source of findings: the runtime's own
// preparation of the text (an unclosed 「」, 『』, { } or /* */).
#pragma once
#include <string>
#include <vector>

#include "lsp/lsp_server.h"

namespace moruka {
// `path` and `text` as the editor holds them (UTF-8).
std::vector<lsp::Finding> PreparationFindings(const std::string& path, const std::string& text);
}  // namespace moruka
