// The settings registry: a tree of keys under numbered roots, each key holding
// named values of a type (text, binary, 32-bit number), kept in one SQLite
// database file shared by every run of the user.
//
// Key paths are "\"-separated; key and value names compare without ASCII
// case (a double-byte character is never folded). Every change is one
// transaction; a busy database is waited for, so several processes may share
// the file. Names and data are bytes, never converted.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace moruka {

enum RegistryType : int { kRegNone = 0, kRegString = 1, kRegBinary = 3, kRegDword = 4 };

class RegistryStore {
 public:
  // The database file: $MORUKA_REGISTRY when set, else
  // $XDG_DATA_HOME/moruka/registry.db (its folder made when missing).
  static std::string DefaultFile();

  RegistryStore() = default;
  ~RegistryStore();
  RegistryStore(const RegistryStore&) = delete;
  RegistryStore& operator=(const RegistryStore&) = delete;

  // Opens (creating) the database; false with Error() set on failure.
  bool Open(const std::string& file);
  const std::string& Error() const { return error_; }

  // The key path with empty parts removed ("\a\\b\" -> "a\b").
  static std::string NormalPath(std::string_view path);

  bool KeyExists(int root, std::string_view path);
  // Creates the key and every missing parent.
  bool CreateKey(int root, std::string_view path);
  // Deletes the key with all its subkeys and values; false when missing.
  bool DeleteKey(int root, std::string_view path);
  // The names of the key's direct subkeys, ordered without case.
  bool SubKeys(int root, std::string_view path, std::vector<std::string>& out);

  // False when the value is missing (or on a database error: see Error()).
  bool GetValue(int root, std::string_view path, std::string_view name, int& type, std::string& data);
  // Creates the key when missing and sets the value.
  bool SetValue(int root, std::string_view path, std::string_view name, int type, std::string_view data);
  // False when the value is missing.
  bool DeleteValue(int root, std::string_view path, std::string_view name);

 private:
  bool Exec(const char* sql);
  bool Fail();
  bool EnsureKeys(int root, const std::string& path);
  sqlite3* db_ = nullptr;
  std::string error_;
};

}  // namespace moruka
