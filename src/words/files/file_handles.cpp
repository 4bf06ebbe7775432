// Open file handles: a variable whose value is "\FILE_HANDLE" owns an open
// file with a 4096-byte read buffer and one logical position shared by line
// reading, line writing, moves and byte transfers.
//
// The streams live in a process-wide slot list; the variable keeps its slot
// number (plus one) in its Handle field, so a variable whose text merely
// reads "\FILE_HANDLE" is not taken for a handle.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "base/sjis.h"
#include "base/sjis_literal.h"
#include "core/word_api.h"
#include "packaging/security.h"
#include "platform/paths.h"
#include "words/files/file_paths.h"
#include "words/files/file_text.h"
#include "words/word_families.h"

namespace moruka {

namespace {

const char kHandleValue[] = "\\FILE_HANDLE";
constexpr const auto& kReadWriteFailed = "ファイル\"%s\"の、読み込みか書き込みに、失敗しました。"_sj;

class TTextFileStream {
 public:
  explicit TTextFileStream(int fd) : fd_(fd) {}
  ~TTextFileStream() { ::close(fd_); }
  TTextFileStream(const TTextFileStream&) = delete;
  TTextFileStream& operator=(const TTextFileStream&) = delete;

  int64_t Position() const { return base_ + static_cast<int64_t>(cur_); }
  void SeekTo(int64_t off) {
    base_ = off;
    cur_ = end_ = 0;
  }
  int64_t Size() const {
    struct stat st;
    return ::fstat(fd_, &st) == 0 ? static_cast<int64_t>(st.st_size) : 0;
  }

  // One line: CR LF, CR, LF or NUL ends it and is consumed; a double-byte
  // character is never split, even across a buffer refill.
  std::string ReadLine() {
    std::string line;
    for (;;) {
      int c = Next();
      if (c < 0) break;
      if (c == '\r') {
        if (Peek() == '\n') ++cur_;
        break;
      }
      if (c == '\n' || c == 0) break;
      line += static_cast<char>(c);
      if (IsLeadByte(static_cast<unsigned char>(c))) {
        int t = Peek();
        if (t >= 0 && IsTrailByte(static_cast<unsigned char>(t))) {
          line += static_cast<char>(t);
          ++cur_;
        }
      }
    }
    return line;
  }

