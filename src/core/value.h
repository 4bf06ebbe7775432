// A variable's value: its text, and beside it the parsed forms read from it.
//
// Scripts index arrays (A#i), write cells (A#i=v) and walk lines (反復) in
// loops; parsing the whole text each time makes such loops quadratic. A
// value therefore keeps the CSV table and the lines it parsed from its text,
// valid until the text changes. Writing a cell edits the kept table and
// leaves the text to be made again from it when it is next read, so a loop
// of writes never rebuilds the text. Every change of the text goes through
// this class (assignment, +=, Edit()), which drops the parsed forms.
//
// A whole number can also stand in for the text: counters and arithmetic
// results are stored as the number and written out as text only when read
// (the text is then exactly what formatting the number gives).
#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/export.h"

namespace moruka {

class TCsvDb;

class MORUKA_API TValue {
 public:
  using Lines = std::vector<std::string>;

  TValue() = default;
  explicit TValue(std::string s) : text_(std::move(s)) {}
  explicit TValue(const char* s) : text_(s) {}
  // Copies carry the text (and share the parsed forms, which never change).
  TValue(const TValue& o);
  TValue& operator=(const TValue& o);
  TValue& operator=(std::string s) {
    text_ = std::move(s);
    Drop();
    return *this;
  }
  TValue& operator=(const char* s) {
    text_ = s;
    Drop();
    return *this;
  }
  TValue& operator=(std::string_view s) {
    text_.assign(s);
    Drop();
    return *this;
  }

  // ---- the text ----
  const std::string& str() const {
    if (textStale_ | integerPending_) MakeText();
    return text_;
  }
  operator const std::string&() const { return str(); }
  operator std::string_view() const { return str(); }
  bool empty() const { return str().empty(); }
  std::size_t size() const { return str().size(); }
  std::size_t length() const { return str().size(); }
  const char* data() const { return str().data(); }
  const char* c_str() const { return str().c_str(); }
  char operator[](std::size_t i) const { return str()[i]; }
  char back() const { return str().back(); }
  char front() const { return str().front(); }
  std::string substr(std::size_t pos, std::size_t n = std::string::npos) const { return str().substr(pos, n); }
  std::size_t find(std::string_view s, std::size_t pos = 0) const { return str().find(s, pos); }
  std::size_t find(char c, std::size_t pos = 0) const { return str().find(c, pos); }
  int compare(std::string_view s) const { return str().compare(s); }
  int compare(std::size_t pos, std::size_t n, std::string_view s) const { return str().compare(pos, n, s); }
  std::string::const_iterator begin() const { return str().begin(); }
  std::string::const_iterator end() const { return str().end(); }

  // ---- changing the text ----
  // The text to change in place; the parsed forms are dropped.
  std::string& Edit() {
    str();
    Drop();
    return text_;
  }
  TValue& operator+=(std::string_view s) {
    Edit().append(s);
    return *this;
  }
  TValue& operator+=(char c) {
    Edit().push_back(c);
    return *this;
  }
  void clear() {
    text_.clear();
    Drop();
  }
  void resize(std::size_t n, char c = '\0') { Edit().resize(n, c); }

  // ---- a whole number kept instead of the text ----
  void SetInteger(long long n) {
    Drop();
    integer_ = n;
    hasInteger_ = true;
    integerPending_ = true;
  }
  // True when the value is a whole number set by SetInteger (its text unchanged since).
  bool HasInteger() const { return hasInteger_; }
  long long Integer() const { return integer_; }

  // ---- parsed forms ----
  // The text read as a CSV table (TCsvDb::LoadCsv), kept until the text changes.
  const TCsvDb& Table() const { return *SharedTable(); }
  // The same, held: it stays as it is whatever happens to the value later.
  std::shared_ptr<const TCsvDb> SharedTable() const;
  // A write by index into the kept table: `col` < 0 sets the whole row from
  // the CSV text `value`, otherwise one cell. The table afterwards is exactly
  // what its text (made when next read) would read back as. False, with the
  // value untouched, when the write would grow or reshape the table: the
  // caller then rewrites the whole text.
  bool WriteInPlace(std::size_t row, long long col, const std::string& value);
  // The text split into lines (SplitLines), kept until the text changes.
  std::shared_ptr<const Lines> LinesOf() const;

 private:
  void Drop() {
    textStale_ = false;
    integerPending_ = false;
    hasInteger_ = false;
    width_ = -1;
    writtenRow_ = kNoRow;
    written_.clear();
    table_.reset();
    lines_.reset();
  }
  void MakeText() const;

  mutable std::string text_;
  mutable bool textStale_ = false;       // the table was edited: text_ is old
  mutable bool integerPending_ = false;  // text_ is still to be written from integer_
  bool hasInteger_ = false;
  long long integer_ = 0;
  mutable std::shared_ptr<TCsvDb> table_;
  // >= 1: the kept table reads back from its own text unchanged, every row
  // this many cells wide; -1: not known.
  long long width_ = -1;
  // The row last written in place, as written: the text holds it so (cells
  // untrimmed), while the table holds it as the text reads back.
  static constexpr std::size_t kNoRow = static_cast<std::size_t>(-1);
  std::size_t writtenRow_ = kNoRow;
  std::vector<std::string> written_;
  mutable std::shared_ptr<const Lines> lines_;
};

inline bool operator==(const TValue& a, std::string_view b) { return a.str() == b; }
inline bool operator==(const TValue& a, const TValue& b) { return a.str() == b.str(); }
inline std::string operator+(const TValue& a, std::string_view b) {
  std::string out = a.str();
  out.append(b);
  return out;
}
inline std::string operator+(std::string_view a, const TValue& b) {
  std::string out(a);
  out += b.str();
  return out;
}
inline std::string operator+(const TValue& a, const TValue& b) { return a.str() + b.str(); }

}  // namespace moruka
