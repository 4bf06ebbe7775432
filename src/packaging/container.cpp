// The "fMix" container: writer, reader, cipher and file concatenation.
#include "packaging/container.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/sjis.h"
#include "base/sjis_literal.h"
#include "base/text_kana.h"
#include "core/errors.h"
#include "platform/paths.h"

namespace moruka {

namespace {

// The reader compares a container's first four bytes with these and treats any difference as a
// malformed container.
constexpr char kMagic[4] = {'f', 'M', 'i', 'x'};
constexpr std::uint64_t kMaxContainer = 0xFFFFFFFFull;  // offsets and sizes are 32-bit
// The header stores the entry count in 16 bits, so WriteAt fails outright for more lines than
// this.
constexpr std::size_t kMaxEntries = 0xFFFF;
// Sources and extracted entries pass through a buffer of this size, so memory use does not grow
// with a file's size.
constexpr std::size_t kChunk = 65536;

constexpr char kEntryKeyBytes[] = {0x28,   '\x82', '\xd9', '\x82', '\xcb', 0x23, '\x82', '\xae',
                                   '\x82', '\xdd', '\x81', '\x96', 0x3f,   0x29, 0x29,   0x29};
constexpr char kTextKeyBytes[] = {'\x90', 0x58, '\x97', '\xd1', 0x37,   0x6b, 0x71, 0x42,   0x57,   0x44,
                                  0x35,   0x23, 0x3f,   0x36,   '\x8f', 0x62, 0x38, 0x32,   '\x83', 0x7a,
                                  0x70,   0x47, '\x83', '\x81', 0x58,   0x25, 0x3f, '\x83', 0x6b};

// Stores the low `width` bytes of v, least significant first, and drops higher bits: PutLE(p,
// 0x12345, 2) writes 0x45 then 0x23.
void PutLE(char* p, std::uint64_t v, int width) {
  for (int i = 0; i < width; ++i) p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Builds the value from the last byte back to the first, so the bytes 0x45, 0x23 read as 0x2345;
// every call here passes a width of 2 or 4.
std::uint32_t GetLE(const char* p, int width) {
  std::uint32_t v = 0;
  for (int i = width - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(p[i]);
  return v;
}

std::string ReadWriteFailure(const std::string& path) {
  return Fill("ファイル\"%s\"の、読み込みか書き込みに、失敗しました。"_sj, {path});
}

// One writer line cut into source, stored name and flag text.
struct MixLine {
  std::string source, name, flag;
};

// Cuts at the first two '=': "a.txt=SUB/A.TXT=1" gives source "a.txt", name "SUB/A.TXT" and flag
// "1". Without a second '=' the flag stays empty, and without any '=' the whole line is the source
// and the name is empty.
MixLine SplitLine(const std::string& line) {
  MixLine m;
  std::size_t eq = line.find('=');
  m.source = line.substr(0, eq);
  if (eq == std::string::npos) return m;
  std::string rest = line.substr(eq + 1);
  std::size_t eq2 = rest.find('=');
  m.name = rest.substr(0, eq2);
  if (eq2 != std::string::npos) m.flag = rest.substr(eq2 + 1);
  return m;
}

// The flag of a line: empty or non-numeric text gives 0; false for a
// number outside 0 to 255.
bool ParseFlag(const std::string& text, std::uint8_t& flag) {
  flag = 0;
  std::string t = Trim(text);
  // One leading sign is skipped, so "+7" gives 7 and "-0" gives 0; any other negative number fails
  // further down.
  std::size_t i = (!t.empty() && (t[0] == '-' || t[0] == '+')) ? 1 : 0;
  // Text that is empty, only a sign, or has a non-digit after the sign is not an error here: the
  // flag simply stays 0.
  if (i >= t.size() || t.find_first_not_of("0123456789", i) != std::string::npos) return true;
  unsigned v = 0;
  for (; i < t.size(); ++i) {
    v = v * 10 + static_cast<unsigned>(t[i] - '0');
    // The range is checked after each digit, so a long string of digits stops before unsigned
    // overflow; "256" fails at its last digit.
    if (v > 255) return false;
  }
  if (t[0] == '-' && v != 0) return false;
  flag = static_cast<std::uint8_t>(v);
  return true;
}

}  // namespace

const std::string_view kEntryKey(kEntryKeyBytes, sizeof kEntryKeyBytes);
const std::string_view kTextFileKey(kTextKeyBytes, sizeof kTextKeyBytes);

std::string FoldMixName(std::string_view name) {
  std::string folded = UpperLatinText(name);
  // Scripts here may separate folders with "/"; names keep the stored "\".
  // ("/" is never the second byte of a character.)
  for (char& c : folded)
    if (c == '/') c = '\\';
  // Cutting at 255 bytes leaves room for the NUL that the reader requires within the 256-byte name
  // field; the cut may split a two-byte character.
  if (folded.size() > kMixNameMax) folded.resize(kMixNameMax);
  return folded;
}

std::string MixFormatMessage(const std::string& path) {
  return Fill("\"%s\"は、TFileMixHeaderでは形式が違うため読めません。"_sj, {path});
}

// ---- keystream and cipher ----

TKeystream::TKeystream(std::uint32_t seed) {
  // Each later word depends only on the low byte of the word before it. With seed 9975 that byte
  // is 247, so state[1] = 247 * 69069 = 17060043.
  state_[0] = seed & 0x7FFFFFFFu;
  for (int i = 1; i < 624; ++i) state_[i] = (state_[i - 1] & 0xFFu) * 69069u;
  index_ = 624;  // counts as used up: the first draw twists
}

void TKeystream::Twist() {
  for (int i = 0; i < 624; ++i) {
    // Each word is replaced in place from its own top bit, its successor's low 31 bits and the
    // word 397 ahead, with indexes wrapping modulo 624.
    std::uint32_t y = (state_[i] & 0x80000000u) | (state_[(i + 1) % 624] & 0x7FFFFFFFu);
    state_[i] = state_[(i + 397) % 624] ^ (y >> 1) ^ ((y & 1u) ? 0x9908B0DFu : 0u);
  }
  index_ = 0;
}

std::uint8_t TKeystream::NextByte() {
  if (index_ >= 624) Twist();
  std::uint32_t y = state_[index_++];
  y ^= y >> 11;
  y ^= (y << 7) & 0x9D2C5680u;
  y ^= (y << 15) & 0xEFC60000u;
  y ^= y >> 18;
  // Only the top byte of each tempered output is used, so each data byte costs one draw and every
  // 624 bytes cost one twist.
  return static_cast<std::uint8_t>(y >> 24);
}

void TCipher::CryptNext(char* p, std::size_t n, std::string_view key) {
  for (std::size_t i = 0; i < n; ++i) {
    // An empty key leaves only the keystream. keyPos_ and the stream carry on between calls, so a
    // blob ciphered in 65536-byte pieces ends up with the same bytes as one ciphered in a single
    // call.
    std::uint8_t k = key.empty() ? 0 : static_cast<std::uint8_t>(key[keyPos_++ % key.size()]);
    // XOR with the same key byte and keystream byte undoes itself, so this one routine both
    // enciphers and deciphers.
    p[i] = static_cast<char>(static_cast<std::uint8_t>(p[i]) ^ k ^ stream_.NextByte());
  }
}

// ---- writer ----

void TFileMixWriter::AddFile(const std::string& source, const std::string& name, int flag) {
  // Negative flags are brought into range too: -1 becomes 255 and 257 becomes 1.
  lines_.push_back(source + "=" + name + "=" + std::to_string(((flag % 256) + 256) % 256));
}

bool TFileMixWriter::Save(const std::string& path, std::string* failed) {
  std::string native;
  if (!NativePathChecked(path, native) || path.empty()) {
    if (failed) *failed = path;
    return false;
  }
  std::string sourceFailed;
  // WriteAt names an unreadable source through sourceFailed; when sourceFailed stays empty, the
  // failure is reported against the output path.
  bool ok = ReplaceFileWith(RealTargetPath(native), [&](int fd) { return WriteAt(fd, 0, &sourceFailed); });
  if (!ok && failed) *failed = sourceFailed.empty() ? path : sourceFailed;
  return ok;
}

bool TFileMixWriter::WriteAt(int fd, std::uint64_t base, std::string* failed) {
  const std::size_t n = lines_.size();
  if (n > kMaxEntries) return false;
  // The first data block starts right after the directory; with 2 entries that is 11 + 265 * 2 =
  // 541.
  std::uint64_t pos = kMixHeaderSize + kMixEntrySize * n;
  // The header and a zeroed directory are written first, so each record can be filled in once its
  // data's size is known.
  std::string head(static_cast<std::size_t>(pos), '\0');
  std::memcpy(head.data(), kMagic, 4);
  head[4] = 1;
  PutLE(&head[5], n, 2);
  if (!WriteAllAt(fd, head.data(), head.size(), base)) return false;
  std::string buf(kChunk, '\0');
  for (std::size_t i = 0; i < n; ++i) {
    MixLine line = SplitLine(lines_[i]);
    char record[kMixEntrySize] = {};
    std::string name = FoldMixName(line.name);
    std::memcpy(record, name.data(), name.size());
    std::uint8_t flag;
    std::string source;
    int in = -1;
    if (!ParseFlag(line.flag, flag) || !NativePathChecked(line.source, source) ||
        (in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC)) < 0) {
      if (failed) *failed = line.source;
      return false;
    }
    // The whole source, in pieces; an entry's cipher runs over all of them.
    TCipher cipher;
    std::uint64_t size = 0;
    bool ok = true;
    for (;;) {
      ssize_t r = ::read(in, buf.data(), buf.size());
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) ok = false;
      if (r <= 0) break;
      // The limit is tested before the piece is written, so no data lies beyond what 32-bit
      // offsets and sizes can express.
      if (pos + size + static_cast<std::uint64_t>(r) > kMaxContainer) {
        ok = false;
        break;
      }
      if (flag == 1) cipher.CryptNext(buf.data(), static_cast<std::size_t>(r), kEntryKey);
      if (!WriteAllAt(fd, buf.data(), static_cast<std::size_t>(r), base + pos + size)) {
        ::close(in);
        return false;
      }
      size += static_cast<std::uint64_t>(r);
    }
    ::close(in);
    if (!ok) {
      if (failed) *failed = line.source;
      return false;
    }
    // The record is written only after its data; the offset counts from the container's start, not
    // from base.
    PutLE(record + 256, pos, 4);
    PutLE(record + 260, size, 4);
    record[264] = static_cast<char>(flag);
    if (!WriteAllAt(fd, record, kMixEntrySize, base + kMixHeaderSize + kMixEntrySize * i)) return false;
    pos += size;
  }
  char total[4];
  PutLE(total, pos, 4);
  // The total size sits at byte 7, after the magic, the version and the count (4 + 1 + 2 bytes).
  if (!WriteAllAt(fd, total, 4, base + 7)) return false;
  // Leave the file position at the container's end, for whoever writes on.
  return ::lseek(fd, static_cast<off_t>(base + pos), SEEK_SET) >= 0;
}

// ---- reader ----

TFileMixReader::TFileMixReader(const std::string& path, std::uint64_t base, std::uint64_t length) : path_(path) {
  std::string native;
  if (!NativePathChecked(path, native) || (fd_ = ::open(native.c_str(), O_RDONLY | O_CLOEXEC)) < 0)
    throw ContainerError(ReadWriteFailure(path));
  struct stat st;
  if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd_);
    throw ContainerError(ReadWriteFailure(path));
  }
  const std::uint64_t fileSize = static_cast<std::uint64_t>(st.st_size);
  base_ = base;
  // A base past the file's end gives length 0, which then fails the header test. The default
  // length UINT64_MAX means the rest of the file.
  length_ = base > fileSize ? 0 : std::min(length, fileSize - base);
  char head[kMixHeaderSize];
  // fd_ is closed and cleared before the throw, because a constructor that throws never runs its
  // destructor.
  auto malformed = [&] {
    ::close(fd_);
    fd_ = -1;
    throw ContainerError(MixFormatMessage(path));
  };
  if (length_ < kMixHeaderSize || !ReadAllAt(fd_, head, kMixHeaderSize, base_) || std::memcmp(head, kMagic, 4) != 0)
    malformed();
  const std::uint64_t count = GetLE(head + 5, 2);
  // The directory must be there before anything is read or allocated for it.
  if (kMixHeaderSize + kMixEntrySize * count > length_) malformed();
  std::string dir(static_cast<std::size_t>(kMixEntrySize * count), '\0');
  if (!ReadAllAt(fd_, dir.data(), dir.size(), base_ + kMixHeaderSize)) malformed();
  index_.reserve(static_cast<std::size_t>(count));
  for (std::size_t i = 0; i < count; ++i) {
    const char* r = dir.data() + kMixEntrySize * i;
    // A name with no NUL inside its 256 bytes makes the container malformed, so every stored name
    // is at most 255 bytes.
    const void* nul = std::memchr(r, 0, 256);
    if (!nul) malformed();
    Entry e{GetLE(r + 256, 4), GetLE(r + 260, 4), static_cast<std::uint8_t>(r[264])};
    // The sum is widened to 64 bits so that offset + size cannot wrap before the bounds test.
    if (static_cast<std::uint64_t>(e.offset) + e.size > length_) malformed();
    // Folded here too, so a name another writer stored in small letters stays reachable.
    index_[FoldMixName(std::string_view(r, static_cast<const char*>(nul) - r))] = e;
  }
}

