// 自己解凍書庫作成: a self-extracting archive is the mini stand-alone runtime
// carrying a small extraction script and the archive. Run, it extracts into
// the folder its first argument names, else the one フォルダ選択 answers,
// under 解凍's own checks.
#include <unistd.h>

#include "archive/archive_words.h"
#include "base/sjis.h"
#include "packaging/bundle.h"
#include "packaging/executable.h"
#include "packaging/security.h"
#include "platform/encoding.h"
#include "platform/paths.h"
#include "words/files/file_paths.h"

namespace moruka {

namespace {

// Removes a file of the run folder when the word ends, however it ends.
class RunFile {
 public:
  explicit RunFile(std::string native) : native_(std::move(native)) {}
  ~RunFile() {
    if (!native_.empty()) ::unlink(native_.c_str());
  }
  RunFile(const RunFile&) = delete;
  RunFile& operator=(const RunFile&) = delete;
  const std::string& Native() const { return native_; }

 private:
  std::string native_;
};

// The script the executable runs: `packed` is the carried archive's name.
std::string ExtractionScript(const std::string& packed) {
  return "先=コマンドライン引数#1\r\n"
         "もし、先=「」ならば(\r\n"
         "  フォルダ選択\r\n"
         "  先=それ\r\n"
         ")\r\n"
         "もし、先=「」ならば、終わる\r\n"
         "「"_sj +
         packed + "」を先へ解凍\r\n"_sj;
}

std::string RunFileOrFail(Interp& in, const std::string& name) {
  std::string native = BundleOf(in).Temp.NewFile(name);
  if (native.empty()) RaiseError(kReadWriteFailed, {ScriptPath(BundleOf(in).Temp.Path())});
  return native;
}

}  // namespace

// 自己解凍書庫作成 (?を,?へ)
void SelfExtractWord(Interp& in, THashNode& word) {
  Args a(in, word);
  std::string source = Trim(a.Text(0)), out = Trim(a.Text(1));
  std::string outNative;
  if (SecurityRefuses(in, out, "\""_sj + out + "\"へ自己解凍書庫を作成します。"_sj, &outNative)) return;

  // An .lzh is carried as it is; a list of files is compressed first, as zip
  // (no LHA writer here), into the run folder.
  const bool isLzh = AsciiUpper(CutExtension(source)) == ".LZH";
  RunFile made(isLzh ? std::string() : RunFileOrFail(in, "mopack.zip"));
  std::string archive;
  if (isLzh) {
    archive = ResolveFilePath(in, source);
    if (!IsFile(NativeOrFail(archive))) RaiseError("ファイル\"%s\"が、ありません。"_sj, {archive});
  } else {
    archive = ScriptPath(made.Native());
    CompressInto(in, source, archive, made.Native());
  }
  const std::string packed = isLzh ? "archive.lzh" : "archive.zip";

  RunFile script(RunFileOrFail(in, "moruka.mrk"));
  if (!ReplaceFile(script.Native(), ExtractionScript(packed)))
    RaiseError(kReadWriteFailed, {ScriptPath(script.Native())});
  TFileMixWriter writer;
  writer.AddFile(ScriptPath(script.Native()), "moruka.mrk", 1);
  writer.AddFile(archive, packed, 0);

  WriteExecutable(in, "moru_exe", outNative, out, writer);
}

}  // namespace moruka
