// Reading and writing Office packages through libarchive's zip.
#include "office/package.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

#include "archive/archive_words.h"

namespace moruka {

// A linear search that returns the first part with exactly this name, or null.
PackagePart* Package::Find(const std::string& name) {
  for (PackagePart& p : parts)
    if (p.name == name) return &p;
  return nullptr;
}

// An existing part keeps its place in the order. A new part goes last.
void Package::Set(const std::string& name, std::string data) {
  if (PackagePart* p = Find(name))
    p->data = std::move(data);
  else
    parts.push_back({name, std::move(data)});
}

// Removes every part of that name, not only the first.
void Package::Remove(const std::string& name) {
  std::erase_if(parts, [&](const PackagePart& p) { return p.name == name; });
}

namespace {

// libarchive's own text when it has one, otherwise the given fallback.
std::string LibError(const Libarchive& L, archive* a, const char* fallback) {
  const char* e = L.archive_error_string(a);
  return e && *e ? e : fallback;
}

}  // namespace

bool Package::Read(const Libarchive& L, const std::string& native, std::string& why) {
  // O_CLOEXEC keeps this descriptor out of processes spawned while it is open, such as soffice.
  int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    why = "cannot open the file";
    return false;
  }
  Utf8Names utf8;
  archive* r = L.archive_read_new();
  L.archive_read_support_format_zip(r);
  // 1 << 16 is the 65536-byte block size libarchive reads the file with.
  bool ok = L.archive_read_open_fd(r, fd, 1 << 16) == ARCHIVE_OK;
  if (!ok) why = LibError(L, r, "not a zip file");
  // The total is counted across all parts, so many mid-sized parts still stop at kMaxPackageSize.
  std::size_t total = 0;
  archive_entry* e = nullptr;
  while (ok) {
    int rc = L.archive_read_next_header(r, &e);
    if (rc == ARCHIVE_EOF) break;
    // ARCHIVE_WARN still gives a usable header, so only worse codes count as damage.
    if (rc != ARCHIVE_OK && rc != ARCHIVE_WARN) {
      why = LibError(L, r, "damaged zip file");
      ok = false;
      break;
    }
    // parts is never cleared, so parts already in the package count toward kMaxParts, and read
    // parts are appended after them.
    if (parts.size() >= kMaxParts) {
      why = "too many parts";
      ok = false;
      break;
    }
    const char* name = L.archive_entry_pathname(e);
    if (L.archive_entry_filetype(e) == AE_IFDIR) continue;
    // The declared size is checked before any data is read. The loop below checks the bytes
    // actually read, since a size may be unset or wrong.
    if (L.archive_entry_size_is_set(e) && static_cast<uint64_t>(L.archive_entry_size(e)) > kMaxPartSize) {
      why = std::string("part too large: ") + (name ? name : "");
      ok = false;
      break;
    }
    PackagePart part{name ? name : "", {}};
    const void* block = nullptr;
    std::size_t size = 0;
    la_int64_t offset = 0;
    while ((rc = L.archive_read_data_block(r, &block, &size, &offset)) == ARCHIVE_OK) {
      total += size;
      if (part.data.size() + size > kMaxPartSize || total > kMaxPackageSize) {
        why = "part too large: " + part.name;
        rc = ARCHIVE_FATAL;
        break;
      }
      part.data.append(static_cast<const char*>(block), size);
    }
    // Only ARCHIVE_EOF means the part was read to its end. A limit sets ARCHIVE_FATAL and has
    // already filled why, which is kept.
    if (rc != ARCHIVE_EOF) {
      if (why.empty()) why = LibError(L, r, "damaged zip file");
      ok = false;
      break;
    }
    parts.push_back(std::move(part));
  }
  // The reader is freed before the descriptor is closed, on success and on failure alike.
  L.archive_read_free(r);
  ::close(fd);
  // A zip with no entries, or only folders, is reported as not a zip file.
  if (ok && parts.empty()) {
    why = "not a zip file";
    ok = false;
  }
  return ok;
}

bool Package::Write(const Libarchive& L, int fd, std::string& why) const {
  Utf8Names utf8;
  archive* w = L.archive_write_new();
  bool ok = L.archive_write_set_format_zip(w) == ARCHIVE_OK &&
            L.archive_write_set_options(w, "zip:compression=deflate") == ARCHIVE_OK &&
            L.archive_write_open_fd(w, fd) == ARCHIVE_OK;
  // One entry object is reused for every part and cleared before each.
  archive_entry* e = L.archive_entry_new();
  for (const PackagePart& p : parts) {
    if (!ok) break;
    L.archive_entry_clear(e);
    L.archive_entry_copy_pathname(e, p.name.c_str());
    L.archive_entry_set_filetype(e, AE_IFREG);
    L.archive_entry_set_perm(e, 0644);
    L.archive_entry_set_size(e, static_cast<la_int64_t>(p.data.size()));
    // A fixed time (1980-01-01): the same workbook gives the same bytes.
    L.archive_entry_set_mtime(e, 315532800, 0);
    // An empty part gets only its header, with no data call.
    ok = L.archive_write_header(w, e) == ARCHIVE_OK &&
         (p.data.empty() ||
          L.archive_write_data(w, p.data.data(), p.data.size()) == static_cast<la_ssize_t>(p.data.size()));
  }
  // Closing writes the zip's central directory, and the file cannot be read without it. A close
  // failure fails the write, and fd stays open for the caller.
  if (ok) ok = L.archive_write_close(w) == ARCHIVE_OK;
  if (!ok) why = LibError(L, w, "cannot write the zip file");
  L.archive_entry_free(e);
  L.archive_write_free(w);
  return ok;
}

// A leading slash means the target is relative to the package root: "/word/media/a.png" gives
// "word/media/a.png". Otherwise the target is relative to fromPart's folder: from
// "word/document.xml", "../customXml/item1.xml" gives "customXml/item1.xml".
std::string ResolvePartName(const std::string& fromPart, const std::string& target) {
  std::string path;
  if (!target.empty() && target[0] == '/') {
    path = target.substr(1);
  } else {
    std::size_t slash = fromPart.rfind('/');
    path = (slash == std::string::npos ? std::string() : fromPart.substr(0, slash + 1)) + target;
  }
  // Folds "." and ".." segments.
  std::vector<std::string> segs;
  std::size_t start = 0;
  // The <= makes the text after the last slash a segment too. An empty path gives one empty
  // segment and so "".
  while (start <= path.size()) {
    std::size_t e = path.find('/', start);
    if (e == std::string::npos) e = path.size();
    std::string seg = path.substr(start, e - start);
    if (seg == "..") {
      // A ".." at the root is dropped rather than leaving the package.
      if (!segs.empty()) segs.pop_back();
    } else if (!seg.empty() && seg != ".") {
      segs.push_back(seg);
    }
    start = e + 1;
  }
  std::string out;
  for (const std::string& s : segs) out += (out.empty() ? "" : "/") + s;
  return out;
}

// The relationships part of a part: "word/document.xml" gives "word/_rels/document.xml.rels". An
// empty name gives "_rels/.rels", the package's own.
std::string RelsPartOf(const std::string& part) {
  std::size_t slash = part.rfind('/');
  std::string folder = slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
  std::string file = slash == std::string::npos ? part : part.substr(slash + 1);
  return folder + "_rels/" + file + ".rels";
}

}  // namespace moruka