TFileMixReader::~TFileMixReader() {
  if (fd_ >= 0) ::close(fd_);
}

const TFileMixReader::Entry* TFileMixReader::Find(std::string_view name) const {
  auto it = index_.find(FoldMixName(name));
  return it == index_.end() ? nullptr : &it->second;
}

std::vector<std::string> TFileMixReader::Names() const {
  std::vector<std::string> names;
  for (const auto& [name, entry] : index_) names.push_back(name);
  return names;
}

bool TFileMixReader::Has(std::string_view name) const { return Find(name) != nullptr; }

bool TFileMixReader::ReadRange(std::uint64_t offset, std::uint64_t size, std::string& out) const {
  // Every entry was already bounded in the constructor; this test applies the same rule to any
  // range passed in.
  if (offset + size > length_) return false;
  out.assign(static_cast<std::size_t>(size), '\0');
  return ReadAllAt(fd_, out.data(), out.size(), base_ + offset);
}

bool TFileMixReader::ReadStream(std::string_view name, std::string& out) const {
  out.clear();
  const Entry* e = Find(name);
  if (!e || !ReadRange(e->offset, e->size, out)) return false;
  // A fresh TCipher restarts the keystream from the seed, just as WriteAt starts a fresh cipher
  // for each entry.
  if (e->flag == 1) TCipher().CryptNext(out.data(), out.size(), kEntryKey);
  return true;
}

