// The archive words: 圧縮, 解凍 and 自己解凍書庫作成 over libarchive, opened
// at the first of them.
#include "archive/archive_words.h"

#include "archive/archive_family.h"
#include "base/sjis_literal.h"
#include "core/host.h"
#include "platform/paths.h"

namespace moruka {

std::string OptionText(Interp& in, const char* variable) {
  // An undefined variable gives the empty text, which ApplyOptionText treats as no switches.
  THashNode* v = FindWord(in, variable);
  return v ? std::string(v->Value.str()) : std::string();
}

std::string NeedsLibrary(const char* format, const char* library) {
  return std::string(format) + " を扱うには "_sj + library + " が 必要です。"_sj;
}

// A null text from libarchive becomes empty so it can be appended to a message.
std::string LibraryText(const char* text) { return text ? ScriptPath(text) : std::string(); }

std::string Format1(const char* fmt, const std::string& arg) {
  std::string f(fmt);
  // Only the first "%s" is replaced; a format without one comes back unchanged.
  std::size_t at = f.find("%s");
  return at == std::string::npos ? f : f.replace(at, 2, arg);
}

const Libarchive& LibarchiveOrFail(Interp& in, const ArchiveFormat& format, const std::string& prefix) {
  std::string reason;
  const Libarchive* lib = LibarchiveFor(in, reason);
  // The reason given by LibarchiveFor follows the missing-library message.
  if (!lib) RaiseError(prefix + NeedsLibrary(format.name, kLibarchiveSoname) + reason);
  return *lib;
}

Progress::Progress(Interp& in, const std::string& message, int64_t maximum) : in_(in), maximum_(maximum) {
  THashNode* show = FindWord(in, "進行度表示ダイアログ"_sj);
  // The window opens only when the variable holds exactly "1"; its stop callback sets stopped_,
  // which Update reports.
  if (!show || show->Value.str() != "1") return;
  HostOf(in).ShowProgress(message, [this] { stopped_ = true; });
  shown_ = true;
}

Progress::~Progress() {
  if (shown_) HostOf(in_).CloseProgress();
}

bool Progress::Update(int64_t position) {
  auto now = std::chrono::steady_clock::now();
  // Redraws at most every 40 ms; last_ starts at the clock's epoch, so the first call draws. The
  // stop test below runs on every call, with or without a window.
  if (shown_ && now - last_ >= std::chrono::milliseconds(40)) {
    last_ = now;
    HostOf(in_).SetProgress(position, maximum_);
  }
  return stopped_ || StopRequested(in_);
}

namespace {
const WordDef kWords[] = {
    {"圧縮"_sj, CompressWord},
    {"解凍"_sj, ExtractWord},
    {"自己解凍書庫作成"_sj, SelfExtractWord},
};
}  // namespace

const WordFamily kArchiveFamily{"archive", kWords, kNoState, kActsOutside};

}  // namespace moruka
