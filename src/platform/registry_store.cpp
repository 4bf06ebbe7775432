// The settings registry on SQLite (see registry_store.h).
//
// Table keys holds one row per key: the folded path (the lookup key), the
// path as first written, and the folded parent path. Table vals holds one row
// per value. Folded texts are compared as bytes, so "a\" + anything is
// exactly the set of descendants of "a".
#include "platform/registry_store.h"

#include <sqlite3.h>
#include <stdlib.h>

#include "base/sjis.h"
#include "platform/paths.h"

namespace moruka {

namespace {

// The folded path without its last part ("" for a top-level key).
std::string ParentOf(const std::string& path) {
  // Walks the bytes, jumping over the trail byte of each double-byte character so that a trail
  // byte equal to '\' is not taken as a separator, and keeps the last real separator, e.g. "a\b\c"
  // gives "a\b".
  std::size_t cut = std::string::npos;
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (IsLeadByte(static_cast<unsigned char>(path[i])) && i + 1 < path.size()) {
      ++i;
      continue;
    }
    if (path[i] == '\\') cut = i;
  }
  return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

// A prepared statement freed on scope exit.
class Stmt {
 public:
  // With length -1 SQLite reads the SQL up to its NUL; when preparing fails, ok_ stays false and
  // s_ is left as SQLite set it, which sqlite3_finalize accepts even when null.
  Stmt(sqlite3* db, const char* sql) { ok_ = sqlite3_prepare_v2(db, sql, -1, &s_, nullptr) == SQLITE_OK; }
  ~Stmt() { sqlite3_finalize(s_); }
  bool ok() const { return ok_; }
  Stmt& Int(int i, int v) {
    sqlite3_bind_int(s_, i, v);
    return *this;
  }
  Stmt& Blob(int i, std::string_view v) {
    // An empty view may carry a null pointer, which SQLite would bind as NULL and the NOT NULL
    // columns would refuse; "" binds a zero-length blob. SQLITE_TRANSIENT makes SQLite copy the
    // bytes, which is needed because callers bind temporaries such as AsciiLower(p) that die
    // before Step.
    sqlite3_bind_blob(s_, i, v.empty() ? "" : v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    return *this;
  }
  int Step() { return sqlite3_step(s_); }
  std::string Col(int i) {
    // SQLite returns a null pointer for a zero-length blob, so that case becomes an empty string;
    // the pointer is fetched before the size.
    const void* p = sqlite3_column_blob(s_, i);
    int n = sqlite3_column_bytes(s_, i);
    return p ? std::string(static_cast<const char*>(p), static_cast<std::size_t>(n)) : std::string();
  }
  int ColInt(int i) { return sqlite3_column_int(s_, i); }

 private:
  sqlite3_stmt* s_ = nullptr;
  bool ok_ = false;
};

// Rolls back a transaction that was not committed.
class Transaction {
 public:
  explicit Transaction(sqlite3* db) : db_(db) {
    // IMMEDIATE takes the write lock at BEGIN, so waiting for another writer happens here under
    // the busy timeout rather than in the middle of the transaction.
    ok_ = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  ~Transaction() {
    // A Commit that fails leaves done_ false, so the destructor still rolls the transaction back.
    if (ok_ && !done_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  bool ok() const { return ok_; }
  bool Commit() {
    done_ = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    return done_;
  }

 private:
  sqlite3* db_;
  bool ok_ = false;
  bool done_ = false;
};

}  // namespace

std::string RegistryStore::DefaultFile() {
  const char* env = std::getenv("MORUKA_REGISTRY");
  // An empty variable counts as unset.
  if (env && *env) return env;
  std::string folder = XdgDataHome() + "/moruka";
  MakeFolders(RealTargetPath(folder));
  return folder + "/registry.db";
}

RegistryStore::~RegistryStore() {
  if (db_) sqlite3_close(db_);
}

bool RegistryStore::Fail() {
  // Always returns false, so callers can write "return step || Fail();" and get false with error_
  // filled in.
  error_ = db_ ? sqlite3_errmsg(db_) : "registry database not open";
  return false;
}

bool RegistryStore::Exec(const char* sql) {
  return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK || Fail();
}

bool RegistryStore::Open(const std::string& file) {
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
  // sqlite3_open_v2 may hand back a handle even when it fails, so the message is read from it and
  // the handle is closed.
  if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    Fail();
    sqlite3_close(db_);
    db_ = nullptr;
    return false;
  }
  // Waits up to 10 seconds for another process's lock before reporting busy.
  sqlite3_busy_timeout(db_, 10000);
  // Write-ahead logging: readers never block the one writer, and a commit
  // needs no full sync of the database file.
  sqlite3_exec(db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
  // The key (root, fold) keeps one row per key whatever its case, keys_parent serves SubKeys, and
  // vals is keyed by the folded key path and the folded name.
  return Exec(
      "CREATE TABLE IF NOT EXISTS keys(root INTEGER NOT NULL, fold BLOB NOT NULL, path BLOB NOT NULL,"
      " parent BLOB NOT NULL, PRIMARY KEY(root, fold));"
      "CREATE INDEX IF NOT EXISTS keys_parent ON keys(root, parent);"
      "CREATE TABLE IF NOT EXISTS vals(root INTEGER NOT NULL, keyfold BLOB NOT NULL, namefold BLOB NOT NULL,"
      " name BLOB NOT NULL, type INTEGER NOT NULL, data BLOB NOT NULL,"
      " PRIMARY KEY(root, keyfold, namefold));");
}

// A byte pair that forms a double-byte character is copied whole, even when its second byte is
// '\'; every other '\' ends a part, and empty parts are dropped, so "x\\\y" gives "x\y".
std::string RegistryStore::NormalPath(std::string_view path) {
  std::string out, part;
  auto flush = [&] {
    if (part.empty()) return;
    if (!out.empty()) out += '\\';
    out += part;
    part.clear();
  };
  for (std::size_t i = 0; i < path.size(); ++i) {
    char c = path[i];
    if (IsLeadByte(static_cast<unsigned char>(c)) && i + 1 < path.size()) {
      part += c;
      part += path[++i];
    } else if (c == '\\') {
      flush();
    } else {
      part += c;
    }
  }
  flush();
  return out;
}

bool RegistryStore::KeyExists(int root, std::string_view path) {
  std::string p = NormalPath(path);
  if (p.empty()) return true;  // the root itself
  Stmt s(db_, "SELECT 1 FROM keys WHERE root=?1 AND fold=?2");
  if (!s.ok()) return Fail();
  s.Int(1, root).Blob(2, AsciiLower(p));
  return s.Step() == SQLITE_ROW;
}

bool RegistryStore::EnsureKeys(int root, const std::string& path) {
  // Every prefix ending before a separator, then the whole path.
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i < path.size() && IsLeadByte(static_cast<unsigned char>(path[i])) && i + 1 < path.size()) {
      ++i;
      continue;
    }
    if (i < path.size() && path[i] != '\\') continue;
    std::string prefix = path.substr(0, i);
    std::string fold = AsciiLower(prefix);
    Stmt ins(db_, "INSERT OR IGNORE INTO keys(root, fold, path, parent) VALUES(?1, ?2, ?3, ?4)");
    ins.Int(1, root).Blob(2, fold).Blob(3, prefix).Blob(4, ParentOf(fold));
    if (ins.Step() != SQLITE_DONE) return Fail();
  }
  return true;
}

bool RegistryStore::CreateKey(int root, std::string_view path) {
  if (!db_) return Fail();
  std::string p = NormalPath(path);
  if (p.empty()) return true;
  Transaction t(db_);
  if (!t.ok()) return Fail();
  // When EnsureKeys or Commit fails, the Transaction destructor rolls back the prefixes already
  // inserted.
  return (EnsureKeys(root, p) && t.Commit()) || Fail();
}

bool RegistryStore::DeleteKey(int root, std::string_view path) {
  if (!db_) return Fail();
  std::string p = NormalPath(path);
  if (p.empty()) {
    error_ = "a root key cannot be deleted";
    return false;
  }
  std::string fold = AsciiLower(p);
  // Descendants of "x" are exactly the folds in ["x\", "x]"): ']' follows '\'.
  std::string lo = fold + "\\", hi = fold + "]";
  Transaction t(db_);
  if (!t.ok()) return Fail();
  // The check runs inside the transaction, so the key cannot vanish between the check and the
  // deletes; returning false here rolls the empty transaction back.
  if (!KeyExists(root, p)) {
    error_ = "no such key";
    return false;
  }
  Stmt k(db_, "DELETE FROM keys WHERE root=?1 AND (fold=?2 OR (fold>=?3 AND fold<?4))");
  Stmt v(db_, "DELETE FROM vals WHERE root=?1 AND (keyfold=?2 OR (keyfold>=?3 AND keyfold<?4))");
  if (!k.ok() || !v.ok()) return Fail();
  k.Int(1, root).Blob(2, fold).Blob(3, lo).Blob(4, hi);
  v.Int(1, root).Blob(2, fold).Blob(3, lo).Blob(4, hi);
  // Both deletes share one transaction: if the values cannot be deleted, the deleted keys are
  // restored by the rollback.
  if (k.Step() != SQLITE_DONE || v.Step() != SQLITE_DONE) return Fail();
  return t.Commit() || Fail();
}

bool RegistryStore::SubKeys(int root, std::string_view path, std::vector<std::string>& out) {
  out.clear();
  if (!db_) return Fail();
  // A row with an empty fold would have parent "" and would list itself as a child of the root;
  // fold<>'' keeps it out. Ordering by fold gives the caseless order.
  Stmt s(db_, "SELECT path FROM keys WHERE root=?1 AND parent=?2 AND fold<>'' ORDER BY fold");
  if (!s.ok()) return Fail();
  std::string p = NormalPath(path);
  s.Int(1, root).Blob(2, AsciiLower(p));
  int rc;
  while ((rc = s.Step()) == SQLITE_ROW) {
    std::string full = s.Col(0);
    // Folding changes no byte count, so the first-written path of a child of p starts with
    // p.size() bytes plus a separator, e.g. p "A" and stored "a\Sub" give "Sub"; names come back
    // in their first-written spelling.
    out.push_back(p.empty() ? full : full.substr(p.size() + 1));
  }
  return rc == SQLITE_DONE || Fail();
}

bool RegistryStore::GetValue(int root, std::string_view path, std::string_view name, int& type, std::string& data) {
  // Cleared so that a missing value (false with an empty Error()) can be told apart from a
  // database error.
  error_.clear();
  if (!db_) return Fail();
  Stmt s(db_, "SELECT type, data FROM vals WHERE root=?1 AND keyfold=?2 AND namefold=?3");
  if (!s.ok()) return Fail();
  s.Int(1, root).Blob(2, AsciiLower(NormalPath(path))).Blob(3, AsciiLower(name));
  int rc = s.Step();
  if (rc != SQLITE_ROW) return rc == SQLITE_DONE ? false : Fail();
  type = s.ColInt(0);
  data = s.Col(1);
  return true;
}

bool RegistryStore::SetValue(int root, std::string_view path, std::string_view name, int type, std::string_view data) {
  if (!db_) return Fail();
  std::string p = NormalPath(path);
  Transaction t(db_);
  if (!t.ok()) return Fail();
  // With an empty path the value sits directly under the root with keyfold "". On failure
  // EnsureKeys has already set error_, and returning false rolls back.
  if (!p.empty() && !EnsureKeys(root, p)) return false;
  Stmt s(db_,
         "INSERT INTO vals(root, keyfold, namefold, name, type, data) VALUES(?1, ?2, ?3, ?4, ?5, ?6)"
         " ON CONFLICT(root, keyfold, namefold) DO UPDATE SET type=excluded.type, data=excluded.data");
  if (!s.ok()) return Fail();
  s.Int(1, root).Blob(2, AsciiLower(p)).Blob(3, AsciiLower(name)).Blob(4, name).Int(5, type).Blob(6, data);
  if (s.Step() != SQLITE_DONE) return Fail();
  return t.Commit() || Fail();
}

bool RegistryStore::DeleteValue(int root, std::string_view path, std::string_view name) {
  if (!db_) return Fail();
  Stmt s(db_, "DELETE FROM vals WHERE root=?1 AND keyfold=?2 AND namefold=?3");
  if (!s.ok()) return Fail();
  s.Int(1, root).Blob(2, AsciiLower(NormalPath(path))).Blob(3, AsciiLower(name));
  if (s.Step() != SQLITE_DONE) return Fail();
  // sqlite3_changes counts the rows removed by this DELETE; zero means nothing matched. The single
  // statement is atomic without an explicit transaction.
  if (sqlite3_changes(db_) == 0) {
    error_ = "no such value";
    return false;
  }
  return true;
}

}  // namespace moruka
