// 圧縮: the files of a list (lines, folders, masks) written into an archive
// through libarchive. The archive is written to a temporary file beside it
// and renamed when whole, so a failed or stopped 圧縮 keeps the old one.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "archive/archive_words.h"
#include "base/sjis.h"
#include "packaging/security.h"
#include "platform/encoding.h"
#include "platform/paths.h"
#include "words/files/file_paths.h"

namespace moruka {

namespace {

// One file or folder to store: where it is read, and its name in the archive
// (both native).
struct Item {
  std::string source;
  std::string stored;
  // A folder item becomes a directory entry with no data; ar output skips it.
  bool folder;
};

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// The folder part of the longest line, ending in its separator.
std::string BaseFolder(const std::vector<std::string>& lines) {
  const std::string* longest = nullptr;
  // Strict > keeps the first of equally long lines.
  for (const std::string& l : lines)
    if (!longest || l.size() > longest->size()) longest = &l;
  // No lines gives an empty base, and every name is then the line itself.
  if (!longest) return {};
  std::size_t cut = 0;
  for (std::size_t i = 0; i < longest->size(); i += CharLen(*longest, i))
    if (IsSeparator((*longest)[i])) cut = i + 1;
  return longest->substr(0, cut);
}

// A stored name never climbs out: no root, ".", ".." or empty parts.
std::string CleanStoredName(const std::string& native) {
  std::string out;
  std::size_t i = 0;
  // Runs to i == size so the part after the last '/' is taken too. Splits at '/' only. Example:
  // "/../a/./b/" becomes "a/b".
  while (i <= native.size()) {
    std::size_t j = native.find('/', i);
    if (j == std::string::npos) j = native.size();
    std::string part = native.substr(i, j - i);
    if (!part.empty() && part != "." && part != "..") out += (out.empty() ? "" : "/") + part;
    i = j + 1;
  }
  return out;
}

bool HasWildcard(std::string_view s) { return s.find_first_of("*?") != std::string_view::npos; }

class Collector {
 public:
  Collector(bool recurse, std::vector<Item>& items) : recurse_(recurse), items_(items) {}

  // One line of the list (CP932) stored under `stored` (CP932). False when
  // it names nothing.
  bool Add(const std::string& line, const std::string& stored) {
    std::string native = NativeOrFail(line);
    std::string name = CleanStoredName(NativeOrFail(stored));
    if (HasWildcard(line))
      return AddMask(line, name.substr(0, name.rfind('/') == std::string::npos ? 0 : name.rfind('/')));
    if (IsFolder(native)) {
      // A line that cleans to an empty name, such as ".", adds no root entry, though with
      // recursion its contents are still added.
      if (!name.empty()) items_.push_back({native, name, true});
      if (recurse_) Walk(line, name);
      return true;
    }
    // Neither file nor folder: CompressInto turns false into an error naming the line.
    if (!IsFile(native)) return false;
    items_.push_back({native, name, false});
    return true;
  }

 private:
  // Avoids a leading "/" when the stored folder is empty.
  static std::string Join(const std::string& a, const std::string& b) { return a.empty() ? b : a + "/" + b; }

  // The files a mask matches, and with recursion those of every folder below.
  bool AddMask(const std::string& pattern, const std::string& storedFolder) {
    ScanResult scan;
    ScanPattern(pattern, scan);
    // The mask is the pattern with the folder part scanned off; it is applied again in each
    // subfolder below.
    std::string mask = pattern.substr(scan.folderPart.size());
    for (const std::string& f : scan.files)
      items_.push_back({NativeOrFail(scan.folderPart + f), Join(storedFolder, NativeOrFail(f)), false});
    // True even when no file matched, so a mask matching nothing is not an error.
    if (!recurse_) return true;
    ScanResult folders;
    ScanPattern(scan.folderPart + "*", folders);
    for (std::size_t i = 0; i < folders.folders.size(); ++i) {
      // Linked folders are skipped, so recursion never follows a link.
      if (folders.folderIsLink[i]) continue;
      const std::string& d = folders.folders[i];
      AddMask(scan.folderPart + d + "/" + mask, Join(storedFolder, NativeOrFail(d)));
    }
    return true;
  }

  // Every file and folder below a folder (links to folders are not entered).
  void Walk(const std::string& folder, const std::string& stored) {
    // Files first, then each subfolder's entry followed by its contents, so a folder's entry
    // always comes before what is in it.
    ScanResult scan;
    ScanPattern(folder + "/*", scan);
    for (const std::string& f : scan.files)
      items_.push_back({NativeOrFail(folder + "/" + f), Join(stored, NativeOrFail(f)), false});
    for (std::size_t i = 0; i < scan.folders.size(); ++i) {
      std::string sub = folder + "/" + scan.folders[i];
      std::string name = Join(stored, NativeOrFail(scan.folders[i]));
      items_.push_back({NativeOrFail(sub), name, true});
      if (!scan.folderIsLink[i]) Walk(sub, name);
    }
  }

