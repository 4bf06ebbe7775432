#include "packaging/executable.h"

#include <sys/stat.h>
#include <unistd.h>

#include "base/sjis.h"
#include "packaging/appended.h"
#include "platform/paths.h"

namespace moruka {

bool WriteExecutable(const std::string& outNative, int stub, TFileMixWriter& writer, std::string& failed) {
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

std::string StubPath(Interp& in, const std::string& name) {
  const std::string folder = FolderPart(ExecutablePath(in), kScriptPathSeparators);
  const std::string built = folder + "tools/bin/" + name, installed = folder + "../lib/moruka/" + name;
  return IsFile(NativePath(built)) || !IsFile(NativePath(installed)) ? built : installed;
}

}  // namespace moruka
