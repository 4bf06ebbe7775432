// Data carried after (or inside) an executable: ELF and PE files.
#include "packaging/appended.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/paths.h"

namespace moruka {

namespace {

// A read that must lie inside the file's `fileSize` bytes.
bool ReadAt(int fd, void* buf, std::size_t n, std::uint64_t at, std::uint64_t fileSize) {
  // at is tested before fileSize - at is formed, so the test cannot wrap: 8 bytes at 100 in a
  // 104-byte file are refused.
  return at <= fileSize && n <= fileSize - at && ReadAllAt(fd, static_cast<char*>(buf), n, at);
}

// Little-endian only: bytes 0x34 0x12 with width 2 give 0x1234, matching ReadElf's refusal of
// big-endian files.
std::uint64_t LE(const unsigned char* p, int width) {
  std::uint64_t v = 0;
  for (int i = width - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

// headerPos is where this section's header lies in the file, for PointBundleSection to rewrite;
// name is an offset into the section-name table.
struct ElfSection {
  std::uint64_t headerPos, offset, size;
  std::uint32_t name, type;
};

// What the end and the bundle lookup need of an ELF file.
struct ElfInfo {
  bool is64 = false;
  std::uint64_t end = 0;  // furthest byte any header, segment or section claims
  std::vector<ElfSection> sections;
  std::uint32_t shstrndx = 0;
};

// SHT_NOBITS sections such as .bss take no file bytes, so they never extend the end.
constexpr std::uint32_t kShtNobits = 8;
// With entry sizes from 16-bit fields, this cap keeps count * entSize below 2^36, so the product
// cannot overflow.
constexpr std::uint64_t kMaxTableEntries = 1u << 20;

// Reads a table of `count` entries of `entSize` bytes (at least `minSize`)
// at `off`; false when it does not lie inside the file.
bool ReadTable(int fd, std::uint64_t fileSize, std::uint64_t off, std::uint64_t count, std::uint64_t entSize,
               std::uint64_t minSize, std::vector<unsigned char>& out) {
  if (count == 0) return true;
  if (entSize < minSize || count > kMaxTableEntries) return false;
  // Checked before allocating: the table must lie inside the file.
  if (off > fileSize || count * entSize > fileSize - off) return false;
  out.resize(static_cast<std::size_t>(count * entSize));
  return ReadAt(fd, out.data(), out.size(), off, fileSize);
}

// The 52 bytes of a 32-bit header are read first so a short 32-bit file is not refused; byte 5
// must be 1 (little-endian) and byte 4 picks the class.
bool ReadElf(int fd, std::uint64_t fileSize, ElfInfo& e) {
  unsigned char h[64];
  if (!ReadAt(fd, h, 52, 0, fileSize) ||
      std::memcmp(h,
                  "\x7F"
                  "ELF",
                  4) != 0 ||
      h[5] != 1)
    return false;
  e.is64 = h[4] == 2;
  if (!e.is64 && h[4] != 1) return false;
  if (e.is64 && !ReadAt(fd, h, 64, 0, fileSize)) return false;
  const int w = e.is64 ? 8 : 4;
  const std::uint64_t phoff = LE(h + (e.is64 ? 0x20 : 0x1C), w), shoff = LE(h + (e.is64 ? 0x28 : 0x20), w);
  const unsigned char* q = h + (e.is64 ? 0x34 : 0x28);
  const std::uint64_t ehsize = LE(q, 2), phentsize = LE(q + 2, 2), phnum = LE(q + 4, 2), shentsize = LE(q + 6, 2);
  std::uint64_t shnum = LE(q + 8, 2);
  e.shstrndx = static_cast<std::uint32_t>(LE(q + 10, 2));
  const std::uint64_t shMin = e.is64 ? 64 : 40, phMin = e.is64 ? 56 : 32;
  // Extended numbering: the count and the name table's index live in section 0.
  if ((shnum == 0 || e.shstrndx == 0xFFFF) && shoff != 0) {
    unsigned char s0[64];
    if (shentsize < shMin || !ReadAt(fd, s0, static_cast<std::size_t>(shMin), shoff, fileSize)) return false;
    // Section 0's sh_size holds the real count and its sh_link the real name-table index.
    if (shnum == 0) shnum = LE(s0 + (e.is64 ? 32 : 20), w);
    if (e.shstrndx == 0xFFFF) e.shstrndx = static_cast<std::uint32_t>(LE(s0 + (e.is64 ? 40 : 24), 4));
  }
  e.end = std::max<std::uint64_t>(ehsize, e.is64 ? 64 : 52);
  e.end = std::max(e.end, phoff + phnum * phentsize);
  e.end = std::max(e.end, shoff + shnum * shentsize);
  std::vector<unsigned char> ph, sh;
  // A table outside the file makes the whole file unreadable as ELF, and FindIn then reports None.
  if (!ReadTable(fd, fileSize, phoff, phnum, phentsize, phMin, ph) ||
      !ReadTable(fd, fileSize, shoff, shnum, shentsize, shMin, sh))
    return false;
  for (std::uint64_t i = 0; i < phnum; ++i) {
    const unsigned char* p = ph.data() + i * phentsize;
    std::uint64_t off = e.is64 ? LE(p + 8, 8) : LE(p + 4, 4), filesz = e.is64 ? LE(p + 32, 8) : LE(p + 16, 4);
    // An offset plus size wrapping past 2^64 is refused instead of yielding a small end.
    if (off > UINT64_MAX - filesz) return false;
    e.end = std::max(e.end, off + filesz);
  }
  for (std::uint64_t i = 0; i < shnum; ++i) {
    const unsigned char* s = sh.data() + i * shentsize;
    ElfSection sec{shoff + i * shentsize, e.is64 ? LE(s + 24, 8) : LE(s + 16, 4),
                   e.is64 ? LE(s + 32, 8) : LE(s + 20, 4), static_cast<std::uint32_t>(LE(s, 4)),
                   static_cast<std::uint32_t>(LE(s + 4, 4))};
    if (sec.offset > UINT64_MAX - sec.size) return false;
    // Section 0 is skipped because under extended numbering its size field holds the section
    // count.
    if (sec.type != kShtNobits && i != 0) e.end = std::max(e.end, sec.offset + sec.size);
    e.sections.push_back(sec);
  }
  return true;
}

// The bundle section of an ELF file, or null.
const ElfSection* BundleSection(int fd, std::uint64_t fileSize, const ElfInfo& e) {
  // The pointer returned points into e.sections and is valid only while e lives.
  if (e.shstrndx >= e.sections.size()) return nullptr;
  const ElfSection& names = e.sections[e.shstrndx];
  // Comparing the terminating NUL too means a longer name that merely starts with the bundle name
  // does not match.
  const std::size_t want = std::strlen(kBundleSection) + 1;
  for (const ElfSection& s : e.sections) {
    char buf[32];
    // Written as a subtraction so a huge name offset cannot wrap.
    if (s.name > names.size || names.size - s.name < want) continue;
    if (ReadAt(fd, buf, want, names.offset + s.name, fileSize) && std::memcmp(buf, kBundleSection, want) == 0)
      return &s;
  }
  return nullptr;
}

// PE: the end of the last section of the section table; 0 when unreadable.
std::uint64_t PeEnd(int fd, std::uint64_t fileSize) {
  unsigned char b[4];
  if (!ReadAt(fd, b, 4, 60, fileSize)) return 0;
  const std::uint64_t p = LE(b, 4);
  unsigned char fh[24];
  if (!ReadAt(fd, fh, 24, p, fileSize)) return 0;
  const std::uint64_t count = LE(fh + 6, 2), optional = LE(fh + 20, 2);
  if (count == 0) return 0;
  const std::uint64_t last = p + 24 + optional + (count - 1) * 40;
  unsigned char sec[40];
  if (!ReadAt(fd, sec, 40, last, fileSize)) return 0;
  // PointerToRawData plus SizeOfRawData of the last table entry; with 3 sections that entry is at
  // p + 24 + optional + 80.
  return LE(sec + 20, 4) + LE(sec + 16, 4);
}

// True when a byte "f" comes somewhere from `from` to the end of the file.
bool HasByteF(int fd, std::uint64_t from, std::uint64_t fileSize) {
  char buf[65536];
  while (from < fileSize) {
    std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof buf, fileSize - from));
    if (!ReadAt(fd, buf, n, from, fileSize)) return false;
    if (std::memchr(buf, 'f', n)) return true;
    from += n;
  }
  return false;
}

Appended DataAfter(int fd, std::uint64_t end, std::uint64_t fileSize, std::uint64_t& offset, std::uint64_t& size) {
  // 0 stands for an unreadable header; offset and size are written only on Found.
  if (end == 0 || end >= fileSize || !HasByteF(fd, end, fileSize)) return Appended::None;
  offset = end;
  size = fileSize - end;
  return Appended::Found;
}

Appended FindIn(int fd, std::uint64_t fileSize, std::uint64_t& offset, std::uint64_t& size) {
  unsigned char magic[4];
  // A file under 4 bytes still gets its first byte for the PE test; only an empty or unreadable
  // file stops here.
  if (!ReadAt(fd, magic, 4, 0, fileSize) && !ReadAt(fd, magic, 1, 0, fileSize)) return Appended::None;
  if (fileSize >= 4 && std::memcmp(magic,
                                   "\x7F"
                                   "ELF",
                                   4) == 0) {
    ElfInfo e;
    // A rejected ELF header yields None without trying the PE path.
    if (!ReadElf(fd, fileSize, e)) return Appended::None;
    if (const ElfSection* s = BundleSection(fd, fileSize, e)) {
      char head[4];
      // ReadElf has already refused a wrapping offset + size, so this sum is exact.
      if (s->offset + s->size > fileSize) return Appended::Damaged;
      // A bundle section that is too short or lacks "fMix" falls back to data after the ELF end.
      if (s->size >= 4 && ReadAt(fd, head, 4, s->offset, fileSize) && std::memcmp(head, "fMix", 4) == 0) {
        offset = s->offset;
        size = s->size;
        return Appended::Found;
      }
    }
    return DataAfter(fd, e.end, fileSize, offset, size);
  }
  if (magic[0] == 'M' || magic[0] == 'm') return DataAfter(fd, PeEnd(fd, fileSize), fileSize, offset, size);
  return Appended::None;
}

}  // namespace

std::uint64_t ElfEnd(int fd, std::uint64_t fileSize) {
  ElfInfo e;
  return ReadElf(fd, fileSize, e) ? e.end : 0;
}

bool RunningAsStandalone() {
  // A function-local static is initialized once, thread-safely, so the file is examined only on
  // the first call; Damaged also counts.
  static const bool standalone = [] {
    std::uint64_t offset = 0, size = 0;
    return FindAppendedData("/proc/self/exe", offset, size) != Appended::None;
  }();
  return standalone;
}

Appended FindAppendedData(const std::string& native, std::uint64_t& offset, std::uint64_t& size) {
  // O_CLOEXEC keeps the descriptor out of programs started with exec.
  int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Appended::None;
  struct stat st;
  Appended r = Appended::None;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
    r = FindIn(fd, static_cast<std::uint64_t>(st.st_size), offset, size);
  ::close(fd);
  return r;
}

bool ExtractAppendedData(const std::string& native, std::string& out) {
  std::uint64_t offset = 0, size = 0;
  out.clear();
  if (FindAppendedData(native, offset, size) != Appended::Found) return false;
  int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  out.resize(static_cast<std::size_t>(size));
  // offset + size as the bound confines the read to the found range.
  bool ok = ReadAt(fd, out.data(), out.size(), offset, offset + size);
  ::close(fd);
  if (!ok) out.clear();
  return ok;
}

bool PointBundleSection(int fd, std::uint64_t stubSize, std::uint64_t size) {
  ElfInfo e;
  // stubSize bounds every read, so only the stub's headers are consulted, not the container after
  // them.
  if (!ReadElf(fd, stubSize, e)) return false;
  const ElfSection* s = BundleSection(fd, stubSize, e);
  if (!s) return false;
  const int w = e.is64 ? 8 : 4;
  // 32-bit section headers have 4-byte fields, so larger values are refused.
  if (!e.is64 && (stubSize > 0xFFFFFFFFull || size > 0xFFFFFFFFull)) return false;
  char field[16];
  // Both values go little-endian into one buffer: a 64-bit stub of 0x1000 bytes gives 00 10 00 00
  // 00 00 00 00 first.
  for (int i = 0; i < w; ++i) {
    field[i] = static_cast<char>((stubSize >> (8 * i)) & 0xFF);
    field[w + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
  }
  // sh_offset and sh_size are neighbours in both classes.
  const std::uint64_t at = s->headerPos + (e.is64 ? 24 : 16);
  // One write of 16 or 8 bytes replaces sh_offset and sh_size together.
  return WriteAllAt(fd, field, static_cast<std::size_t>(2 * w), at);
}

}  // namespace moruka
