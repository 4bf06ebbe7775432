// What the language server knows of one open script: its lines, the labels
// and functions it defines and the variables it assigns, found by a light
// scan of the UTF-8 text (literals and comments skipped), and the name under
// a position. Positions are LSP's: lines from 0, columns in UTF-16 units.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace moruka::lsp {

struct Place {
  int line = 0;
  int column = 0;  // UTF-16 units
};

// A name the script defines: a label ("*名前"), a function (a label with a
// particle pattern, "*名前(?を,?で)") or a variable (its first assignment).
struct ScriptName {
  enum Kind { Label, Function, Variable } kind;
  std::string name;
  std::string pattern;  // functions: the pattern between the parentheses
  Place at;             // where the name is written
  int endColumn = 0;    // UTF-16 column after the name
};

class ScriptIndex {
 public:
  explicit ScriptIndex(std::string_view text = {});
  const std::vector<std::string>& Lines() const { return lines_; }
  const std::vector<ScriptName>& Names() const { return names_; }
  // The first definition of `name` (labels and functions before variables),
  // or nullptr.
  const ScriptName* Find(std::string_view name) const;

 private:
  void Scan();
  void ScanSentence(int line, std::string_view code, std::size_t from, std::size_t to);
  void Add(ScriptName::Kind kind, std::string name, std::string pattern, int line, std::size_t byte);

  std::vector<std::string> lines_;
  std::vector<std::string> code_;  // the lines with literals and comments blanked
  std::vector<ScriptName> names_;
};

// UTF-16 column of a byte offset in a UTF-8 line, and back (clamped).
int Utf16Column(std::string_view line, std::size_t byte);
std::size_t ByteOfColumn(std::string_view line, int column);

// The longest of `names` written in `line` over the byte `at` (a name
// covering the character there); empty when none. `start` receives its
// first byte.
std::string NameAt(std::string_view line, std::size_t at, const std::vector<std::string_view>& names,
                   std::size_t* start = nullptr);

}  // namespace moruka::lsp
