/*
 * Turns archive names and option texts into what the archive words act on. A table of extensions
 * gives each name its format record, and a per-row flag keeps extraction-only extensions away from
 * 圧縮. An option text is parsed into an ArchiverOptions array indexed by position in kSwitchNames.
 * CommandLine reads that array back in the same order, so the index from SwitchIndex ties parsing,
 * lookup and printing together. LowerExtension is the first step of every name query:
 * FormatOfName, IsLoneCompression and WithDefaultExtension all work on its result.
 */
#include "archive/archive_format.h"

#include "base/sjis.h"
#include "base/sjis_literal.h"

namespace moruka {

namespace {

// Linear search; the index found is the slot in ArchiverOptions::value, and -1 marks an unknown
// name, which Get and Set both test before indexing. The match is exact and case-sensitive, so "R"
// is not "r".
int SwitchIndex(std::string_view name) {
  for (std::size_t i = 0; i < kSwitchCount; ++i)
    if (name == kSwitchNames[i]) return static_cast<int>(i);
  return -1;
}

// One row of kExtensions: the lower-case extension with its dot, the format record FormatOfName
// hands out by address, and whether writing is refused.
struct Extension {
  const char* ext;
  ArchiveFormat format;
  bool extractionOnly;  // not in the classic table: only 解凍 takes it
};

// CP932 display names shared by every row of the same family; rows using kOther carry an empty
// library text.
constexpr const char* kLha = "LHA 形式書庫"_sj;
constexpr const char* kZip = "ZIP 形式書庫"_sj;
constexpr const char* kCab = "CAB 形式書庫"_sj;
constexpr const char* kArj = "ARJ 形式書庫"_sj;
constexpr const char* kTar = "TAR 形式書庫"_sj;
constexpr const char* kTgz = "TGZ 形式書庫"_sj;
constexpr const char* kBz2 = "BZ2 形式書庫"_sj;
constexpr const char* kRar = "RAR 形式書庫"_sj;
constexpr const char* kBga = "BGA 形式書庫"_sj;
constexpr const char* kSeven = "7-Zip 形式書庫"_sj;
constexpr const char* kOther = "書庫"_sj;

// Searched front to back and each extension appears once, so a name matches at most one row. Rows
// can share a name yet differ in writer: ".a" and ".lib" show the tar name but write ar.
const Extension kExtensions[] = {
    {".lzh", {kLha, "UNLHA32.DLL", Writer::None, true}, false},
    {".zip", {kZip, "ZIP32J.DLL", Writer::Zip, true}, false},
    {".jar", {kZip, "ZIP32J.DLL", Writer::Zip, true}, false},
    {".cab", {kCab, "CAB32.DLL", Writer::None, true}, false},
    {".arj", {kArj, "UNARJ32J.DLL", Writer::None, false}, false},
    {".tar", {kTar, "TAR32.DLL", Writer::Tar, true}, false},
    {".a", {kTar, "TAR32.DLL", Writer::Ar, true}, false},
    {".lib", {kTar, "TAR32.DLL", Writer::Ar, true}, false},
    {".deb", {kTar, "TAR32.DLL", Writer::None, true}, false},
    {".rpm", {kTar, "TAR32.DLL", Writer::None, true}, false},
    {".cpio", {kTar, "TAR32.DLL", Writer::Cpio, true}, false},
    {".tgz", {kTgz, "TAR32.DLL", Writer::TarGzip, true}, false},
    {".taz", {kTgz, "TAR32.DLL", Writer::TarCompress, true}, false},
    {".gz", {kTgz, "TAR32.DLL", Writer::Gzip, true}, false},
    {".z", {kTgz, "TAR32.DLL", Writer::Compress, true}, false},
    {".bz2", {kBz2, "TAR32.DLL", Writer::Bzip2, true}, false},
    {".rar", {kRar, "UNRAR32.DLL", Writer::None, true}, false},
    {".gza", {kBga, "BGA32.DLL", Writer::None, false}, false},
    {".bza", {kBga, "BGA32.DLL", Writer::None, false}, false},
    {".7z", {kSeven, "7-zip32.dll", Writer::SevenZip, true}, false},
    // Read by content: self-extracting archives of every format.
    {".exe", {kOther, "", Writer::None, true}, true},
    {".xz", {kOther, "", Writer::None, true}, true},
    {".txz", {kOther, "", Writer::None, true}, true},
    {".lzma", {kOther, "", Writer::None, true}, true},
    {".tlz", {kOther, "", Writer::None, true}, true},
    {".lz", {kOther, "", Writer::None, true}, true},
    {".lz4", {kOther, "", Writer::None, true}, true},
    {".zst", {kOther, "", Writer::None, true}, true},
    {".tzst", {kOther, "", Writer::None, true}, true},
    {".tbz", {kOther, "", Writer::None, true}, true},
    {".tbz2", {kOther, "", Writer::None, true}, true},
    {".iso", {kOther, "", Writer::None, true}, true},
    {".xar", {kOther, "", Writer::None, true}, true},
    {".warc", {kOther, "", Writer::None, true}, true},
};

// The extension of a path's file name (from its last "."), lower-cased ASCII.
std::string LowerExtension(std::string_view path) {
  // The byte after the last separator; a dot before it belongs to a folder, not the file name.
  // Example: "a.b/c" has its dot at 1 and cut at 4, so it has no extension.
  std::size_t cut = 0;
  // Advances by CharLen rather than byte by byte when looking for separators.
  for (std::size_t i = 0; i < path.size(); i += CharLen(path, i))
    if (path[i] == '/' || path[i] == '\\') cut = i + 1;
  std::size_t dot = path.rfind('.');
  if (dot == std::string_view::npos || dot < cut) return {};
  std::string ext(path.substr(dot));
  // Only ASCII A to Z are lowered; every other byte stays as it is, so "X.LZH" gives ".lzh".
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return ext;
}

}  // namespace

// An unknown name reads as -1, the same as a switch that was never given.
int ArchiverOptions::Get(std::string_view name) const {
  int i = SwitchIndex(name);
  return i < 0 ? -1 : value[i];
}

// An unknown name is dropped silently; this is how ApplyOptionText ignores pieces that name no
// switch.
void ArchiverOptions::Set(std::string_view name, int v) {
  int i = SwitchIndex(name);
  if (i >= 0) value[i] = v;
}

void ApplyOptionText(ArchiverOptions& options, std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t end = text.find(' ', i);
    if (end == std::string_view::npos) end = text.size();
    std::string_view piece = text.substr(i, end - i);
    // Splits at single spaces, so two spaces in a row give an empty piece, which the length test
    // below skips.
    i = end + 1;
    while (!piece.empty() && (piece.front() == '\t' || piece.front() == ' ')) piece.remove_prefix(1);
    while (!piece.empty() && (piece.back() == '\t' || piece.back() == '\r' || piece.back() == '\n'))
      piece.remove_suffix(1);
    if (!piece.empty() && piece.front() == '-') piece.remove_prefix(1);
    // Values are one digit, 0 to 9, and the name needs at least one character. Example: "r10" ends
    // in '0' with name "r1", an unknown switch, so nothing is set. A later piece for the same
    // switch overwrites an earlier one.
    if (piece.size() < 2 || piece.back() < '0' || piece.back() > '9') continue;
    options.Set(piece.substr(0, piece.size() - 1), piece.back() - '0');
  }
}

