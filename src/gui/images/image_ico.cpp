// Icons: ICO files and the icons inside PE executables. Of the icon's
// pictures we take the 32 × 32 one with the most colours, else the first;
// each entry's own header (a DIB or a PNG) beats what the directory says.
#include <algorithm>
#include <cstring>

#include "base/sjis_literal.h"
#include "gui/images/image_decode.h"

namespace moruka {

namespace {

DecodeResult Broken() { return {false, BrokenImageMessage()}; }

bool IsPng(std::string_view data) { return data.size() >= 8 && data.substr(0, 8) == "\x89PNG\r\n\x1a\n"; }

// What an entry really holds: its size and colour depth from its own header.
struct EntryInfo {
  uint32_t width = 0, height = 0;
  uint32_t bits = 0;
};

bool InfoOf(std::string_view data, EntryInfo& info) {
  if (IsPng(data)) {
    if (data.size() < 33) return false;
    auto be32 = [&](std::size_t at) {
      return static_cast<uint32_t>(static_cast<uint8_t>(data[at])) << 24 |
             static_cast<uint32_t>(static_cast<uint8_t>(data[at + 1])) << 16 |
             static_cast<uint32_t>(static_cast<uint8_t>(data[at + 2])) << 8 | static_cast<uint8_t>(data[at + 3]);
    };
    info = {be32(16), be32(20), 32};
    return true;
  }
  if (data.size() < 40 || LittleU32(data, 0) < 40) return false;
  info = {LittleU32(data, 4), LittleU32(data, 8) / 2, LittleU16(data, 14) * std::max<uint32_t>(1, LittleU16(data, 12))};
  return true;
}

DecodeResult DecodeEntry(std::string_view data, DecodedImage& out) {
  if (IsPng(data)) return DecodePng(data, out);
  return DecodeDib(data, true, out);
}

// The entry to show among the pictures (their data, in directory order).
std::size_t ChooseEntry(const std::vector<std::string_view>& entries) {
  std::size_t best = entries.size();
  uint32_t bestBits = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EntryInfo info;
    if (!InfoOf(entries[i], info) || info.width != 32 || info.height != 32) continue;
    if (best == entries.size() || info.bits > bestBits) {
      best = i;
      bestBits = info.bits;
    }
  }
  return best == entries.size() ? 0 : best;
}

DecodeResult DecodeChosen(const std::vector<std::string_view>& entries, DecodedImage& out) {
  if (entries.empty()) return Broken();
  return DecodeEntry(entries[ChooseEntry(entries)], out);
}

// ---- PE resources ----

struct Section {
  uint32_t rva, size, fileOffset, fileSize;
};

class PeFile {
 public:
  explicit PeFile(std::string_view file) : f_(file) {}

  bool Open() {
    if (f_.size() < 64 || f_[0] != 'M' || f_[1] != 'Z') return false;
    const uint32_t pe = LittleU32(f_, 0x3C);
    if (pe > f_.size() || f_.size() - pe < 24 || f_.substr(pe, 4) != std::string_view("PE\0\0", 4)) return false;
    const uint32_t sections = LittleU16(f_, pe + 6), optSize = LittleU16(f_, pe + 20);
    const std::size_t opt = pe + 24;
    if (f_.size() - opt < optSize || optSize < 2) return false;
    const uint32_t magic = LittleU16(f_, opt);
    const std::size_t dirs = opt + (magic == 0x20B ? 112 : 96);  // the data directories
    if (magic != 0x10B && magic != 0x20B) return false;
    if (dirs + 3 * 8 > opt + optSize) return false;
    resourceRva_ = LittleU32(f_, dirs + 2 * 8);
    const std::size_t table = opt + optSize;
    if (table > f_.size() || (f_.size() - table) / 40 < sections) return false;
    for (uint32_t i = 0; i < sections; ++i) {
      const std::size_t s = table + i * 40;
      sections_.push_back({LittleU32(f_, s + 12), std::max(LittleU32(f_, s + 8), LittleU32(f_, s + 16)),
                           LittleU32(f_, s + 20), LittleU32(f_, s + 16)});
    }
    return resourceRva_ != 0;
  }

