// The database words' Qt-free texts: connection texts and where they lead,
// the one-statement check, password scrubbing and the record forms.
#include "db/db_text.h"

#include <gtest/gtest.h>

namespace moruka {
namespace {

// Checks the database words' Qt-free text helpers against fixed literals. The helpers parse a
// connection string into ordered name and value pairs, then turn those pairs into a driver and a
// target. Other helpers find where a second SQL statement begins, mask a password inside a text,
// and form CSV and tab-separated records. No database is opened: each test compares a helper's
// result with an expected value.
TEST(DbText, ConnectionTextsReadQuotesAndSpaces) {
  // Spaces around names and values are trimmed, but a space inside a value stays. A double-quoted
  // value reads "" as one quote and a single-quoted one reads '' as one apostrophe, so the
  // semicolon inside PWD stays in the value. The part "junk", which has no "=", yields no pair,
  // while "Empty=" keeps an empty value.
  const ConnectionPairs p =
      ParseConnectionText(" Provider = SQLite ;Data Source=a b.db;PWD=\"x;\"\"y\";UID='it''s';junk;Empty=;");
  const ConnectionPairs want = {
      {"Provider", "SQLite"}, {"Data Source", "a b.db"}, {"PWD", "x;\"y"}, {"UID", "it's"}, {"Empty", ""}};
  EXPECT_EQ(p, want);
  // The name is matched without regard to case, and an absent name gives "", the same as an empty
  // value.
  EXPECT_EQ(PairValue(p, "data source"), "a b.db");
  EXPECT_EQ(PairValue(p, "Nothing"), "");
}

TEST(DbText, TargetsByProviderAndDataSource) {
  struct Case {
    const char* text;
    DbDriver driver;
    const char* database;
  } cases[] = {
      {"Provider=;Data Source=t.db;", DbDriver::kSqlite, "t.db"},
      {"Provider=SQLite;Data Source=x;", DbDriver::kSqlite, "x"},
      {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=a.mdb;", DbDriver::kSqlite, "a.mdb"},
      {"Provider=SQLOLEDB;Data Source=b.SQLite;", DbDriver::kSqlite, "b.SQLite"},
      {"Provider=MSDAORA;Data Source=:memory:;", DbDriver::kSqlite, ":memory:"},
      {"Provider=SQLOLEDB;Data Source=sales;UID=u;PWD=p;", DbDriver::kOdbc, "sales;"},
      {"Provider=MSDASQL;DSN=sales;Timeout=5;", DbDriver::kOdbc, "sales;Timeout=5;"},
      {"DSN=sales;", DbDriver::kOdbc, "sales;"},
      {"Provider=MSDASQL;Driver=FreeTDS;Server=h;Database=a;b;", DbDriver::kOdbc,
       "Driver=FreeTDS;Server=h;Database=a;"},
      {"Provider=X;Driver=D;Database= v ;", DbDriver::kOdbc, "Driver=D;Database=v;"},
      {"Provider=X;Driver=D;Database=' a;b ';", DbDriver::kOdbc, "Driver=D;Database={ a;b };"},
      {"Provider=postgresql;Data Source=/run/pg;Initial Catalog=shop;", DbDriver::kPostgres, "shop"},
  };
  // In the ODBC rows the database text is a rebuilt ODBC string. A DSN comes first with the pairs
  // after it, and Provider is left out. Values are trimmed, a quoted value holding a semicolon is
  // wrapped in braces, and the stray "b" after "Database=a;" is dropped.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const DbTarget t = TargetOf(ParseConnectionText(c.text));
    EXPECT_EQ(t.driver, c.driver);
    EXPECT_EQ(t.database, c.database);
  }
  // The Data Source "db.example:5433" splits at the colon into host and port, and UID and PWD fill
  // user and password with the inner space kept.
  const DbTarget pg = TargetOf(ParseConnectionText("Provider=PostgreSQL;Data Source=db.example:5433;UID=u;PWD=p w;"));
  EXPECT_EQ(pg.host, "db.example");
  EXPECT_EQ(pg.port, 5433);
  EXPECT_EQ(pg.user, "u");
  EXPECT_EQ(pg.password, "p w");
  // A Data Source with no port part stays whole as the host, and the port reads -1.
  const DbTarget socket = TargetOf(ParseConnectionText("Provider=PostgreSQL;Data Source=/tmp/x;"));
  EXPECT_EQ(socket.host, "/tmp/x");
  EXPECT_EQ(socket.port, -1);
}

TEST(DbText, OneStatementPerCall) {
  struct Case {
    const char* sql;
    std::size_t second;
  } cases[] = {
      {"SELECT 1", kOneStatement},
      {"SELECT 1;", kOneStatement},
      {"SELECT 1; ;  -- done\n /* end */", kOneStatement},
      {"SELECT 'a;b', \"c;d\", `e;f`, [g;h]", kOneStatement},
      {"SELECT 'it''s;'", kOneStatement},
      {"SELECT E'\\';' ", kOneStatement},
      {"SELECT $$;$$, $tag$ ; $$ ; $tag$", kOneStatement},
      {"SELECT 1 -- ;\n", kOneStatement},
      {"SELECT 1 /* ; */", kOneStatement},
      {"SELECT 1; DROP TABLE t", 8},
      {"SELECT 1;DROP TABLE t;", 8},
      {"SELECT 'x'; DROP TABLE t", 10},
      {"SELECT 'a\\'; DROP TABLE t; --'", 11},    // outside E'…' a backslash escapes nothing
      {"SELECT 'a\\''; DROP TABLE t; -- '", 12},  // except to MySQL, which reads 'a\'' and runs a DROP
      {"SELECT $1; DROP TABLE t", 9},             // $1 is a parameter, not a dollar quote
      {"SELECT a$b$; DROP TABLE t", 11},          // nor is a $ inside a name
      {"SELECT 1 /* x */; -- y\nDELETE FROM t", 16},
      {"SELECT 'unclosed; DROP TABLE t", kOneStatement},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    // The result is the offset of the semicolon that ends the first statement when another
    // statement follows. In "SELECT 'x'; DROP TABLE t" that semicolon is at 10. Semicolons inside
    // quotes, brackets, dollar quotes or comments don't count, and neither do trailing empty
    // statements. An unclosed quote swallows the rest of the text.
    EXPECT_EQ(SecondStatementAt(c.sql), c.second);
  }
}

TEST(DbText, PasswordsAreScrubbedAndRecordsFormed) {
  // Here each occurrence of the two-byte password becomes four asterisks, so "s3s3" gives eight.
  // An empty password leaves the text unchanged.
  EXPECT_EQ(Scrubbed("pw=s3 and s3s3", "s3"), "pw=**** and ********");
  EXPECT_EQ(Scrubbed("nothing", ""), "nothing");
  // CSV quotes every field and doubles inner quotes. The tab form joins the raw fields, so an
  // empty last field leaves a trailing tab.
  EXPECT_EQ(CsvRecord({"1", "a\"b", ""}), "\"1\",\"a\"\"b\",\"\"");
  EXPECT_EQ(TabRecord({"1", "a\"b", ""}), "1\ta\"b\t");
  EXPECT_EQ(CsvRecord({}), "");
}

}  // namespace
}  // namespace moruka
