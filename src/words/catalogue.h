// The built-in vocabulary: one data table of every command and system variable.
//
// Each row is (kind, name, pattern-or-default, third text, id). Registration,
// dispatch, `moruka --words` and the list of words not built yet all come from
// this one table. Its texts are written in UTF-8 and compiled to CP932, as
// every literal of the core and the word families is.
#pragma once
#include <cstddef>

namespace moruka {

enum class WordKind : unsigned char { Command, Variable, ReservedVariable };

// How registration fills a variable's default: most are constants of the
// table; a few are computed from the machine (colours, folders, screen).
enum class DefaultSource : unsigned char { Constant, Computed };

// Row flags. kAssignable: an assignment to the command runs it with the
// value as its argument (作業フォルダ=「/tmp」).
inline constexpr unsigned char kAssignable = 1;
// kInQtModule: its routine lives in the Qt module (gui/), so the program
// loads that module for it at its first use; other words never load it.
inline constexpr unsigned char kInQtModule = 2;

struct CatalogueRow {
  WordKind kind;
  const char* name;     // as scripts write it
  const char* pattern;  // commands: argument pattern; variables: default value
  const char* third;    // variables: the third text stored as the type tag; commands: ""
  int id;               // commands: 0..521; variables: -1
  DefaultSource source;
  unsigned char flags = 0;
};

// The whole table, in registration order.
const CatalogueRow* CatalogueRows();
std::size_t CatalogueSize();

}  // namespace moruka
