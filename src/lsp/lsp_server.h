// `moruka --lsp`: a Language Server Protocol server over a pair of streams
// (standard input and output): diagnostics, completion of the built-in
// words and the script's own names, hover, go-to-definition and document
// symbols.
#pragma once
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace moruka::lsp {

// One finding about a script. Lines count from 1 (as the runtime's
// messages do), columns in UTF-16 units from 0; endColumn < 0 marks to the
// line's end.
struct Finding {
  enum Severity { Error = 1, Warning = 2, Information = 3 };
  Severity severity = Error;
  int line = 1;
  int column = 0;
  int endColumn = -1;
  std::string message;  // UTF-8
};

// Where findings come from: each source reads the script (its path and its
// UTF-8 text as the editor holds it) and tells what it found. The program
// gives the preparation of the text; a checker joins as one more source.
using FindingSource = std::function<std::vector<Finding>(const std::string& path, const std::string& text)>;

struct ServerConfig {
  std::vector<FindingSource> findings;
};

// Serves until "exit" or the end of input: 0 after a "shutdown" request,
// 1 otherwise (as the protocol asks).
int Serve(std::istream& in, std::ostream& out, const ServerConfig& config);

}  // namespace moruka::lsp
