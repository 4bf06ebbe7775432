// Words of the container: enciphered text files (暗号化して保存,
// 暗号解除して読込), containers (ファイル合成, 合成ファイル取り出す) and
// stand-alone executables (もるか実行ファイル作成, もるかミニ実行ファイル作成).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "base/sjis.h"
#include "core/word_api.h"
#include "packaging/container.h"
#include "packaging/executable.h"
#include "packaging/security.h"
#include "platform/paths.h"
#include "words/files/file_paths.h"
#include "words/word_families.h"

namespace moruka {

namespace {

constexpr const auto& kReadWriteFailed = "ファイル\"%s\"の、読み込みか書き込みに、失敗しました。"_sj;

// The lines of a list text, blank lines left out.
std::vector<std::string> ListLines(const std::string& text) {
  std::vector<std::string> all, lines;
  SplitLines(text, all);
  // A line is dropped only when it trims to nothing.
  for (std::string& line : all)
    if (!Trim(line).empty()) lines.push_back(std::move(line));
  return lines;
}

std::string SavePrompt(const std::string& path) { return "\"" + path + "\"へ保存します。"_sj; }

// ---- enciphered text files ----

void EncipherToFile(Interp& in, THashNode& word) {
  Args a(in, word);
  std::string text = a.Text(0), file = a.Text(1);
  NativeOrFail(file);
  std::string native;
  // On a refusal nothing is written. Otherwise native receives the path to write to.
  if (SecurityRefuses(in, file, "\"" + file + "\"へ保存しますか？"_sj, &native)) return;
  // The length (32-bit, little-endian) and the text, enciphered together; nothing for an empty text.
  std::string blob;
  if (!text.empty()) {
    if (text.size() > 0x7FFFFFFF) RaiseError("\"%s\"で、暗号化に失敗"_sj, {a.WordName()});
    char len[4];
    // The length is stored little-endian: a 300-byte text is preceded by the bytes 2C 01 00 00.
    for (int i = 0; i < 4; ++i) len[i] = static_cast<char>((text.size() >> (8 * i)) & 0xFF);
    blob.assign(len, 4);
    blob += text;
  }
  TCipher cipher(std::move(blob));
  cipher.Crypt(kTextFileKey);
  if (!ReplaceFile(native, cipher.Data())) RaiseError(kReadWriteFailed, {file});
}

void DecipherFromFile(Interp& in, THashNode& word) {
  Args a(in, word);
  std::string file = a.Text(1);
  // The target variable is found from the raw first argument before the file is read.
  THashNode* target = TargetVariable(in, a.Raw(0));
  std::string bytes;
  if (!ReadWholeFile(NativeOrFail(file), bytes)) RaiseError(kReadWriteFailed, {file});
  TCipher cipher(std::move(bytes));
  cipher.Crypt(kTextFileKey);
  const std::string& plain = cipher.Data();
  std::string text;
  // Fewer than four deciphered bytes leave the variable set to the empty text.
  if (plain.size() >= 4) {
    std::uint64_t len = 0;
    // The length is read back little-endian, highest byte first, into 64 bits, so the checks below
    // see the whole value.
    for (int i = 3; i >= 0; --i) len = (len << 8) | static_cast<unsigned char>(plain[i]);
    // A length the file cannot hold (or a negative one) is a damaged file.
    if (len > 0x7FFFFFFF || len > plain.size() - 4) RaiseError(kReadWriteFailed, {file});
    // Bytes past the stated length are ignored.
    text = plain.substr(4, static_cast<std::size_t>(len));
  }
  SetVariable(in, target, std::move(text), "s");
}

// ---- containers ----

void MixFiles(Interp& in, THashNode& word) {
  Args a(in, word);
  std::string list = Trim(a.Text(0)), out = Trim(a.Text(1));
  if (SecurityRefuses(in, out, SavePrompt(out))) return;
  // Commas become '=' for the whole list. After that, a single '=' or comma anywhere makes every
  // line go in as written.
  for (char& c : list)
    if (c == ',') c = '=';  // "," is never the second byte of a character
  const bool asWritten = list.find('=') != std::string::npos;
  TFileMixWriter writer;
  for (const std::string& line : ListLines(list))
    writer.Lines().push_back(asWritten ? line : line + "=" + FileNamePart(line, kScriptPathSeparators) + "=0");
  std::string failed;
  // Save names the file that failed, and that name goes into the message.
  if (!writer.Save(out, &failed)) RaiseError(kReadWriteFailed, {failed});
}

void TakeFromMix(Interp& in, THashNode& word) {
  Args a(in, word);
  std::string container = a.Text(0), name = a.Text(1);
  std::string text;
  // Errors from opening or reading the container arrive as ContainerError and are raised again as
  // a plain error with the same message.
  try {
    TFileMixReader reader(container);
    if (!reader.ReadText(name, text)) RaiseError("ファイル\"%s\"が、ありません。"_sj, {name});
  } catch (const ContainerError& e) {
    // A stream's failure, not the interpreter's: one line, with the word's name.
    RaisePlain(e.what());
  }
  SetResultText(in, std::move(text));
}

// ---- stand-alone executables ----

void BuildExecutable(Interp& in, THashNode& word, bool mini) {
  Args a(in, word);
  std::string script = ResolveFilePath(in, a.Text(0));
  std::string list = a.Text(1), out = a.Text(2);
  std::string native;
  // The script must resolve to a native path of an existing file before anything is packed.
  if (!NativePathChecked(script, native) || !IsFile(native))
    RaisePlain("ファイル\""_sj + QuoteInMessage(script) + "\"がありません。"_sj);
  TFileMixWriter writer;
  // The main script always goes in under the fixed name moruka.mrk.
  writer.AddFile(script, "moruka.mrk", 1);  // the main script is always enciphered
  for (const std::string& line : ListLines(list)) {
    // A line containing '=' is a complete entry. Any other line is a path, added under its name
    // part and enciphered like the main script.
    if (line.find('=') != std::string::npos) {
      writer.Lines().push_back(line);
    } else {
      std::string path = ResolveFilePath(in, line);
      writer.AddFile(path, FileNamePart(path, kScriptPathSeparators), 1);
    }
  }
  // The output is checked and asked about only after the container is assembled, so a missing
  // input file raises before any prompt.
  NativeOrFail(out);
  std::string outNative;
  if (SecurityRefuses(in, out, SavePrompt(out), &outNative)) return;
  // mini picks "moru_exe" instead of "moruka" as the base given to WriteExecutable.
  WriteExecutable(in, mini ? "moru_exe" : "moruka", outNative, out, writer);
}

void BuildFull(Interp& in, THashNode& word) { BuildExecutable(in, word, false); }
void BuildMini(Interp& in, THashNode& word) { BuildExecutable(in, word, true); }

const WordDef kWords[] = {
    {"暗号化して保存"_sj, EncipherToFile},
    {"暗号解除して読込"_sj, DecipherFromFile},
    {"ファイル合成"_sj, MixFiles},
    {"合成ファイル取り出す"_sj, TakeFromMix},
    {"もるか実行ファイル作成"_sj, BuildFull},
    {"もるかミニ実行ファイル作成"_sj, BuildMini},
};

}  // namespace

const WordFamily kPackFamily{"packaging", kWords, kNoState, kActsOutside};

}  // namespace moruka