bool TFileMixReader::ReadText(std::string_view name, std::string& out) const {
  if (!ReadStream(name, out)) return false;
  // The text ends at the first NUL, so zero padding after it is dropped.
  std::size_t nul = out.find('\0');
  if (nul != std::string::npos) out.resize(nul);
  return true;
}

bool TFileMixReader::CopyRangeTo(std::uint64_t offset, std::uint64_t size, const std::string& native,
                                 const Entry* cipherFor) const {
  if (offset + size > length_) return false;
  // O_EXCL and O_NOFOLLOW make an existing file or link at the path a failure, and 0600 limits the
  // new file to its owner.
  int out = ::open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (out < 0) return false;
  TCipher cipher;
  std::string buf(kChunk, '\0');
  bool ok = true;
  for (std::uint64_t done = 0; ok && done < size;) {
    std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, size - done));
    ok = ReadAllAt(fd_, buf.data(), n, base_ + offset + done);
    // cipherFor is null for the whole-container copy, so those bytes go out exactly as stored.
    if (ok && cipherFor && cipherFor->flag == 1) cipher.CryptNext(buf.data(), n, kEntryKey);
    ok = ok && WriteAllTo(out, std::string_view(buf.data(), n));
    done += n;
  }
  if (::close(out) != 0) ok = false;
  // Reached only after this call created the file, so a failure leaves nothing behind and never
  // removes a file that existed before.
  if (!ok) ::unlink(native.c_str());
  return ok;
}

