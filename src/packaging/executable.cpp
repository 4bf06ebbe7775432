#include "packaging/executable.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/sjis.h"
#include "base/sjis_literal.h"
#include "packaging/appended.h"
#include "platform/paths.h"

namespace moruka {

namespace {

constexpr const auto& kReadWriteFailed = "ファイル\"%s\"の、読み込みか書き込みに、失敗しました。"_sj;

// A stand-alone stub: beside the runtime in the build tree (tools/bin/), or
// where make install puts it (../lib/moruka/ from the installed runtime).
std::string StubPath(Interp& in, const std::string& name) {
  const std::string folder = FolderPart(ExecutablePath(in), kScriptPathSeparators);
  const std::string built = folder + "tools/bin/" + name, installed = folder + "../lib/moruka/" + name;
  return IsFile(NativePath(built)) || !IsFile(NativePath(installed)) ? built : installed;
}

// The stub (an open descriptor) and the container into `outNative`.
bool WriteStubAndContainer(const std::string& outNative, int stub, TFileMixWriter& writer, std::string& failed) {
  struct stat st;
  if (::fstat(stub, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  const std::uint64_t stubSize = static_cast<std::uint64_t>(st.st_size);
  return ReplaceFileWith(
      outNative,
      [&](int fd) {
        if (::lseek(stub, 0, SEEK_SET) != 0) return false;
        if (!CopyFdContents(stub, fd) || !writer.WriteAt(fd, stubSize, &failed)) return false;
        off_t end = ::lseek(fd, 0, SEEK_CUR);
        if (end < 0) return false;
        // A stub without the section still works: the container then follows its end.
        PointBundleSection(fd, stubSize, static_cast<std::uint64_t>(end) - stubSize);
        return true;
      },
      0777);
}

}  // namespace

void WriteExecutable(Interp& in, const std::string& stubName, const std::string& outNative, const std::string& shownOut,
                     TFileMixWriter& writer) {
  const std::string stubPath = StubPath(in, stubName);
  int stub = ::open(NativePath(stubPath).c_str(), O_RDONLY | O_CLOEXEC);
  if (stub < 0) RaiseError(kReadWriteFailed, {stubPath});
  std::string failed;
  const bool ok = WriteStubAndContainer(outNative, stub, writer, failed);
  ::close(stub);
  if (!ok) RaiseError(kReadWriteFailed, {failed.empty() ? shownOut : failed});
}

}  // namespace moruka