// Switches come out in kSwitchNames order whatever order the text gave them, and values below 0
// are left out. Example: r=1 and x=1 give "u -r1 -x1" followed by the quoted archive, base and
// files.
std::string CommandLine(std::string_view verb, const ArchiverOptions& options, const std::string& archive,
                        const std::string& base, const std::vector<std::string>& files) {
  std::string line(verb);
  for (std::size_t i = 0; i < kSwitchCount; ++i)
    if (options.value[i] >= 0) line += std::string(" -") + kSwitchNames[i] + std::to_string(options.value[i]);
  line += " \"" + archive + "\" \"" + base + "\"";
  for (const std::string& f : files) line += " \"" + f + "\"";
  return line;
}

// The pointer is into kExtensions, which lives for the whole run. With forExtraction false,
// extraction-only rows are passed over, so ".xz" gives null for 圧縮; an empty extension matches no
// row.
const ArchiveFormat* FormatOfName(std::string_view path, bool forExtraction) {
  std::string ext = LowerExtension(path);
  for (const Extension& e : kExtensions)
    if (ext == e.ext && (forExtraction || !e.extractionOnly)) return &e.format;
  return nullptr;
}

bool IsLoneCompression(std::string_view path) {
  // Extensions of compressors that hold one stream; ".tgz" and ".tbz" are not listed, so they
  // count as archives.
  static const char* const kLone[] = {".gz", ".z", ".bz2", ".xz", ".lzma", ".lz", ".lz4", ".zst"};
  std::string ext = LowerExtension(path);
  for (const char* e : kLone)
    if (ext == e) return true;
  return false;
}

std::string WithDefaultExtension(const std::string& path) {
  // Any extension is kept, even one naming no format: "a.txt" stays, "a" becomes "a.lzh", and
  // "d.x/a" becomes "d.x/a.lzh" because its dot lies before the last separator.
  return LowerExtension(path).empty() ? path + ".lzh" : path;
}

}  // namespace moruka
