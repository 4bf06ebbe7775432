// 解凍: an archive of any format libarchive reads, extracted by our own
// writer. Every entry is checked before it touches the disk: a name that
// leaves the folder, a path through a link, a link leading out, a hard link
// to a file this extraction did not write, devices and FIFOs are refused
// (the rest is extracted, and the first refusal is reported). Folders are
// walked without following links; each file is written to a temporary file
// beside its target and renamed when whole, without set-id bits or owner.
// Sizes are limited before and while data arrives, against archive bombs.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdlib>
#include <set>

#include "archive/archive_words.h"
#include "base/sjis.h"
#include "packaging/bundle.h"
#include "packaging/security.h"
#include "platform/encoding.h"
#include "platform/paths.h"
#include "words/files/file_paths.h"

namespace moruka {

namespace {

constexpr const auto& kRefuseOutside = "書庫の項目\"%s\"は、解凍先の外を指しています。"_sj;
constexpr const auto& kRefuseThroughLink = "書庫の項目\"%s\"は、リンクを通る名前です。"_sj;
constexpr const auto& kRefuseLinkOut = "書庫の項目\"%s\"は、解凍先の外へのリンクです。"_sj;
constexpr const auto& kRefuseHardLink = "書庫の項目\"%s\"は、この解凍で書いていないファイルへのハードリンクです。"_sj;
constexpr const auto& kRefuseSpecial = "書庫の項目\"%s\"は、デバイスかFIFOです。"_sj;
constexpr const auto& kTooLarge = "展開する大きさが上限(%s バイト)を超えます。"_sj;
constexpr const auto& kNoSpace = "解凍先の空き容量が足りません。"_sj;
constexpr const auto& kTooMany = "書庫の項目が多すぎます。"_sj;

constexpr int64_t kGiB = int64_t{1} << 30;
constexpr int64_t kSpareSpace = int64_t{256} << 20;
constexpr int64_t kMaxEntries = 1000000;

// The most an extraction writes: MORUKA_EXTRACT_LIMIT ("100M", "2G", bytes),
// else 1 GiB or 200 times the archive, whichever is more.
int64_t ExtractLimit(int64_t archiveSize) {
  if (const char* env = std::getenv("MORUKA_EXTRACT_LIMIT"); env && *env) {
    char* end = nullptr;
    long long v = std::strtoll(env, &end, 10);
    int shift = 0;
    if (*end == 'K' || *end == 'k') shift = 10;
    if (*end == 'M' || *end == 'm') shift = 20;
    if (*end == 'G' || *end == 'g') shift = 30;
    if (v > 0 && v < (int64_t{1} << (62 - shift))) return static_cast<int64_t>(v) << shift;
  }
  return std::max(kGiB, archiveSize > INT64_MAX / 200 ? INT64_MAX : archiveSize * 200);
}

// An entry's name as the disk takes it (UTF-8): names libarchive could not
// read as UTF-8 are CP932 (LHA, unflagged zip, old tar).
std::string DiskName(const char* raw) {
  std::string name = raw ? raw : "";
  if (!IsValidUtf8(name)) name = NativeNameFromSjis(name);
  for (char& c : name)
    if (c == '\\') c = '/';
  return name;
}

// Cuts an entry name into parts; false when it leaves the folder (a root,
// a drive, "..").
bool SplitName(const std::string& name, std::vector<std::string>& parts) {
  if (!name.empty() && name[0] == '/') return false;
  if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]))) return false;
  std::size_t i = 0;
  while (i <= name.size()) {
    std::size_t j = name.find('/', i);
    if (j == std::string::npos) j = name.size();
    std::string part = name.substr(i, j - i);
    if (part == "..") return false;
    if (!part.empty() && part != ".") parts.push_back(part);
    i = j + 1;
  }
  return true;
}

std::string JoinParts(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& p : parts) out += (out.empty() ? "" : "/") + p;
  return out;
}

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  void reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_;
};

// The error that ends an extraction (libarchive's reason, a limit, a stop).
struct Fatal {
  std::string why;
};

class Extractor {
 public:
  Extractor(const Libarchive& L, archive* r, int root, int64_t limit, Progress& progress)
      : L_(L), r_(r), root_(root), limit_(limit), room_(Room(root)), progress_(progress) {}

