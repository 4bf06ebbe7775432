#include "db/db_text.h"

#include <algorithm>
#include <cctype>

#include "base/sjis.h"

namespace moruka {

namespace {

bool SameKey(std::string_view a, std::string_view b) { return AsciiLower(a) == AsciiLower(b); }

bool EndsWithNoCase(std::string_view s, std::string_view end) {
  return s.size() >= end.size() && SameKey(s.substr(s.size() - end.size()), end);
}

// A quoted value from its opening quote at text[i]; i ends after the closing one.
std::string QuotedValue(std::string_view text, std::size_t& i) {
  const char q = text[i++];
  std::string value;
  while (i < text.size()) {
    if (text[i] == q) {
      if (i + 1 < text.size() && text[i + 1] == q) {
        value += q;
        i += 2;
        continue;
      }
      ++i;
      break;
    }
    value += text[i++];
  }
  return value;
}

bool IsWordByte(unsigned char c) { return std::isalnum(c) || c == '_' || c >= 0x80; }

// The end of the quoted or commented piece starting at sql[i], or i when
// none starts there. `backslashes`: "\" escapes in every quote (MySQL's reading).
std::size_t SkipHidden(std::string_view sql, std::size_t i, bool anyBackslash) {
  const char c = sql[i];
  const auto closeAt = [&](std::string_view close, std::size_t from) {
    const std::size_t at = sql.find(close, from);
    return at == std::string_view::npos ? sql.size() : at + close.size();
  };
  if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') return closeAt("\n", i + 2);
  if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') return closeAt("*/", i + 2);
  if (c == '[') return closeAt("]", i + 1);
  if (c == '\'' || c == '"' || c == '`') {
    // E'…' reads \ as an escape; elsewhere a doubled quote is the quote itself.
    const bool backslashes = anyBackslash || (c == '\'' && i > 0 && (sql[i - 1] == 'E' || sql[i - 1] == 'e') &&
                                              (i < 2 || !IsWordByte(static_cast<unsigned char>(sql[i - 2]))));
    for (std::size_t j = i + 1; j < sql.size(); ++j) {
      if (backslashes && sql[j] == '\\') {
        ++j;
        continue;
      }
      if (sql[j] != c) continue;
      if (j + 1 < sql.size() && sql[j + 1] == c) {
        ++j;
        continue;
      }
      return j + 1;
    }
    return sql.size();
  }
  if (c == '$' && (i == 0 || !IsWordByte(static_cast<unsigned char>(sql[i - 1])))) {
    // $tag$ … $tag$, the tag empty or an identifier not starting with a digit ($1 is a parameter).
    std::size_t j = i + 1;
    if (j < sql.size() && std::isdigit(static_cast<unsigned char>(sql[j]))) return i;
    while (j < sql.size() && IsWordByte(static_cast<unsigned char>(sql[j]))) ++j;
    if (j >= sql.size() || sql[j] != '$') return i;
    const std::string_view tag = sql.substr(i, j - i + 1);
    return closeAt(tag, j + 1);
  }
  return i;
}

// A value in an ODBC connection text: in braces when it holds what ends or quotes one.
std::string OdbcValue(const std::string& v) {
  const bool braces = v.find_first_of(";{}=") != std::string::npos || (!v.empty() && (v[0] == ' ' || v.back() == ' '));
  return braces ? "{" + v + "}" : v;
}

}  // namespace

ConnectionPairs ParseConnectionText(std::string_view text) {
  ConnectionPairs pairs;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t eq = text.find_first_of("=;", i);
    if (eq == std::string_view::npos || text[eq] == ';') {
      i = eq == std::string_view::npos ? text.size() : eq + 1;
      continue;  // a piece without "=" names nothing
    }
    std::string key = Trim(text.substr(i, eq - i));
    i = eq + 1;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    std::string value;
    if (i < text.size() && (text[i] == '"' || text[i] == '\'')) {
      value = QuotedValue(text, i);
      const std::size_t semi = text.find(';', i);
      i = semi == std::string_view::npos ? text.size() : semi + 1;
    } else {
      const std::size_t semi = text.find(';', i);
      const std::size_t end = semi == std::string_view::npos ? text.size() : semi;
      value = Trim(text.substr(i, end - i));
      i = end + 1;
    }
    if (!key.empty()) pairs.emplace_back(std::move(key), std::move(value));
  }
  return pairs;
}

