// The "fMix" bundle container and its cipher.
//
// Layout (little-endian, packed): an 11-byte header — "fMix", version (1),
// 16-bit entry count, 32-bit total size — then `count` directory records of
// 265 bytes — name (CP932, folded, NUL-padded to 256), 32-bit offset from the
// container's start, 32-bit size, flag (1: enciphered) — then the data
// blocks. The reader trusts nothing: every record must lie inside the
// container, or the whole container counts as malformed.
//
// The cipher XORs each byte with a key byte and one byte of an MT19937
// keystream whose seeding is our own; the keystream restarts for every blob,
// so it hides text from a casual look and nothing more.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/export.h"

namespace moruka {

inline constexpr std::size_t kMixHeaderSize = 11;
inline constexpr std::size_t kMixEntrySize = 265;
inline constexpr std::size_t kMixNameMax = 255;
inline constexpr std::uint32_t kCipherSeed = 9975;

// The keys as CP932 bytes: "(ほね#ぐみ＊?)))" for container entries and
// "森林7kqBWD5#?6獣82ホpGメX%?ヌ" for the enciphered text files.
extern const std::string_view kEntryKey;
extern const std::string_view kTextFileKey;

// A stored name: a-z and ａ-ｚ folded to capitals (nothing else), "/" made
// "\", cut after 255 bytes. Lookups fold the same way.
std::string FoldMixName(std::string_view name);

// MT19937 (standard twist and tempering) seeded by our rule:
// state[0] = seed & 0x7FFFFFFF, state[i] = (state[i-1] & 0xFF) * 69069.
// One draw is the top byte of one tempered output.
class TKeystream {
 public:
  explicit TKeystream(std::uint32_t seed = kCipherSeed);
  std::uint8_t NextByte();

 private:
  void Twist();
  std::uint32_t state_[624];
  int index_;
};

// A blob transformed in place; each TCipher runs its own keystream from the
// seed. Crypt enciphers and deciphers alike.
class TCipher {
 public:
  TCipher() = default;
  explicit TCipher(std::string data) : data_(std::move(data)) {}
  std::string& Data() { return data_; }
  void Crypt(std::string_view key) { CryptNext(data_.data(), data_.size(), key); }
  // The next n bytes of a blob handled in pieces: keystream and key position run on.
  void CryptNext(char* p, std::size_t n, std::string_view key);

 private:
  std::string data_;
  TKeystream stream_;
  std::size_t keyPos_ = 0;
};

// A malformed or unreadable container; the message is the system's own (CP932).
class ContainerError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// "\"%s\"は、TFileMixHeaderでは形式が違うため読めません。" for a path (CP932).
std::string MixFormatMessage(const std::string& path);

class TFileMixWriter {
 public:
  // One line "source=name=flag" (flag taken modulo 256).
  void AddFile(const std::string& source, const std::string& name, int flag);
  // Lines of that form may also be put here directly; "=flag" may be missing.
  std::vector<std::string>& Lines() { return lines_; }
  // Writes the container to `path` (CP932) through a temporary file renamed
  // over it, so a failure leaves any old file as it was. False on failure,
  // with the name of the file that failed (a source, or the output) in `failed`.
  bool Save(const std::string& path, std::string* failed = nullptr);
  // Writes the container into an open file at byte `base` (offsets in the
  // container stay relative to its own start). Sources are streamed in pieces.
  bool WriteAt(int fd, std::uint64_t base, std::string* failed);

 private:
  std::vector<std::string> lines_;
};

class MORUKA_API TFileMixReader {
 public:
  // Opens the container at `path` (CP932), or the part of that file from
  // `base` on, `length` bytes long (a bundle inside an executable). Throws
  // ContainerError: the format message when the container is malformed, the
  // read failure message when the file cannot be opened.
  explicit TFileMixReader(const std::string& path, std::uint64_t base = 0, std::uint64_t length = UINT64_MAX);
  ~TFileMixReader();
  TFileMixReader(const TFileMixReader&) = delete;
  TFileMixReader& operator=(const TFileMixReader&) = delete;

  bool Has(std::string_view name) const;
  // The entry's plain bytes (deciphered when its flag is 1).
  bool ReadStream(std::string_view name, std::string& out) const;
  // As ReadStream, up to the first NUL byte.
  bool ReadText(std::string_view name, std::string& out) const;
  // Creates a new file (native path, O_EXCL, never following a link) with
  // the entry's plain bytes; false when it exists already or writing fails.
  bool ExtractToFile(std::string_view name, const std::string& native) const;
  // The container's bytes, as a new file (as ExtractToFile).
  bool CopyContainerTo(const std::string& native) const;
  const std::string& ContainerPath() const { return path_; }
  // The distinct stored names (a later record of a name replaces an earlier one).
  std::vector<std::string> Names() const;

 private:
  struct Entry {
    std::uint32_t offset, size;
    std::uint8_t flag;
  };
  const Entry* Find(std::string_view name) const;
  bool ReadRange(std::uint64_t offset, std::uint64_t size, std::string& out) const;
  bool CopyRangeTo(std::uint64_t offset, std::uint64_t size, const std::string& native, const Entry* cipherFor) const;

  std::string path_;
  int fd_ = -1;
  std::uint64_t base_ = 0, length_ = 0;
  std::unordered_map<std::string, Entry> index_;  // later records replace earlier ones
};

// Writes `out` (CP932) as the bytes of `first` followed by those of
// `second`, through a temporary file; false on any failure.
bool ConcatFiles(const std::string& out, const std::string& first, const std::string& second);

}  // namespace moruka