  // Extracts every entry; returns the first refusal (empty when none);
  // throws Fatal.
  std::string Run(const std::string& rawName) {
    archive_entry* e = nullptr;
    for (;;) {
      int rc = L_.archive_read_next_header(r_, &e);
      if (rc == ARCHIVE_EOF) break;
      if (rc < ARCHIVE_WARN) throw Fatal{LibraryError()};
      if (++entries_ > kMaxEntries) throw Fatal{kTooMany};
      bool raw = L_.archive_format(r_) == ARCHIVE_FORMAT_RAW;
      Entry(e, raw ? rawName : DiskName(L_.archive_entry_pathname(e)));
      if (progress_.Update(L_.archive_filter_bytes(r_, -1))) throw Fatal{kStopped};
    }
    return firstRefusal_;
  }

 private:
  std::string LibraryError() const { return LibraryText(L_.archive_error_string(r_)); }

  void Refuse(const char* fmt, const std::string& name) {
    if (firstRefusal_.empty()) firstRefusal_ = Format1(fmt, ScriptPath(name));
  }

  void Entry(archive_entry* e, const std::string& name) {
    std::vector<std::string> parts;
    if (!SplitName(name, parts)) return Refuse(kRefuseOutside, name);
    if (parts.empty()) return;
    std::string key = JoinParts(parts);
    if (const char* hard = L_.archive_entry_hardlink(e)) return HardLink(parts, key, DiskName(hard));
    switch (L_.archive_entry_filetype(e)) {
      case AE_IFDIR: {
        Fd dir(OpenFolder(parts, parts.size(), key));
        written_.erase(key);
        return;
      }
      case AE_IFREG:
        return WriteFile(e, parts, key);
      case AE_IFLNK:
        return SymLink(parts, key, L_.archive_entry_symlink(e));
      default:
        return Refuse(kRefuseSpecial, key);
    }
  }

