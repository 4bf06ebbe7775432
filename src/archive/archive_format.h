// What the archive words read from their names and option texts: the format
// an archive's extension names, the switches of an option text, and the
// command line of the classic archivers these words stand in for (shown in
// their error messages).
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace moruka {

// The switches an option text can set, in the order a command line lists them.
inline constexpr const char* kSwitchNames[] = {
    "a",   "c",   "e",   "f",   "h",   "i",   "l",   "m",   "n",   "o",  "p",   "r",   "s",   "t",   "u",
    "x",   "y",   "z",   "jc",  "jd",  "je",  "jf",  "jh",  "ji",  "jm", "jn",  "jp",  "jr",  "jsb", "jsc",
    "jsd", "jse", "jsf", "jsl", "jso", "jss", "jst", "jsv", "jsz", "jw", "jyc", "jyd", "jyk", "jyn", "jyo",
    "ga",  "gd",  "ge",  "gf",  "gj",  "gm",  "gn",  "go",  "gp",  "gs", "gu",  "gw"};
inline constexpr std::size_t kSwitchCount = sizeof kSwitchNames / sizeof kSwitchNames[0];

// One small value per switch, -1 when not given.
struct ArchiverOptions {
  int value[kSwitchCount];
  ArchiverOptions() {
    for (int& v : value) v = -1;
  }
  int Get(std::string_view name) const;
  void Set(std::string_view name, int v);
};

// Reads an option text: pieces split at spaces, one leading "-" dropped,
// the last character a digit (the value), the rest a switch name; anything
// else is ignored.
void ApplyOptionText(ArchiverOptions& options, std::string_view text);

// "verb -a1 ... "archive" "base" "file"...": the switches given, in order.
std::string CommandLine(std::string_view verb, const ArchiverOptions& options, const std::string& archive,
                        const std::string& base, const std::vector<std::string>& files);

// How libarchive writes a format, or why it cannot.
enum class Writer { None, Zip, SevenZip, Tar, TarGzip, TarCompress, TarBzip2, Gzip, Compress, Bzip2, Cpio, Ar };

struct ArchiveFormat {
  const char* name;     // "LHA 形式書庫" (CP932), for the missing-library message
  const char* library;  // the archiver a script of old would need
  Writer writer;        // Writer::None: extracted only (or not at all)
  bool reads;           // libarchive reads it
};

// The format of an archive by its extension (without regard to case), or
// null when the extension names none. `forExtraction` also accepts the
// other extensions libarchive reads (.xz, .iso, ...).
const ArchiveFormat* FormatOfName(std::string_view path, bool forExtraction);

// A compressor's extension (.gz, .bz2, .xz ...): the file may be one file
// compressed, with no archive inside.
bool IsLoneCompression(std::string_view path);

// The name with ".lzh" added when it has no extension.
std::string WithDefaultExtension(const std::string& path);

}  // namespace moruka
