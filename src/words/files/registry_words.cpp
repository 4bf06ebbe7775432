// Registry words: the run's open key in the settings registry, reading and
// writing its string, binary and 32-bit values, deleting values and subkeys.
//
// The registry is the SQLite store of platform/registry_store.h. Writing
// words ask the security check with the path "*", so at level mid they always
// ask and at level high they are always refused.
#include <memory>

#include "base/sjis.h"
#include "base/sjis_literal.h"
#include "core/word_api.h"
#include "packaging/security.h"
#include "platform/encoding.h"
#include "platform/paths.h"
#include "platform/registry_store.h"
#include "words/files/desktop_association.h"
#include "words/files/file_paths.h"
#include "words/word_families.h"

namespace moruka {

namespace {

constexpr const auto& kArgError = "\"%s\"命令の引数に誤りがあります。"_sj;
constexpr const auto& kNotOpen = "レジストリが開かれていません。"_sj;
constexpr const auto& kCannotDelete = "\"%s\"が削除できません。"_sj;
constexpr int kRootCount = 7;  // HKEY_CLASSES_ROOT .. HKEY_DYN_DATA

// The run's open key.
struct OpenKey {
  RegistryStore store;
  int root = 0;
  std::string path;  // as the script named it, without a leading "\"
};
struct RegistryState : FamilyState {
  std::unique_ptr<OpenKey> key;
};
std::unique_ptr<OpenKey>& Current(Interp& in) { return State<RegistryState>(in).key; }

OpenKey& RequireOpen(Interp& in) {
  if (!Current(in)) RaiseError(kNotOpen);
  return *Current(in);
}

// A refusal of the check: the word then ends silently.
bool Refused(Interp& in, const OpenKey& k, const std::string& name, const std::string& value) {
  return SecurityRefuses(in, "*",
                         "レジストリ\""_sj + k.path + "\"の,\""_sj + name + "\"に,\r\n\""_sj + value +
                             "\"が書き込まれます。よろしいですか？"_sj);
}

[[noreturn]] void StoreFailed(const OpenKey& k) { RaisePlain(k.store.Error()); }

// The value's type must be one of the accepted ones.
void RequireType(int type, std::initializer_list<int> accepted, const std::string& name) {
  for (int a : accepted)
    if (a == type) return;
  RaisePlain(Fill("レジストリの値\"%s\"の型が違います。"_sj, {name}));
}

// A non-negative integer written in decimal digits.
bool RootNumber(const std::string& s, int& root) {
  std::string t = Trim(s);
  if (t.empty() || t.size() > 9) return false;
  root = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return false;
    root = root * 10 + (c - '0');
  }
  return true;
}

// レジストリ開く (?の,?を)
void RegOpen(Interp& in, THashNode& w) {
  Args a(in, w);
  std::string key = a.Text(1);
  std::string rootText = a.Text(0);
  int root;
  if (!RootNumber(rootText, root) || root >= kRootCount) RaiseError(kArgError, {a.WordName()});
  std::unique_ptr<OpenKey>& cur = Current(in);
  if (!cur) {
    auto k = std::make_unique<OpenKey>();
    if (!k->store.Open(RegistryStore::DefaultFile())) RaisePlain(k->store.Error());
    cur = std::move(k);
  }
  std::size_t skip = 0;
  while (skip < key.size() && key[skip] == '\\') ++skip;
  cur->root = root;
  cur->path = key.substr(skip);
  if (!cur->store.CreateKey(root, cur->path)) {
    std::string message = cur->store.Error();
    cur.reset();
    RaisePlain(message);
  }
}

// レジストリ閉じる
void RegClose(Interp& in, THashNode&) { Current(in).reset(); }

// レジストリ読む (?を)
void RegRead(Interp& in, THashNode& word) {
  std::string name = Args(in, word).Text(0);
  OpenKey& k = RequireOpen(in);
  int type = kRegString;
  std::string data;
  if (!k.store.GetValue(k.root, k.path, name, type, data)) {
    if (!k.store.Error().empty()) StoreFailed(k);
    data.clear();
  } else {
    RequireType(type, {kRegString}, name);
  }
  bool number = !data.empty() && (data[0] == '$' || (data[0] >= '0' && data[0] <= '9'));
  Sore(in).Tag = number ? "e" : "s";
  SetResult(in, std::move(data), number ? "e" : "s");
}

// レジストリ書く (?に)
void RegWrite(Interp& in, THashNode& word) {
  std::string name = Args(in, word).Text(0);
  OpenKey& k = RequireOpen(in);
  std::string value = Sore(in).Value;
  if (Refused(in, k, name, value)) return;
  if (!k.store.SetValue(k.root, k.path, name, kRegString, value)) StoreFailed(k);
}

// レジストリのバイナリを読む (?を,?つ): the whole value, whatever the count.
void RegReadBinary(Interp& in, THashNode& word) {
  Args a(in, word);
  a.Number(1);
  std::string name = a.Text(0);
  OpenKey& k = RequireOpen(in);
  int type = kRegBinary;
  std::string data;
  if (k.store.GetValue(k.root, k.path, name, type, data))
    RequireType(type, {kRegBinary, kRegNone}, name);
  else if (!k.store.Error().empty())
    StoreFailed(k);
  SetResultText(in, std::move(data));
}

// レジストリにバイナリを書く (?を,?に,?つ)
void RegWriteBinary(Interp& in, THashNode& w) {
  Args a(in, w);
  Num count = a.Number(2);
  std::string name = a.Text(1);
  std::string value = a.Text(0);
  OpenKey& k = RequireOpen(in);
  if (count < 0) RaiseError(kArgError, {a.WordName()});
  if (Refused(in, k, name, value)) return;
  std::string bytes = value.empty() ? std::string(1, '\0') : value;
  if (count < static_cast<Num>(bytes.size())) bytes.resize(static_cast<std::size_t>(count));
  if (!k.store.SetValue(k.root, k.path, name, kRegBinary, bytes)) StoreFailed(k);
}

// レジストリのDWORDを読む (?を)
void RegReadDword(Interp& in, THashNode& word) {
  std::string name = Args(in, word).Text(0);
  OpenKey& k = RequireOpen(in);
  int type = kRegDword;
  std::string data;
  if (!k.store.GetValue(k.root, k.path, name, type, data)) {
    if (!k.store.Error().empty()) StoreFailed(k);
    RaisePlain(Fill("レジストリの値\"%s\"が読めません。"_sj, {name}));
  }
  RequireType(type, {kRegDword}, name);
  if (data.size() != 4) RaisePlain(Fill("レジストリの値\"%s\"の型が違います。"_sj, {name}));
  uint32_t u = 0;
  for (int i = 3; i >= 0; --i) u = (u << 8) | static_cast<unsigned char>(data[static_cast<std::size_t>(i)]);
  SetResultNumber(in, static_cast<Num>(static_cast<int32_t>(u)));
}

// レジストリにDWORDを書く (?を,?に)
void RegWriteDword(Interp& in, THashNode& word) {
  Args a(in, word);
  std::string name = a.Text(1);
  int value = a.Int(0);
  OpenKey& k = RequireOpen(in);
  if (Refused(in, k, name, IntText(value))) return;
  uint32_t u = static_cast<uint32_t>(value);
  std::string bytes(4, '\0');
  for (std::size_t i = 0; i < 4; ++i) bytes[i] = static_cast<char>((u >> (8 * i)) & 0xFF);
  if (!k.store.SetValue(k.root, k.path, name, kRegDword, bytes)) StoreFailed(k);
}

// レジストリ値削除 (?を)
void RegDeleteValue(Interp& in, THashNode& word) {
  std::string name = Args(in, word).Text(0);
  OpenKey& k = RequireOpen(in);
  if (SecurityRefuses(in, "*",
                      "レジストリ\""_sj + k.path + "\"の,\""_sj + name + "\"の値が,削除されます。よろしいですか？"_sj))
    return;
  if (!k.store.DeleteValue(k.root, k.path, name)) RaiseError(kCannotDelete, {name});
}

// レジストリキー削除 (?を): the subkey of the open key, with everything below it.
void RegDeleteKey(Interp& in, THashNode& word) {
  std::string name = Args(in, word).Text(0);
  OpenKey& k = RequireOpen(in);
  if (SecurityRefuses(in, "*",
                      "レジストリ\""_sj + k.path + "\"の,\""_sj + name + "\"キーが,削除されます。よろしいですか？"_sj))
    return;
  std::string sub = RegistryStore::NormalPath(name);
  if (sub.empty() || !k.store.DeleteKey(k.root, k.path + "\\" + sub)) RaiseError(kCannotDelete, {name});
}

// レジストリサブキー取得
void RegSubKeys(Interp& in, THashNode&) {
  OpenKey& k = RequireOpen(in);
  std::vector<std::string> names;
  if (!k.store.SubKeys(k.root, k.path, names)) StoreFailed(k);
  std::string out;
  for (const std::string& n : names) out.append(n).append("\r\n");
  SetResultText(in, Trim(out));
}

// File associations live under HKEY_CLASSES_ROOT: ".ext" names a type,
// whose key holds the description, the icon and the command that opens.
constexpr int kClassesRoot = 0;

// The extension without one leading ".".
std::string ExtensionKey(std::string e) {
  e = Trim(e);
  if (!e.empty() && e[0] == '.') e.erase(0, 1);
  return e;
}

void OpenClasses(RegistryStore& store) {
  if (!store.Open(RegistryStore::DefaultFile())) RaisePlain(store.Error());
}

// An extension becomes part of file names and patterns: one that could
// reach another folder or match other files is refused.
std::string CheckedExtension(Args& a, const std::string& extension) {
  if (!IsPlainExtension(extension)) RaiseError(kArgError, {a.WordName()});
  return extension;
}

// 関連付ける (?を,?に,?として): extension, application, description. The
// settings registry gets the keys; the desktop gets a type, an entry that
// opens the file (a script through this runtime) and that entry as the
// type's default.
void Associate(Interp& in, THashNode& w) {
  Args a(in, w);
  const std::string extension = ExtensionKey(a.Text(0));
  const std::string app = Trim(a.Text(1)), description = Trim(a.Text(2));
  if (app.empty() || extension.empty()) return;
  CheckedExtension(a, extension);
  if (!IsFile(NativePath(app))) RaiseError(Fill(kArgError, {a.WordName()}) + ":\""_sj + app + "\"が存在しません。"_sj);
  RegistryStore store;
  OpenClasses(store);
  const std::string type = extension + "File";
  const std::string native = NativeNameFromSjis(extension);
  const bool known = store.KeyExists(kClassesRoot, "." + extension) || !KnownMimeType(native).empty();
  const std::string question =
      known ? "既に関連付けされている拡張子\""_sj + extension + "\"を、\""_sj + app + "\"へ関連付けを変更します。"_sj
            : "拡張子\""_sj + extension + "\"を、\""_sj + app + "\"へ関連付けます。"_sj;
  if (SecurityRefuses(in, "*", question)) return;
  // No icon of ours is installed: the value stays empty.
  const std::pair<std::string, std::string> values[] = {
      {"." + extension, type},
      {type, description},
      {type + "\\DefaultIcon", ""},
      {type + "\\shell\\open\\command", "\"" + app + "\" \"%1\""},
  };
  for (const auto& [key, value] : values)
    if (!store.SetValue(kClassesRoot, key, "", kRegString, value)) RaisePlain(store.Error());
  const std::string program = AbsolutePath(NativePath(app));
  std::vector<std::string> command{program};
  if (AsciiLower(CutExtension(app)) == ".mrk") command = {NativePath(ExecutablePath(in)), "-run", program};
  if (!InstallDesktopAssociation({native, Utf8FromSjis(description), command}))
    RaiseError("ファイル\"%s\"の、読み込みか書き込みに、失敗しました。"_sj, {ScriptPath(XdgDataHome())});
}

// 関連付けを削除 (?の)
void RemoveAssociation(Interp& in, THashNode& word) {
  Args a(in, word);
  const std::string extension = ExtensionKey(a.Text(0));
  if (extension.empty()) return;
  CheckedExtension(a, extension);
  if (SecurityRefuses(in, "*", "拡張子\""_sj + extension + "\"の関連付けを削除します。"_sj)) return;
  RemoveDesktopAssociation(NativeNameFromSjis(extension));
  RegistryStore store;
  OpenClasses(store);
  int kind = kRegString;
  std::string type;
  if (!store.KeyExists(kClassesRoot, "." + extension)) return;
  store.GetValue(kClassesRoot, "." + extension, "", kind, type);
  store.DeleteKey(kClassesRoot, "." + extension);
  if (!type.empty() && store.KeyExists(kClassesRoot, type)) store.DeleteKey(kClassesRoot, type);
  if (!store.Error().empty()) RaisePlain(store.Error());
}

}  // namespace

namespace {
const WordDef kWords[] = {
    {"レジストリ開く"_sj, RegOpen},
    {"レジストリ閉じる"_sj, RegClose},
    {"レジストリ読む"_sj, RegRead},
    {"レジストリ書く"_sj, RegWrite},
    {"レジストリのバイナリを読む"_sj, RegReadBinary},
    {"レジストリにバイナリを書く"_sj, RegWriteBinary},
    {"レジストリのDWORDを読む"_sj, RegReadDword},
    {"レジストリにDWORDを書く"_sj, RegWriteDword},
    {"レジストリ値削除"_sj, RegDeleteValue},
    {"レジストリキー削除"_sj, RegDeleteKey},
    {"レジストリサブキー取得"_sj, RegSubKeys},
    {"関連付ける"_sj, Associate},
    {"関連付けを削除"_sj, RemoveAssociation},
};
}  // namespace

const WordFamily kRegistryFamily{"registry", kWords, kNoState, kActsOutside};

}  // namespace moruka