  // The folder of the first `depth` parts, made as needed, entered without
  // following links; -1 (refused) when a part is a link or a file.
  int OpenFolder(const std::vector<std::string>& parts, std::size_t depth, const std::string& key) {
    int fd = ::dup(root_);
    for (std::size_t i = 0; fd >= 0 && i < depth; ++i) {
      int next = ::openat(fd, parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (next < 0 && errno == ENOENT && ::mkdirat(fd, parts[i].c_str(), 0777) == 0)
        next = ::openat(fd, parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      ::close(fd);
      fd = next;
    }
    if (fd < 0) Refuse(kRefuseThroughLink, key);
    return fd;
  }

  void WriteFile(archive_entry* e, const std::vector<std::string>& parts, const std::string& key) {
    int64_t declared = L_.archive_entry_size_is_set(e) ? L_.archive_entry_size(e) : 0;
    CheckRoom(declared);
    Fd dir(OpenFolder(parts, parts.size() - 1, key));
    if (dir.get() < 0) return;
    std::string tmp;
    Fd out(CreateTempFileIn(dir.get(), tmp));
    if (out.get() < 0) throw Fatal{Format1(kReadWriteFailed, ScriptPath(key))};
    try {
      CopyData(out.get(), declared, key);
      ::fchmod(out.get(), L_.archive_entry_mode(e) & 0777 & ~ProcessUmask());
      if (L_.archive_entry_mtime_is_set(e)) {
        struct timespec times[2] = {{0, UTIME_OMIT}, {L_.archive_entry_mtime(e), 0}};
        ::futimens(out.get(), times);
      }
      out.reset(-1);
      if (::renameat(dir.get(), tmp.c_str(), dir.get(), parts.back().c_str()) != 0)
        throw Fatal{Format1(kReadWriteFailed, ScriptPath(key))};
    } catch (...) {
      ::unlinkat(dir.get(), tmp.c_str(), 0);
      throw;
    }
    written_.insert(key);
  }

  // The entry's data, counted against the limit as it comes (a header can lie).
  void CopyData(int fd, int64_t declared, const std::string& key) {
    int64_t end = 0;
    for (;;) {
      const void* buf = nullptr;
      size_t size = 0;
      la_int64_t offset = 0;
      int rc = L_.archive_read_data_block(r_, &buf, &size, &offset);
      if (rc == ARCHIVE_EOF) break;
      // A warning here is damaged data (a bad CRC): never kept as if whole.
      if (rc != ARCHIVE_OK) throw Fatal{LibraryError()};
      total_ += static_cast<int64_t>(size);
      if (total_ > limit_) throw Fatal{Format1(kTooLarge, std::to_string(limit_))};
      if (total_ > room_) throw Fatal{kNoSpace};
      if (!WriteAllAt(fd, static_cast<const char*>(buf), size, static_cast<uint64_t>(offset)))
        throw Fatal{Format1(kReadWriteFailed, ScriptPath(key))};
      end = std::max<int64_t>(end, offset + static_cast<int64_t>(size));
      if (progress_.Update(L_.archive_filter_bytes(r_, -1))) throw Fatal{kStopped};
    }
    // A sparse file's hole at its end.
    if (declared > end && ::ftruncate(fd, declared) != 0) throw Fatal{Format1(kReadWriteFailed, ScriptPath(key))};
  }

  void CheckRoom(int64_t declared) {
    if (declared < 0 || declared > limit_ - total_) throw Fatal{Format1(kTooLarge, std::to_string(limit_))};
    if (declared > room_ - total_) throw Fatal{kNoSpace};
  }

  // What may be written on the folder's disk: its free space less 256 MiB
  // (less half of it on a disk already nearly full, where a small archive
  // still extracts).
  static int64_t Room(int root) {
    struct statvfs fs;
    if (::fstatvfs(root, &fs) != 0) return INT64_MAX;
    int64_t free = static_cast<int64_t>(fs.f_bavail) * static_cast<int64_t>(fs.f_frsize);
    return free - std::min(kSpareSpace, free / 2);
  }

  // A symbolic link stays inside: a relative target that climbs only at its
  // start, no higher than the folder, and then passes no link already there.
  void SymLink(const std::vector<std::string>& parts, const std::string& key, const char* rawTarget) {
    std::string target = DiskName(rawTarget);
    if (!LinkStaysInside(parts, target)) return Refuse(kRefuseLinkOut, key);
    Fd dir(OpenFolder(parts, parts.size() - 1, key));
    if (dir.get() < 0) return;
    std::string tmp;
    Fd probe(CreateTempFileIn(dir.get(), tmp));
    if (probe.get() < 0) throw Fatal{Format1(kReadWriteFailed, ScriptPath(key))};
    ::unlinkat(dir.get(), tmp.c_str(), 0);
    if (::symlinkat(target.c_str(), dir.get(), tmp.c_str()) != 0 ||
        ::renameat(dir.get(), tmp.c_str(), dir.get(), parts.back().c_str()) != 0) {
      ::unlinkat(dir.get(), tmp.c_str(), 0);
      throw Fatal{Format1(kReadWriteFailed, ScriptPath(key))};
    }
    written_.erase(key);
  }

  bool LinkStaysInside(const std::vector<std::string>& parts, const std::string& target) {
    if (target.empty() || target[0] == '/') return false;
    std::vector<std::string> at(parts.begin(), parts.end() - 1);
    bool descending = false;
    std::size_t i = 0;
    while (i <= target.size()) {
      std::size_t j = target.find('/', i);
      if (j == std::string::npos) j = target.size();
      std::string part = target.substr(i, j - i);
      i = j + 1;
      if (part.empty() || part == ".") continue;
      if (part == "..") {
        if (descending || at.empty()) return false;
        at.pop_back();
        continue;
      }
      descending = true;
      at.push_back(part);
      struct stat st;
      if (::fstatat(root_, JoinParts(at).c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode) &&
          i <= target.size())
        return false;  // a link already there, passed through
    }
    return true;
  }

  // A hard link only to a file this extraction wrote.
  void HardLink(const std::vector<std::string>& parts, const std::string& key, const std::string& targetName) {
    std::vector<std::string> target;
    if (!SplitName(targetName, target) || !written_.count(JoinParts(target))) return Refuse(kRefuseHardLink, key);
    Fd from(OpenFolder(target, target.size() - 1, key));
    Fd dir(OpenFolder(parts, parts.size() - 1, key));
    if (from.get() < 0 || dir.get() < 0) return;
    std::string tmp;
    Fd probe(CreateTempFileIn(dir.get(), tmp));
    if (probe.get() < 0) throw Fatal{Format1(kReadWriteFailed, ScriptPath(key))};
    ::unlinkat(dir.get(), tmp.c_str(), 0);
    bool ok = ::linkat(from.get(), target.back().c_str(), dir.get(), tmp.c_str(), 0) == 0 &&
              ::renameat(dir.get(), tmp.c_str(), dir.get(), parts.back().c_str()) == 0;
    // A link to itself: the rename of one name of a file over another does nothing.
    ::unlinkat(dir.get(), tmp.c_str(), 0);
    if (!ok) throw Fatal{Format1(kReadWriteFailed, ScriptPath(key))};
    written_.insert(key);
  }

  const Libarchive& L_;
  archive* r_;
  int root_;
  int64_t limit_;
  int64_t room_;
  Progress& progress_;
  int64_t total_ = 0;
  int64_t entries_ = 0;
  std::set<std::string> written_;
  std::string firstRefusal_;
};

// The name a lone compressed file (.gz, .bz2 ...) extracts to: the archive's
// file name less its extension.
std::string RawEntryName(const std::string& native) {
  std::string name = native.substr(native.rfind('/') + 1);
  std::size_t dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

}  // namespace

// 解凍 (?を,?へ)
void ExtractWord(Interp& in, THashNode& word) {
  Args a(in, word);
  std::string source = WithDefaultExtension(a.Text(0));
  std::string folder = a.Text(1);
  std::string acting;
  if (SecurityRefuses(in, folder, "\""_sj + folder + "\"へ解凍します。"_sj, &acting)) return;
  std::string optionText = OptionText(in, "解凍オプション"_sj);
  std::string prefix = "解凍のエラー。解凍先\""_sj + folder + "\"、解凍元\""_sj + source + "\"。オプション=\""_sj +
                       optionText + "\"。"_sj;

  const ArchiveFormat* format = FormatOfName(source, true);
  if (!format) RaiseError(prefix + kUnknownFormat);
  if (!format->reads) RaiseError(prefix + NeedsLibrary(format->name, format->library));
  const Libarchive& L = LibarchiveOrFail(in, *format, prefix);

  // An archive packed in the run's bundle (a self-extracting archive's) is read from its extracted file.
  std::string packed = PackedFilePath(in, source);
  std::string path = ResolveFilePath(in, packed.empty() ? source : packed);
  std::string native = NativeOrFail(path);
  Fd input(::open(native.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat st;
  if (input.get() < 0 || ::fstat(input.get(), &st) != 0 || !S_ISREG(st.st_mode))
    RaiseError(prefix + Format1(kReadWriteFailed, path));
  if (!IsFolder(acting) && !MakeFolders(acting)) RaiseError(prefix + Format1(kReadWriteFailed, folder));
  Fd root(OpenNoLinks(acting, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (root.get() < 0) RaiseError(prefix + Format1(kReadWriteFailed, folder));

  Utf8Names utf8;
  archive* r = L.archive_read_new();
  L.archive_read_support_filter_all(r);
  // Every archive format but mtree, whose entries may name files on this disk to copy.
  for (auto support :
       {L.archive_read_support_format_7zip, L.archive_read_support_format_ar, L.archive_read_support_format_cab,
        L.archive_read_support_format_cpio, L.archive_read_support_format_empty, L.archive_read_support_format_iso9660,
        L.archive_read_support_format_lha, L.archive_read_support_format_rar, L.archive_read_support_format_rar5,
        L.archive_read_support_format_tar, L.archive_read_support_format_xar, L.archive_read_support_format_zip,
        L.archive_read_support_format_warc})
    support(r);
  if (IsLoneCompression(source)) L.archive_read_support_format_raw(r);
  L.archive_read_set_options(r, "zip:hdrcharset=CP932");
  L.archive_read_set_options(r, "lha:hdrcharset=CP932");
  std::string failure;
  {
    Progress progress(in, path, st.st_size);
    try {
      if (L.archive_read_open_fd(r, input.get(), 1 << 16) != ARCHIVE_OK) {
        throw Fatal{LibraryText(L.archive_error_string(r))};
      }
      Extractor x(L, r, root.get(), ExtractLimit(st.st_size), progress);
      failure = x.Run(RawEntryName(native));
    } catch (const Fatal& f) {
      failure = f.why;
      if (failure.empty()) failure = Format1(kReadWriteFailed, path);
    } catch (...) {
      L.archive_read_free(r);
      throw;
    }
  }
  L.archive_read_free(r);
  if (!failure.empty()) RaiseError(prefix + failure);
}

}  // namespace moruka