  // The bytes at an RVA, within its section and the file; empty when outside.
  std::string_view At(uint32_t rva, uint32_t size) const {
    for (const Section& s : sections_) {
      if (rva < s.rva || rva - s.rva >= s.size) continue;
      const uint64_t off = static_cast<uint64_t>(s.fileOffset) + (rva - s.rva);
      if (rva - s.rva + static_cast<uint64_t>(size) > s.fileSize || off + size > f_.size()) return {};
      return f_.substr(off, size);
    }
    return {};
  }

  // The resource directory entries below a directory (offset in the resource
  // section): each (id or -1 for names, offset of the child, is a directory).
  struct Entry {
    int64_t id;
    uint32_t offset;
    bool directory;
  };
  std::vector<Entry> Entries(uint32_t dirOffset) const {
    std::vector<Entry> out;
    const std::string_view head = At(resourceRva_ + dirOffset, 16);
    if (head.empty()) return out;
    const uint32_t count = LittleU16(head, 12) + LittleU16(head, 14);
    const std::string_view list = At(resourceRva_ + dirOffset + 16, count * 8);
    if (list.empty() || count > 4096) return out;
    for (uint32_t i = 0; i < count; ++i) {
      const uint32_t name = LittleU32(list, i * 8), target = LittleU32(list, i * 8 + 4);
      out.push_back(
          {name & 0x80000000u ? -1 : static_cast<int64_t>(name), target & 0x7FFFFFFFu, (target & 0x80000000u) != 0});
    }
    return out;
  }

  // The data of the first language of a resource (type, then id, or -1 for
  // the `nth` of the type in directory order).
  std::string_view Resource(uint32_t type, int64_t id, uint64_t nth = 0) const {
    for (const Entry& t : Entries(0)) {
      if (t.id != type || !t.directory) continue;
      for (const Entry& n : Entries(t.offset)) {
        if ((id >= 0 && n.id != id) || !n.directory) continue;
        if (id < 0 && nth > 0) {
          --nth;
          continue;
        }
        for (const Entry& lang : Entries(n.offset)) {
          if (lang.directory) continue;
          const std::string_view data = At(resourceRva_ + lang.offset, 16);
          if (data.empty()) return {};
          return At(LittleU32(data, 0), LittleU32(data, 4));
        }
      }
    }
    return {};
  }

 private:
  std::string_view f_;
  uint32_t resourceRva_ = 0;
  std::vector<Section> sections_;
};

constexpr uint32_t kRtIcon = 3, kRtGroupIcon = 14;

}  // namespace

DecodeResult DecodeIco(std::string_view file, DecodedImage& out) {
  if (file.size() < 6 || LittleU16(file, 0) != 0 || (LittleU16(file, 2) != 1 && LittleU16(file, 2) != 2))
    return Broken();
  const uint32_t count = LittleU16(file, 4);
  if (count == 0 || file.size() < 6 + 16ull * count) return Broken();
  std::vector<std::string_view> entries;
  for (uint32_t i = 0; i < count; ++i) {
    const std::size_t e = 6 + 16 * i;
    const uint32_t size = LittleU32(file, e + 8), offset = LittleU32(file, e + 12);
    if (offset > file.size() || size > file.size() - offset) return Broken();
    entries.push_back(file.substr(offset, size));
  }
  return DecodeChosen(entries, out);
}

DecodeResult DecodePeIcon(std::string_view file, DecodedImage& out) { return DecodePeIconAt(file, 0, out); }

DecodeResult DecodePeIconAt(std::string_view file, uint64_t index, DecodedImage& out) {
  PeFile pe(file);
  if (!pe.Open()) return {false, "アイコンがありません。"_sj};
  const std::string_view group = pe.Resource(kRtGroupIcon, -1, index);
  if (group.size() < 6) return {false, "アイコンがありません。"_sj};
  const uint32_t count = LittleU16(group, 4);
  if (group.size() < 6 + 14ull * count) return Broken();
  std::vector<std::string_view> entries;
  for (uint32_t i = 0; i < count; ++i) {
    const std::string_view data = pe.Resource(kRtIcon, LittleU16(group, 6 + 14 * i + 12));
    if (!data.empty()) entries.push_back(data);
  }
  return DecodeChosen(entries, out);
}

}  // namespace moruka
