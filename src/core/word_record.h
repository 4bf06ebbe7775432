// The word record: one per name a script can use (a command, a label, a
// variable, a GUI object, a DLL function or a dictionary), with its value
// and kind tag. The dictionary (core/dictionary.h) owns the records; word
// routines receive and read them.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "base/export.h"
#include "core/position.h"
#include "core/value.h"

namespace moruka {

using Num = long double;
class THash;

// The kind tags a value carries: text, number, dictionary. Any other tag
// (a variable's description before its first assignment) is neither.
inline constexpr const char kTagText[] = "s";
inline constexpr const char kTagNumber[] = "e";
inline constexpr const char kTagDictionary[] = "hs";

enum WordType : unsigned char {
  kCommand = 0,
  kLabel = 2,
  kVariable = 3,
  kObject = 4,
  kDllFunction = 5,
  kDictionary = 6,
};

struct MORUKA_API THashNode {
  std::string Name;
  std::string Pattern;
  TValue Value;  // text, with the table and lines parsed from it
  std::string Tag;
  unsigned char Kind = kVariable;
  int Id = 0;
  Pos Target;                   // labels: body position
  std::unique_ptr<THash> Dict;  // dictionaries: their own table
  void* Handle = nullptr;       // DLL functions: procedure address
  bool Reserved = false;
  bool Assignable = false;  // commands: an assignment runs the command with the value
  // The items of Pattern as binding splits them, kept with the pattern they
  // came from (a rename or 関数定義 changes the pattern).
  mutable std::vector<std::string> ItemsCache;
  mutable std::string ItemsCacheOf = "\x01";

  // Out of line, as the destructor: a constructor may have to free the
  // dictionary table, whose type only the dictionary knows.
  THashNode();
  THashNode(std::string name, unsigned char kind);
  ~THashNode();
  THashNode(THashNode&&) noexcept;
  THashNode& operator=(THashNode&&) noexcept;
  // Copies every field but the name; a dictionary's table is copied too.
  void CopyFieldsFrom(const THashNode& src);
};

}  // namespace moruka