bool TFileMixReader::ExtractToFile(std::string_view name, const std::string& native) const {
  const Entry* e = Find(name);
  return e && CopyRangeTo(e->offset, e->size, native, e);
}

bool TFileMixReader::CopyContainerTo(const std::string& native) const {
  // The range starts at the container's own start, so a bundle inside an executable is copied
  // without the executable's bytes before it.
  return CopyRangeTo(0, length_, native, nullptr);
}

// ---- concatenation ----

bool ConcatFiles(const std::string& out, const std::string& first, const std::string& second) {
  std::string nOut, nFirst, nSecond;
  if (!NativePathChecked(out, nOut) || !NativePathChecked(first, nFirst) || !NativePathChecked(second, nSecond))
    return false;
  int a = ::open(nFirst.c_str(), O_RDONLY | O_CLOEXEC);
  int b = ::open(nSecond.c_str(), O_RDONLY | O_CLOEXEC);
  // Both sources must open before ReplaceFileWith is called; the whole of the first source is
  // written before the second.
  bool ok = a >= 0 && b >= 0 && ReplaceFileWith(RealTargetPath(nOut), [&](int fd) {
              return CopyFdContents(a, fd) && CopyFdContents(b, fd);
            });
  // Each descriptor that did open is closed, whether or not the copy succeeded.
  if (a >= 0) ::close(a);
  if (b >= 0) ::close(b);
  return ok;
}

}  // namespace moruka
