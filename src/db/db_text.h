// The Qt-free texts of the database words: connection texts, which driver
// a connection goes to, the one-statement check and the record forms.
#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace moruka {

// "key=value;" pairs in order; a value may be quoted with " or ' (the quote
// doubled inside). Keys are trimmed, values trimmed unless quoted.
using ConnectionPairs = std::vector<std::pair<std::string, std::string>>;
ConnectionPairs ParseConnectionText(std::string_view text);
// The value of a key (ASCII case ignored), or empty.
std::string PairValue(const ConnectionPairs& pairs, std::string_view key);

enum class DbDriver { kSqlite, kPostgres, kOdbc };

// Where a connection goes and what it names there.
struct DbTarget {
  DbDriver driver = DbDriver::kSqlite;
  std::string database;  // SQLite's file, PostgreSQL's database, ODBC's connection string
  std::string host;      // PostgreSQL: host name or socket folder
  int port = -1;
  std::string user, password;
};
// Provider empty (naming no ODBC Driver= or DSN=), "SQLite", a Jet
// provider, or a Data Source ending in .db,
// .sqlite or ":memory:": SQLite on that file. "PostgreSQL": its server.
// Anything else: ODBC (Driver= or DSN= as given, else DSN = Data Source).
DbTarget TargetOf(const ConnectionPairs& pairs);

// Empty when `sql` is one statement (a final ";" and comments allowed),
// else the byte offset of the ";" that starts a second. Quotes ('…' with
// '' and E'…' with \ escapes, "…", `…`, […]), dollar quotes ($tag$…$tag$)
// and comments (--, /* */) hide a ";". A server that reads "\" as an escape
// in every quote sees other quotes: a ";" outside them under either reading counts.
std::size_t SecondStatementAt(std::string_view sql);
inline constexpr std::size_t kOneStatement = std::string_view::npos;

// `text` with every occurrence of `secret` replaced by "****".
std::string Scrubbed(std::string text, std::string_view secret);

// A record as the words give it: each value in double quotes (quotes
// doubled) joined with ",", or the values joined with a tab.
std::string CsvRecord(const std::vector<std::string>& values);
std::string TabRecord(const std::vector<std::string>& values);

}  // namespace moruka