  bool WriteAt(std::string_view bytes, std::size_t padTo) {
    int64_t off = Position();
    std::size_t total = std::max(bytes.size(), padTo);
    std::size_t done = 0;
    static const char zeros[4096] = {};
    while (done < total) {
      const char* p = done < bytes.size() ? bytes.data() + done : zeros;
      std::size_t n = done < bytes.size() ? bytes.size() - done : std::min(sizeof zeros, total - done);
      ssize_t w = ::pwrite(fd_, p, n, off + static_cast<int64_t>(done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        SeekTo(off + static_cast<int64_t>(done));
        return false;
      }
      done += static_cast<std::size_t>(w);
    }
    SeekTo(off + static_cast<int64_t>(total));
    return true;
  }

  std::string ReadBytes(std::size_t want) {
    int64_t off = Position();
    int64_t left = Size() - off;
    std::string out;
    if (left <= 0) return out;
    out.resize(std::min<std::size_t>(want, static_cast<std::size_t>(left)));
    std::size_t got = 0;
    while (got < out.size()) {
      ssize_t n = ::pread(fd_, out.data() + got, out.size() - got, off + static_cast<int64_t>(got));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    out.resize(got);
    SeekTo(off + static_cast<int64_t>(got));
    return out;
  }

 private:
  bool Refill() {
    base_ += static_cast<int64_t>(end_);
    cur_ = end_ = 0;
    ssize_t n;
    do n = ::pread(fd_, buf_, sizeof buf_, base_);
    while (n < 0 && errno == EINTR);
    if (n <= 0) return false;
    end_ = static_cast<std::size_t>(n);
    return true;
  }
  int Next() {
    if (cur_ == end_ && !Refill()) return -1;
    return static_cast<unsigned char>(buf_[cur_++]);
  }
  int Peek() {
    if (cur_ == end_ && !Refill()) return -1;
    return static_cast<unsigned char>(buf_[cur_]);
  }

  int fd_;
  char buf_[4096];
  std::size_t cur_ = 0, end_ = 0;
  int64_t base_ = 0;  // file offset of buf_[0]
};

// The run's open files; a handle variable holds its slot number + 1.
struct HandleState : FamilyState {
  std::vector<std::unique_ptr<TTextFileStream>> slots;
};
std::vector<std::unique_ptr<TTextFileStream>>& Slots(Interp& in) { return State<HandleState>(in).slots; }

TTextFileStream* StreamOf(Interp& in, const THashNode* v) {
  if (!v || v->Value != kHandleValue) return nullptr;
  auto slot = reinterpret_cast<std::uintptr_t>(v->Handle);
  if (slot == 0 || slot > Slots(in).size()) return nullptr;
  return Slots(in)[slot - 1].get();
}

void CloseStreamOf(Interp& in, THashNode* v) {
  auto slot = reinterpret_cast<std::uintptr_t>(v->Handle);
  if (v->Value == kHandleValue && slot != 0 && slot <= Slots(in).size()) Slots(in)[slot - 1].reset();
  v->Handle = nullptr;
}

// The handle of the words that need an existing word (closing, the end
// test, moves, byte transfers).
TTextFileStream* ExistingHandle(Interp& in, const std::string& raw) {
  std::string name = Unquote(raw);
  THashNode* v = FindWord(in, name);
  if (!v) RaiseError("オブジェクト\"%s\"が特定できません。"_sj, {name});
  TTextFileStream* s = StreamOf(in, v);
  if (!s) RaiseError("変数\"%s\"が見つかりません。"_sj, {name});
  return s;
}

// The handle of the line words: a missing one is a missing file.
TTextFileStream* LineHandle(Interp& in, const std::string& raw) {
  std::string name = Unquote(raw);
  TTextFileStream* s = StreamOf(in, FindWord(in, name));
  if (!s) RaiseError("ファイル\"%s\"が、ありません。"_sj, {"ハンドル:"_sj + name});
  return s;
}

// The handle variable of the open words: a quoted term gives the name as its
// value, a plain word is the variable itself. Created when missing.
THashNode* HandleVariable(Interp& in, const std::string& raw) {
  std::string name = (!raw.empty() && (raw[0] == '`' || raw[0] == '"')) ? EvaluateTerm(in, raw) : raw;
  if (name.empty()) RaisePlain("ハンドルの変数名がありません。"_sj);
  THashNode* v = FindWord(in, name);
  if (!v) return &FindOrCreateVariable(in, name, kTagText);
  if (v->Reserved || v->Kind != kVariable) RaiseError("\"%s\"は、読取専用です。"_sj, {name});
  return v;
}

void Attach(Interp& in, THashNode* v, int fd) {
  CloseStreamOf(in, v);
  auto& slots = Slots(in);
  std::size_t slot = 0;
  while (slot < slots.size() && slots[slot]) ++slot;
  if (slot == slots.size()) slots.emplace_back();
  slots[slot] = std::make_unique<TTextFileStream>(fd);
  v->Value = kHandleValue;
  v->Tag = kTagText;
  v->Handle = reinterpret_cast<void*>(static_cast<std::uintptr_t>(slot + 1));
}

std::string GuardPrompt(const std::string& file) {
  return "ファイル\""_sj + file + "\"を操作しようとしています。よろしいですか？"_sj;
}

// The check of the open words; `acting` receives the path to open.
bool Guard(Interp& in, const std::string& file, std::string& acting) {
  return SecurityRefuses(in, file, GuardPrompt(file), &acting);
}

// Opens the checked path (through the folders the check saw, a link put in
// the way since is refused); a file that may be written and is security.ini
// or the runtime's standard input is closed again (-2). `truncate` empties
// it only after that test.
int OpenChecked(Interp& in, const std::string& file, const std::string& native, int flags, bool truncate) {
  int fd = OpenNoLinks(native, flags);
  if (fd < 0 || (flags & O_ACCMODE) == O_RDONLY) return fd;
  if (SecurityForbidsInPlace(in, fd, GuardPrompt(file))) {
    ::close(fd);
    return -2;
  }
  if (truncate && ::ftruncate(fd, 0) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

void OpenHandle(Interp& in, THashNode& word) {
  Args a(in, word);
  std::string file = a.Text(1);
  THashNode* v = HandleVariable(in, a.Raw(0));
  NativeOrFail(file);
  std::string native;
  if (Guard(in, file, native)) return;
  if (IsFolder(native)) RaiseError(kReadWriteFailed, {file});
  int fd = OpenChecked(in, file, native, O_RDWR | O_CREAT, false);
  if (fd == -2) return;
  // A file the user may only read can still be read through a handle.
  if (fd < 0 && (errno == EACCES || errno == EROFS) && IsFile(native)) fd = OpenNoLinks(native, O_RDONLY);
  if (fd < 0) RaiseError(kReadWriteFailed, {file});
  Attach(in, v, fd);
}

// Modes as numbered on Windows: 0 read, 1 write, 2 read and write, and the
// create mode (all of 0xFF00 set); share bits (16 to 64) are ignored.
void OpenHandleWithMode(Interp& in, THashNode& word) {
  Args a(in, word);
  int64_t mode = static_cast<int64_t>(a.Number(2));
  std::string file = a.Text(1);
  THashNode* v = HandleVariable(in, a.Raw(0));
  NativeOrFail(file);
  std::string native;
  if (Guard(in, file, native)) return;
  int flags;
  if ((mode & 0xFF00) == 0xFF00)
    flags = O_RDWR | O_CREAT;
  else if ((mode & 3) == 1)
    flags = O_WRONLY;
  else if ((mode & 3) == 2)
    flags = O_RDWR;
  else
    flags = O_RDONLY;
  if (IsFolder(native)) RaiseError(kReadWriteFailed, {file});
  int fd = OpenChecked(in, file, native, flags, (mode & 0xFF00) == 0xFF00);
  if (fd == -2) return;
  if (fd < 0) RaiseError(kReadWriteFailed, {file});
  Attach(in, v, fd);
}

void ReadLineWord(Interp& in, THashNode& word) {
  Args a(in, word);
  std::string name = Unquote(a.Raw(0));
  TTextFileStream* s = LineHandle(in, a.Raw(1));
  const bool atStart = s->Position() == 0;
  std::string line = TextFromPiece(in, s->ReadLine(), atStart);
  THashNode* target = FindWord(in, name);
  if (!target)
    target = &FindOrCreateVariable(in, name, kTagText);
  else if (target->Reserved && target != (&Sore(in)))
    RaiseError("\"%s\"は、読取専用です。"_sj, {name});
  target->Value = std::move(line);
  target->Tag = kTagText;
}

void WriteLineWord(Interp& in, THashNode& word) {
  Args a(in, word);
  const std::string& raw = a.Raw(1);
  std::string text = a.Text(0);
  TTextFileStream* s = LineHandle(in, raw);
  if (SecurityRefusesAtHigh(in, "ハンドル\""_sj + Unquote(raw) + "\"へ一行書きます。"_sj)) return;
  text += "\r\n";
  if (!s->WriteAt(BytesToAdd(in, text), 0)) RaiseError(kReadWriteFailed, {"ハンドル:"_sj + Unquote(raw)});
}

void CloseHandle(Interp& in, THashNode& word) {
  std::string name = Unquote(Args(in, word).Raw(0));
  THashNode* v = FindWord(in, name);
  if (!v) return;
  if (!StreamOf(in, v)) RaiseError("変数\"%s\"が見つかりません。"_sj, {name});
  CloseStreamOf(in, v);
  v->Value.clear();
  RemoveGlobalWord(in, name);
}

void AtEnd(Interp& in, THashNode& word) {
  TTextFileStream* s = ExistingHandle(in, Args(in, word).Raw(0));
  SetResultNumber(in, s->Position() >= s->Size() ? 1 : 0);
}

void ToStart(Interp& in, THashNode& word) { ExistingHandle(in, Args(in, word).Raw(0))->SeekTo(0); }

void ToEnd(Interp& in, THashNode& word) {
  TTextFileStream* s = ExistingHandle(in, Args(in, word).Raw(0));
  s->SeekTo(s->Size());
}

void MoveTo(Interp& in, THashNode& w) {
  Args a(in, w);
  Num off = a.Number(1);
  TTextFileStream* s = ExistingHandle(in, a.Raw(0));
  if (!(off >= 0) || off > 9.2e18L) RaiseError("\"%s\"命令の引数に誤りがあります。"_sj, {a.WordName()});
  s->SeekTo(static_cast<int64_t>(off));
}

void WriteBinary(Interp& in, THashNode& word) {
  Args a(in, word);
  int count = a.Int(2);
  const std::string& raw = a.Raw(1);
  std::string bytes = a.Text(0);
  TTextFileStream* s = ExistingHandle(in, raw);
  if (count <= 0) return;
  std::size_t n = static_cast<std::size_t>(count);
  if (bytes.size() > n) bytes.resize(n);
  if (!s->WriteAt(bytes, n)) RaiseError(kReadWriteFailed, {"ハンドル:"_sj + Unquote(raw)});
}

void ReadBinary(Interp& in, THashNode& word) {
  Args a(in, word);
  int count = a.Int(2);
  std::string name = Unquote(a.Raw(0));
  TTextFileStream* s = ExistingHandle(in, a.Raw(1));
  THashNode* target = FindWord(in, name);
  if (!target)
    target = &FindOrCreateVariable(in, name, kTagText);
  else if (target->Reserved && target != (&Sore(in)))
    RaiseError("\"%s\"は、読取専用です。"_sj, {name});
  if (count < 1) return;
  target->Value = s->ReadBytes(static_cast<std::size_t>(count));
  target->Tag = kTagText;
}

}  // namespace

namespace {
const WordDef kWords[] = {
    {"ハンドルを開く"_sj, OpenHandle},
    {"ハンドルを詳しく開く"_sj, OpenHandleWithMode},
    {"ハンドルを一行読む"_sj, ReadLineWord},
    {"ハンドルへ一行書く"_sj, WriteLineWord},
    {"ハンドルを閉じる"_sj, CloseHandle},
    {"ハンドル最後か"_sj, AtEnd},
    {"ハンドルを先頭に移動"_sj, ToStart},
    {"ハンドルを最後に移動"_sj, ToEnd},
    {"ハンドルを移動"_sj, MoveTo},
    {"ハンドルにバイナリを書く"_sj, WriteBinary},
    {"ハンドルにバイナリを読む"_sj, ReadBinary},
};
}  // namespace

const WordFamily kFileHandleFamily{"file handles", kWords, kNoState, kActsOutside};

}  // namespace moruka
