// Pieces shared by 圧縮 and 解凍.
#pragma once
#include <locale.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "archive/archive_format.h"
#include "archive/libarchive_api.h"
#include "core/word_api.h"

namespace moruka {

void CompressWord(Interp& in, THashNode& word);
void ExtractWord(Interp& in, THashNode& word);
void SelfExtractWord(Interp& in, THashNode& word);

// 圧縮's work once its guard has passed: the lines of `list` into the archive
// `target` (CP932, for the format and the messages), written at `acting`
// (native) whole or not at all.
void CompressInto(Interp& in, const std::string& list, const std::string& target, const std::string& acting);

// The value of an option variable (圧縮オプション, 解凍オプション).
std::string OptionText(Interp& in, const char* variable);

// "<format> を扱うには <library> が 必要です。"
std::string NeedsLibrary(const char* format, const char* library);

// libarchive for a word, or the missing-library message for the format.
const Libarchive& LibarchiveOrFail(Interp& in, const ArchiveFormat& format, const std::string& prefix);

// While it lives, libarchive on this thread reads and writes names in UTF-8
// (the names of files on disk), whatever the process's locale.
class Utf8Names {
 public:
  Utf8Names() : loc_(::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0))) {
    if (loc_) old_ = ::uselocale(loc_);
  }
  ~Utf8Names() {
    if (!loc_) return;
    ::uselocale(old_);
    ::freelocale(loc_);
  }
  Utf8Names(const Utf8Names&) = delete;
  Utf8Names& operator=(const Utf8Names&) = delete;

 private:
  locale_t loc_;
  locale_t old_ = static_cast<locale_t>(0);
};

// The progress window of a word (when 進行度表示ダイアログ is 1) and its
// stop: 中止 in the window or the run's stop.
class Progress {
 public:
  Progress(Interp& in, const std::string& message, int64_t maximum);
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;
  // Moves the bar (at most every few hundredths of a second, letting the
  // window's events run); true when the work is to stop.
  bool Update(int64_t position);

 private:
  Interp& in_;
  bool shown_ = false;
  bool stopped_ = false;
  int64_t maximum_;
  std::chrono::steady_clock::time_point last_{};
};

// Messages of both words.
inline constexpr const auto& kStopped = "中止しました"_sj;
inline constexpr const auto& kUnknownFormat = "書庫の形式を特定できませんでした。"_sj;
inline constexpr const auto& kReadWriteFailed = "ファイル\"%s\"の、読み込みか書き込みに、失敗しました。"_sj;
// libarchive's own words (UTF-8, may name files) as a message text.
std::string LibraryText(const char* text);
std::string Format1(const char* fmt, const std::string& arg);

}  // namespace moruka
