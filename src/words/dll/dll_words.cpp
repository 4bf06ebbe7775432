// Functions of shared libraries as words. DLL宣言 and 文字型DLL宣言 declare
// a function whose arguments are all texts (an integer or a text result);
// DLLを利用 declares one by a C prototype with typed arguments. The new word
// then calls the function through libffi in the platform's C convention.
//
// The record of a declared word (kind kDllFunction): Handle is the
// function's address, Value its signature: "" (untyped, integer result),
// "P" (untyped, text result), or "=" + the result code + one code per
// argument (v void, p char*, w word, d dword, b bool, i int); Tag names the
// library and the function. One libffi argument per code: on 64-bit
// machines a pointer passed as a dword is cut to 32 bits.
//
// Texts reach the function as guarded copies (guarded_texts.h); a variable
// passed gets the copy's bytes back after the call, its length unchanged, so
// a buffer made by 確保 and filled by the function reads back. A fault inside
// the function, or while its text result is read, is the word's error
// (fault_guard.h); the run goes on.
#include <dlfcn.h>
#include <ffi.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/sjis.h"
#include "core/word_api.h"
#include "packaging/security.h"
#include "platform/paths.h"
#include "words/dll/fault_guard.h"
#include "words/dll/guarded_texts.h"
#include "words/text/text_search.h"
#include "words/word_families.h"

