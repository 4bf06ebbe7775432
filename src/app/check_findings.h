// The language server's second source of findings: the script checker.
#pragma once
#include <string>
#include <vector>

#include "core/interp_setup.h"
#include "lsp/lsp_server.h"

namespace moruka {
// `path` and `text` as the editor holds them (UTF-8). Preparation errors are
// the first source's: only the checker's warnings come from here.
std::vector<lsp::Finding> CheckFindings(const std::string& path, const std::string& text, const WordSource& words);
}  // namespace moruka