std::string PairValue(const ConnectionPairs& pairs, std::string_view key) {
  for (const auto& [k, v] : pairs)
    if (SameKey(k, key)) return v;
  return std::string();
}

DbTarget TargetOf(const ConnectionPairs& pairs) {
  DbTarget t;
  const std::string provider = AsciiLower(Trim(PairValue(pairs, "Provider")));
  const std::string source = PairValue(pairs, "Data Source");
  t.user = PairValue(pairs, "UID");
  if (t.user.empty()) t.user = PairValue(pairs, "User ID");
  t.password = PairValue(pairs, "PWD");
  if (t.password.empty()) t.password = PairValue(pairs, "Password");
  if (provider == "postgresql") {
    t.driver = DbDriver::kPostgres;
    t.host = source;
    const std::size_t colon = source.rfind(':');
    if (colon != std::string::npos && colon + 1 < source.size() &&
        source.find_first_not_of("0123456789", colon + 1) == std::string::npos && source.size() - colon <= 6) {
      t.host = source.substr(0, colon);
      t.port = std::stoi(source.substr(colon + 1));
    }
    t.database = PairValue(pairs, "Initial Catalog");
    return t;
  }
  const bool odbcNamed = !PairValue(pairs, "Driver").empty() || !PairValue(pairs, "DSN").empty();
  if ((provider.empty() && !odbcNamed) || provider == "sqlite" || provider.rfind("microsoft.jet.oledb", 0) == 0 ||
      EndsWithNoCase(source, ".db") || EndsWithNoCase(source, ".sqlite") || source == ":memory:") {
    t.driver = DbDriver::kSqlite;
    t.database = source;
    return t;
  }
  // ODBC: every pair but the provider and the account (given apart). Qt's
  // driver puts "DSN=" before a text naming no driver, so such a text starts
  // with the bare DSN (the data source's when no DSN is named).
  t.driver = DbDriver::kOdbc;
  const bool driver = !PairValue(pairs, "Driver").empty();
  std::string dsn = PairValue(pairs, "DSN");
  if (dsn.empty()) dsn = source;
  if (!driver) t.database = OdbcValue(dsn) + ";";
  for (const auto& [k, v] : pairs) {
    if (SameKey(k, "Provider") || SameKey(k, "UID") || SameKey(k, "PWD") || SameKey(k, "User ID") ||
        SameKey(k, "Password") || (!driver && (SameKey(k, "DSN") || SameKey(k, "Data Source"))))
      continue;
    t.database += k + "=" + OdbcValue(v) + ";";
  }
  return t;
}

namespace {

std::size_t SecondStatementReading(std::string_view sql, bool anyBackslash) {
  std::size_t i = 0;
  std::size_t semi = kOneStatement;
  while (i < sql.size()) {
    const std::size_t past = SkipHidden(sql, i, anyBackslash);
    if (past != i) {
      i = past;
      continue;
    }
    const unsigned char c = static_cast<unsigned char>(sql[i]);
    if (c == ';') {
      if (semi == kOneStatement) semi = i;
    } else if (!std::isspace(c) && semi != kOneStatement) {
      return semi;
    }
    ++i;
  }
  return kOneStatement;
}

}  // namespace

// Servers differ on whether "\" escapes a quote (an ODBC server may be
// MySQL): a second statement under either reading is refused.
std::size_t SecondStatementAt(std::string_view sql) {
  return std::min(SecondStatementReading(sql, false), SecondStatementReading(sql, true));
}

std::string Scrubbed(std::string text, std::string_view secret) {
  if (secret.empty()) return text;
  for (std::size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + 4))
    text.replace(at, secret.size(), "****");
  return text;
}

std::string CsvRecord(const std::vector<std::string>& values) {
  std::string out;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i) out += ',';
    out += '"';
    for (char c : values[i]) {
      if (c == '"') out += '"';
      out += c;
    }
    out += '"';
  }
  return out;
}

std::string TabRecord(const std::vector<std::string>& values) {
  std::string out;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i) out += '\t';
    out += values[i];
  }
  return out;
}

}  // namespace moruka
