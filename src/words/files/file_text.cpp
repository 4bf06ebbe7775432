#include "words/files/file_text.h"

#include <set>

#include "base/sjis_literal.h"
#include "platform/encoding.h"
#include "platform/paths.h"

namespace moruka {

namespace {

struct FileTextState : FamilyState {
  explicit FileTextState(Interp& in) : utf8(StartOption(in, kFilesOption) == "utf8") {}
  const bool utf8;
  std::set<std::string> withMark;  // native paths of UTF-8 files read with a byte-order mark
};

FileTextState& FileText(Interp& in) { return State<FileTextState>(in); }

// A file's key among the marks: where it really is, however it was named.
std::string FileKey(const std::string& native) { return RealTargetPath(native); }

}  // namespace

bool AsksForUtf8Files(std::string_view script) {
  auto nextLine = [&] {
    std::size_t end = script.find('\n');
    std::string_view line = script.substr(0, end);
    script = end == std::string_view::npos ? std::string_view() : script.substr(end + 1);
    return line;
  };
  std::string_view line = nextLine();
  if (line.substr(0, 2) == "#!") line = nextLine();
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
  while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
  if (line.empty() || (line.front() != '\'' && line.substr(0, 2) != "//")) return false;
  return line.find("moruka: files=utf8") != std::string_view::npos;
}

namespace {

// -w: bytes read that are UTF-8 (a byte-order mark, or kana and kanji in
// UTF-8) while the run's files are Shift_JIS: the script sees them garbled.
void WarnIfUtf8(Interp& in, std::string_view bytes) {
  if (!RunWarningsOn(in)) return;
  const bool mark = bytes.substr(0, 3) == "\xEF\xBB\xBF";
  bool wide = false;  // a three-byte sequence
  for (unsigned char c : bytes) wide = wide || (c >= 0xE0 && c <= 0xEF);
  if (mark || (wide && IsValidUtf8(bytes)))
    RunWarning(in,
               "読み込んだファイルはUTF-8ですが、ファイルはShift_JISとして読まれます(文字化けします)。"
               "UTF-8のまま読むには --files=utf8 を付けます。"_sj);
}

}  // namespace

std::string TextFromFile(Interp& in, const std::string& native, std::string bytes) {
  FileTextState& s = FileText(in);
  if (!s.utf8) {
    WarnIfUtf8(in, bytes);
    return bytes;
  }
  bool mark = false;
  std::string text = TextFromUtf8File(bytes, &mark);
  if (mark)
    s.withMark.insert(FileKey(native));
  else
    s.withMark.erase(FileKey(native));
  return text;
}

std::string BytesForFile(Interp& in, const std::string& native, std::string_view text) {
  FileTextState& s = FileText(in);
  if (!s.utf8) return std::string(text);
  return Utf8FileFromText(text, s.withMark.count(FileKey(native)) > 0);
}

std::string BytesToAdd(Interp& in, std::string_view text) {
  return FileText(in).utf8 ? Utf8FileFromText(text) : std::string(text);
}

std::string TextFromPiece(Interp& in, std::string bytes, bool atStart) {
  if (!FileText(in).utf8) {
    WarnIfUtf8(in, bytes);
    return bytes;
  }
  return atStart ? TextFromUtf8File(bytes) : TextFromUtf8(bytes);
}

}  // namespace moruka
