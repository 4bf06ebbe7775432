// Temporary files of a run.
//
// Everything goes into a private folder per run, made with mkdtemp inside the
// per-user folder $TMPDIR/moruka-$UID (used only when it is really ours,
// mode 0700; otherwise the run folder is made directly in $TMPDIR). Names are
// created exclusively, never tested first, so nobody can plant a file or a
// link under a name we are about to use. The run folder goes when its owner
// goes, and also when the process ends through exit() or SIGINT, SIGTERM or
// SIGHUP.
#pragma once
#include <string>

namespace moruka {

// A fresh file `folder`/base + n + extension (n = 1, 2, ...), created
// exclusively with mode 0600; the native path, or empty on failure.
std::string UniqueTempName(const std::string& folder, const std::string& name);

// True when the file (native path) lies inside the per-user temporary folder.
bool InUserTempFolder(const std::string& native);

class RunFolder {
 public:
  RunFolder() = default;
  ~RunFolder();
  RunFolder(const RunFolder&) = delete;
  RunFolder& operator=(const RunFolder&) = delete;
  // The folder (native), made at the first call; empty when it cannot be made.
  const std::string& Path();
  // UniqueTempName inside the folder.
  std::string NewFile(const std::string& name);
  // Takes over a flat folder another run made for this one (native): it goes
  // as the run's own folder goes. Only for a folder not yet made or adopted.
  void Adopt(const std::string& folder);
  // A fresh private folder name + "-XXXXXX" in the per-user temporary folder,
  // for another process to adopt; empty when it cannot be made.
  static std::string MakeForAnother(const std::string& name);

 private:
  std::string path_;
};

}  // namespace moruka