  // Set when option r is above 0; unset reads -1.
  bool recurse_;
  std::vector<Item>& items_;
};

// Sets up the writer of a format; several files in a compressor-only
// format (.gz, .z, .bz2) go into a tar first.
void SetWriterFormat(const Libarchive& L, archive* w, Writer writer, bool oneFile) {
  switch (writer) {
    case Writer::Zip:
      // Zip names are written as UTF-8, matching Utf8Names, with deflate compression.
      L.archive_write_set_format_zip(w);
      L.archive_write_set_options(w, "zip:hdrcharset=UTF-8,zip:compression=deflate");
      break;
    case Writer::SevenZip:
      L.archive_write_set_format_7zip(w);
      break;
    case Writer::Cpio:
      L.archive_write_set_format_cpio_newc(w);
      break;
    case Writer::Ar:
      L.archive_write_set_format_ar_svr4(w);
      break;
    case Writer::Gzip:
    case Writer::Compress:
    case Writer::Bzip2:
      // One file in a compressor-only format is written as the bare compressed stream; several go
      // into a tar inside the compressor. Example: "a.gz" of one file is plain gzip data.
      if (oneFile)
        L.archive_write_set_format_raw(w);
      else
        L.archive_write_set_format_pax_restricted(w);
      break;
    default:
      L.archive_write_set_format_pax_restricted(w);
      break;
  }
  // Exactly one filter per compressing writer, added after the format is chosen.
  if (writer == Writer::TarGzip || writer == Writer::Gzip) L.archive_write_add_filter_gzip(w);
  if (writer == Writer::TarCompress || writer == Writer::Compress) L.archive_write_add_filter_compress(w);
  if (writer == Writer::TarBzip2 || writer == Writer::Bzip2) L.archive_write_add_filter_bzip2(w);
}

class ArchiveWriter {
 public:
  ArchiveWriter(const Libarchive& L, Progress& progress) : L_(L), progress_(progress) {}

  // Writes every item into the open file; false with `why` on failure.
  bool Write(int fd, Writer writer, const std::vector<Item>& items, std::string& why) {
    archive* w = L_.archive_write_new();
    bool oneFile = items.size() == 1 && !items[0].folder;
    SetWriterFormat(L_, w, writer, oneFile);
    // Makes the last block unpadded, so the file ends where the data ends.
    L_.archive_write_set_bytes_in_last_block(w, 1);
    // One entry object reused for every item; WriteItem clears it each time.
    archive_entry* e = L_.archive_entry_new();
    bool ok = L_.archive_write_open_fd(w, fd) == ARCHIVE_OK;
    for (std::size_t i = 0; ok && i < items.size(); ++i) {
      if (items[i].folder && writer == Writer::Ar) continue;  // ar holds files only
      ok = WriteItem(w, e, items[i], writer == Writer::Ar, why);
    }
    // Close flushes the remaining data and runs only when every item succeeded.
    if (ok && L_.archive_write_close(w) != ARCHIVE_OK) ok = false;
    // A reason set by an earlier step is kept; otherwise libarchive's own error text is used.
    if (!ok && why.empty()) why = LibraryText(L_.archive_error_string(w));
    L_.archive_entry_free(e);
    L_.archive_write_free(w);
    return ok;
  }