namespace moruka {

namespace {

struct DllState : FamilyState {
  // Never closed: a library may have started threads or registered callbacks
  // that outlive the run's use of it.
  std::vector<void*> libraries;
  GuardedTexts texts;
};

// ---- declarations ----

void* TryOpen(const std::string& native) { return dlopen(native.c_str(), RTLD_NOW | RTLD_LOCAL); }

// A name with a separator is a path; a bare name is looked for beside the
// program, then beside the runtime, then by the system's own search.
void* OpenLibrary(Interp& in, const std::string& name) {
  std::string native;
  if (!NativePathChecked(name, native) || native.empty()) return nullptr;
  if (native.find('/') != std::string::npos) return TryOpen(native);
  const std::string exe = SlashPath(ExecutablePath(in));
  const std::size_t cut = exe.rfind('/');
  const std::string runtimeFolder = cut == std::string::npos ? std::string() : exe.substr(0, cut + 1);
  for (const std::string& folder : {ProgramFolder(in), runtimeFolder}) {
    if (folder.empty()) continue;
    const std::string candidate = NativePath(folder) + native;
    if (!IsFile(candidate)) continue;
    if (void* h = TryOpen(candidate)) return h;
  }
  return TryOpen(native);
}

void CallDeclared(Interp& in, THashNode& w);

// Loads the library, finds the function and adds the word (a word without
// a name could never be called: the declaring word's argument error).
void Declare(Interp& in, Args& a, const std::string& library, const std::string& function, const std::string& name,
             const std::string& pattern, const std::string& signature) {
  if (name.empty()) RaiseError("\"%s\"命令の引数に誤りがあります。"_sj, {a.WordName()});
  if (SecurityRefusesAtHigh(in, "DLL\""_sj + library + "\"の関数\""_sj + function + "\"を利用します。"_sj)) return;
  void* lib = OpenLibrary(in, library);
  if (!lib) RaiseError("DLL\"%s\"が見つかりません。"_sj, {library});
  DllState& state = State<DllState>(in);
  if (std::find(state.libraries.begin(), state.libraries.end(), lib) == state.libraries.end())
    state.libraries.push_back(lib);
  void* address = dlsym(lib, function.c_str());
  if (!address) RaiseError("DLL\"%s\"の関数\"%s\"が見つかりません。"_sj, {library, function});
  SetForeignCall(in, CallDeclared);
  auto word = std::make_unique<THashNode>(name, kDllFunction);
  word->Pattern = pattern;
  word->Value = signature;
  word->Tag = "\"" + library + "\"" + function;
  word->Handle = address;
  AddGlobalWord(in, std::move(word));
}

// "name(pattern)": the function's name and the new word's pattern.
void SplitDeclaration(const std::string& declaration, std::string& function, std::string& pattern) {
  const std::size_t open = FindChar(declaration, "(");
  if (open == std::string::npos) {
    function = Trim(declaration);
    pattern.clear();
    return;
  }
  function = Trim(std::string_view(declaration).substr(0, open));
  pattern = declaration.substr(open + 1);
  if (!pattern.empty() && pattern.back() == ')') pattern.pop_back();
}

void DeclareUntyped(Interp& in, THashNode& w, const char* signature) {
  Args a(in, w);
  const std::string library = a.Text(0);
  std::string declaration = a.Text(1);
  std::string name = a.Text(2);
  PrepareSource(in, declaration);
  PrepareSource(in, name);
  std::string function, pattern;
  SplitDeclaration(declaration, function, pattern);
  Declare(in, a, library, function, Trim(name), pattern, signature);
}

void DeclareIntegerResult(Interp& in, THashNode& w) { DeclareUntyped(in, w, ""); }
void DeclareTextResult(Interp& in, THashNode& w) { DeclareUntyped(in, w, "P"); }

// The code of a C type name, spaces removed and compared in lower case;
// 0 for a name without one.
char TypeCode(std::string_view typeName) {
  std::string t;
  for (char c : typeName)
    if (c != ' ') t += AsciiLowerByte(c);
  static const struct {
    const char* name;
    char code;
  } kTypes[] = {{"void", 'v'}, {"char*", 'p'}, {"word", 'w'}, {"dword", 'd'}, {"bool", 'b'}, {"int", 'i'}};
  for (const auto& k : kTypes)
    if (t == k.name) return k.code;
  return 0;
}

// "[result type ]function(type, type, …)" → the function and "=" + codes.
void ReadPrototype(const std::string& prototype, std::string& function, std::string& signature) {
  std::string head = prototype, codes;
  const std::size_t open = FindChar(prototype, "(");
  if (open != std::string::npos) {
    head = prototype.substr(0, open);
    std::string list = prototype.substr(open + 1);
    if (!list.empty() && list.back() == ')') list.pop_back();
    for (std::size_t start = 0;;) {
      const std::size_t comma = FindChar(list, ",", start);
      const std::string piece = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
      if (piece.find_first_not_of(' ') == std::string::npos) break;  // an empty piece ends the list
      const char code = TypeCode(piece);
      if (code && code != 'v') codes += code;
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
  }
  head = Trim(head);
  char result = 'v';
  const std::size_t space = head.find(' ');
  if (space != std::string::npos) {
    const char code = TypeCode(std::string_view(head).substr(0, space));
    result = code ? code : 'v';
    head = Trim(std::string_view(head).substr(space + 1));
  }
  function = head;
  signature = "=" + std::string(1, result) + codes;
}

void DeclareTyped(Interp& in, THashNode& w) {
  Args a(in, w);
  const std::string library = a.Text(0);
  std::string prototype = a.Text(1);
  std::string pattern = a.Text(2);
  std::string name = a.Text(3);
  PrepareSource(in, name);
  PrepareSource(in, pattern);
  PrepareSource(in, prototype);
  std::string function, signature;
  ReadPrototype(prototype, function, signature);
  const std::size_t marks = static_cast<std::size_t>(std::count(pattern.begin(), pattern.end(), '?'));
  if (marks != signature.size() - 2) RaiseError("\"%s\"命令の引数に誤りがあります。"_sj, {a.WordName()});
  Declare(in, a, library, function, Trim(name), pattern, signature);
}

// ---- calls ----

// What the guarded part of a call reads and writes: plain data only, since
// a fault skips its frame.
struct CallFrame {
  ffi_cif* cif;
  void* function;
  void** values;
  ffi_arg result;
  bool readText;  // the result is a text: its length is measured too
  std::size_t textLength;
};

void CallInFrame(void* data) {
  CallFrame& f = *static_cast<CallFrame*>(data);
  ffi_call(f.cif, FFI_FN(f.function), &f.result, f.values);
  if (!f.readText || f.result == 0) return;
  // Byte by byte through a volatile pointer: a bad address faults here,
  // inside the guard, and not in a library's optimised string routine.
  const volatile char* s = reinterpret_cast<const volatile char*>(static_cast<uintptr_t>(f.result));
  std::size_t n = 0;
  while (n <= kMaxTextAlloc && s[n] != '\0') ++n;
  f.textLength = n;
}

[[noreturn]] void BadDefinition(Args& a) {
  RaiseError("DLLからインポートした命令\"%s\"の定義が間違っています。"_sj, {a.WordName()});
}

// A typed number: the argument read as a number and truncated toward zero,
// within [low, high]; the word's argument error otherwise.
int64_t TypedNumber(Args& a, std::size_t i, Num low, Num high) {
  const Num n = std::trunc(TextToNumber(a.Text(i)));
  if (!(n >= low && n <= high)) RaiseError("\"%s\"命令の引数に誤りがあります。"_sj, {a.WordName()});
  return static_cast<int64_t>(n);
}

// One call's arguments as libffi reads them.
struct CallArguments {
  explicit CallArguments(std::size_t n) : types(n), slots(n), values(n) {
    for (std::size_t i = 0; i < n; ++i) values[i] = &slots[i];
  }
  std::vector<ffi_type*> types;
  std::vector<uint64_t> slots;  // each argument's value, read as its type
  std::vector<void*> values;
  // The variables passed as texts: each gets its copy's bytes back.
  struct WriteBack {
    THashNode* variable;
    const char* copy;
    std::size_t length;
  };
  std::vector<WriteBack> writeBack;
  std::size_t texts = 0;

  template <typename T>
  void Put(std::size_t i, T x, ffi_type* type) {
    std::memcpy(&slots[i], &x, sizeof x);
    types[i] = type;
  }
};

// Converts argument i by its code, before anything is called.
void PrepareArgument(Args& a, std::size_t i, char code, GuardedTexts& texts, CallArguments& out) {
  switch (code) {
    case 'p': {
      const std::string text = a.Text(i);
      char* copy = texts.Place(out.texts++, text);
      if (THashNode* v = a.Variable(i)) out.writeBack.push_back({v, copy, text.size()});
      out.Put(i, copy, &ffi_type_pointer);
      break;
    }
    case 'w':
      out.Put(i, static_cast<uint32_t>(TypedNumber(a, i, 0, 65535)), &ffi_type_uint32);
      break;
    case 'd':
      out.Put(i, static_cast<uint32_t>(TypedNumber(a, i, 0, 4294967295.0L)), &ffi_type_uint32);
      break;
    case 'b':
      out.Put(i, static_cast<int32_t>(TextToNumber(a.Text(i)) != 0 ? -1 : 0), &ffi_type_sint32);
      break;
    case 'i':
      out.Put(i, static_cast<int32_t>(TypedNumber(a, i, -2147483648.0L, 2147483647.0L)), &ffi_type_sint32);
      break;
    default:
      BadDefinition(a);
  }
}

ffi_type* ResultType(char code) {
  switch (code) {
    case 'v':
      return &ffi_type_void;
    case 'p':
      return &ffi_type_pointer;
    case 'w':
    case 'd':
      return &ffi_type_uint32;
    default:
      return &ffi_type_sint32;
  }
}

void SetCallResult(Interp& in, char code, const CallFrame& f) {
  const uint32_t low = static_cast<uint32_t>(f.result);
  switch (code) {
    case 'v':
      SetResultText(in, std::string());
      break;
    case 'p':
      SetResultText(in, f.result
                            ? std::string(reinterpret_cast<const char*>(static_cast<uintptr_t>(f.result)), f.textLength)
                            : std::string());
      break;
    case 'w':
      SetResultNumber(in, low & 0xFFFF);
      break;
    case 'd':
      SetResultNumber(in, low);
      break;
    default:
      SetResultNumber(in, static_cast<int32_t>(low));
  }
}

void CallDeclared(Interp& in, THashNode& w) {
  Args a(in, w);
  const std::string& signature = w.Value.str();
  const bool typed = !signature.empty() && signature[0] == '=';
  const bool untyped = signature.empty() || signature == "P";
  if ((!typed && !untyped) || (typed && signature.size() < 2) || (untyped && a.size() > 5)) BadDefinition(a);
  // Untyped: every argument a text, the result an integer or a text.
  const std::string codes = typed ? signature.substr(2) : std::string(a.size(), 'p');
  const char result = typed ? signature[1] : (signature.empty() ? 'i' : 'p');
  if (codes.size() != a.size()) BadDefinition(a);
  DllState& state = State<DllState>(in);
  CallArguments args(codes.size());
  for (std::size_t i = 0; i < codes.size(); ++i) PrepareArgument(a, i, codes[i], state.texts, args);
  ffi_cif cif;
  if (ffi_prep_cif(&cif, FFI_DEFAULT_ABI, static_cast<unsigned>(codes.size()), ResultType(result), args.types.data()) !=
      FFI_OK)
    BadDefinition(a);
  CallFrame frame{&cif, w.Handle, args.values.data(), 0, result == 'p', 0};
  if (!RunGuarded(CallInFrame, &frame))
    RaiseError("外部DLLからの関数\"%s\"の呼び出しに失敗しました。"_sj, {a.WordName()});
  if (frame.textLength > kMaxTextAlloc) RaiseError("メモリが足りません"_sj);
  for (const CallArguments::WriteBack& b : args.writeBack) b.variable->Value.Edit().assign(b.copy, b.length);
  SetCallResult(in, result, frame);
}

const WordDef kWords[] = {
    {"DLL宣言"_sj, DeclareIntegerResult},
    {"文字型DLL宣言"_sj, DeclareTextResult},
    {"DLLを利用"_sj, DeclareTyped},
};

}  // namespace

const WordFamily kDllFamily{"dll", kWords, NewState<DllState>, kActsOutside};

}  // namespace moruka