 private:
  bool WriteItem(archive* w, archive_entry* e, const Item& item, bool flat, std::string& why) {
    struct stat st;
    int fd = item.folder ? -1 : ::open(item.source.c_str(), O_RDONLY | O_CLOEXEC);
    // Files are measured with fstat on the opened descriptor, so size and mode belong to the file
    // actually read.
    if ((!item.folder && fd < 0) || (item.folder ? ::stat(item.source.c_str(), &st) : ::fstat(fd, &st)) != 0) {
      why = Format1(kReadWriteFailed, ScriptPath(item.source));
      if (fd >= 0) ::close(fd);
      return false;
    }
    // For ar only the last part of the name is kept; without a '/', rfind gives npos and npos + 1
    // is 0, so "c.o" stays whole while "a/b.o" becomes "b.o".
    std::string name = flat ? item.stored.substr(item.stored.rfind('/') + 1) : item.stored;
    L_.archive_entry_clear(e);
    L_.archive_entry_copy_pathname(e, name.c_str());
    L_.archive_entry_set_filetype(e, item.folder ? AE_IFDIR : AE_IFREG);
    L_.archive_entry_set_perm(e, st.st_mode & 0777);
    L_.archive_entry_set_mtime(e, st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
    // The size before the data: small entries get plain headers.
    L_.archive_entry_set_size(e, item.folder ? 0 : st.st_size);
    // Accepts ARCHIVE_OK and ARCHIVE_WARN alike.
    bool ok = L_.archive_write_header(w, e) >= ARCHIVE_WARN;
    if (ok && fd >= 0) ok = CopyData(w, fd, st.st_size, item, why);
    if (fd >= 0) ::close(fd);
    return ok;
  }

  // Streams the file's declared size; a file that shrinks meanwhile fails.
  bool CopyData(archive* w, int fd, int64_t size, const Item& item, std::string& why) {
    static constexpr std::size_t kBlock = 1 << 16;
    std::string buf(kBlock, '\0');
    for (int64_t left = size; left > 0;) {
      // Never reads past the size stated in the header, so bytes added after the stat are not
      // stored.
      ssize_t n = ::read(fd, buf.data(), static_cast<std::size_t>(std::min<int64_t>(left, kBlock)));
      if (n < 0 && errno == EINTR) continue;
      // Zero bytes before the declared size is reached means the file shrank; the whole write
      // fails.
      if (n <= 0) {
        why = Format1(kReadWriteFailed, ScriptPath(item.source));
        return false;
      }
      // A short write leaves why empty, so Write fills it from libarchive's error text.
      if (L_.archive_write_data(w, buf.data(), static_cast<std::size_t>(n)) != n) return false;
      left -= n;
      // Counts across all items, matching the total CompressInto passes as the progress maximum.
      done_ += n;
      if (progress_.Update(done_)) {
        why = kStopped;
        return false;
      }
    }
    return true;
  }

  const Libarchive& L_;
  Progress& progress_;
  int64_t done_ = 0;
};

}  // namespace

// 圧縮 (?を,?へ)
void CompressWord(Interp& in, THashNode& word) {
  Args a(in, word);
  std::string list = a.Text(0);
  // The ".lzh" default is added before the security check, so the check and its message see the
  // path that will be written.
  std::string target = WithDefaultExtension(a.Text(1));
  std::string acting;
  if (SecurityRefuses(in, target, "\""_sj + target + "\"へ圧縮します。"_sj, &acting)) return;
  CompressInto(in, list, target, acting);
}

void CompressInto(Interp& in, const std::string& list, const std::string& target, const std::string& acting) {
  std::vector<std::string> all, lines;
  SplitLines(Trim(list), all);
  for (std::string& l : all)
    if (!l.empty()) lines.push_back(std::move(l));
  std::string optionText = OptionText(in, "圧縮オプション"_sj);
  ArchiverOptions options;
  ApplyOptionText(options, optionText);
  // Set after the user's text, so these two always override it, and they appear in the command
  // line shown.
  options.Set("x", 1);
  options.Set("jso", 1);
  std::string base = BaseFolder(lines);
  std::vector<std::string> names;
  // Names are made relative to the base folder only where the line starts with it. Example: with
  // "d/a.txt" and "d/sub/bb", base is "d/sub/", so the names are "d/a.txt" and "bb".
  for (const std::string& l : lines) names.push_back(l.compare(0, base.size(), base) == 0 ? l.substr(base.size()) : l);
  std::string prefix = "ファイル圧縮のエラー。コマンドライン=\""_sj + CommandLine("u", options, target, base, names) +
                       "\"。オプション=\""_sj + optionText + "\"。"_sj;

  const ArchiveFormat* format = FormatOfName(target, false);
  if (!format) RaiseError(prefix + kUnknownFormat);
  // An extension known only for extraction's sake stops here with the library message.
  if (format->writer == Writer::None) RaiseError(prefix + NeedsLibrary(format->name, format->library));
  const Libarchive& L = LibarchiveOrFail(in, *format, prefix);

  std::vector<Item> items;
  Collector collect(options.Get("r") > 0, items);
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (!collect.Add(lines[i], names[i])) RaiseError(prefix + Format1(kReadWriteFailed, lines[i]));
  int64_t total = 0;
  for (const Item& item : items) {
    struct stat st;
    // Folders and items whose stat fails add nothing to the total.
    if (!item.folder && ::stat(item.source.c_str(), &st) == 0) total += st.st_size;
  }

  // Declared first, so it outlives the progress window and the writer and covers all of
  // libarchive's writing.
  Utf8Names utf8;
  Progress progress(in, target, total);
  ArchiveWriter writer(L, progress);
  std::string why;
  bool ok = ReplaceFileWith(acting, [&](int fd) { return writer.Write(fd, format->writer, items, why); });
  // With no reason recorded, the message names the target itself.
  if (!ok) RaiseError(prefix + (why.empty() ? Format1(kReadWriteFailed, target) : why));
}

}  // namespace moruka
