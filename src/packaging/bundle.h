// The run's bundle: the container a run reads packed files from, the files
// extracted from it, and the run's temporary folder.
//
// A bundle comes from the running executable (or the one "-runtime" names),
// read in place at its offset, or from a container file given with
// "-resource". Packed files are extracted once per run into the run folder
// under a name made safe for the file system; everything there goes when the
// run ends.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/export.h"
#include "core/interp_setup.h"
#include "core/word_api.h"
#include "packaging/container.h"
#include "platform/launcher.h"
#include "platform/temp_files.h"

namespace moruka {

class RunBundle : public FamilyState {
 public:
  ~RunBundle() override;
  std::unique_ptr<TFileMixReader> BundleReader;
  std::map<std::string, std::string> ExtractedFiles;  // folded name -> native path, this run
  std::string OwnedContainer;  // native; deleted at the end (a parent's copy given with "-resource")
  RunFolder Temp;
  RunFolder Given;  // the folder a parent runtime made for this child (its script and container)
};

// The run's bundle state, made at its first use. It lives in the
// interpreter's bundle slot (BundleSlot), not among the family states: it is
// loaded at start-up, before the run's states, and outlives them.
MORUKA_API RunBundle& BundleOf(Interp& in);

// Start-up: the container carried by the executable `exe` (CP932). False when
// the first argument is "-run" or there is none; true with the packed main
// script's bytes in `script`. A damaged container raises
// "ファイルの展開に失敗しました。" followed by its own message.
bool LoadExecutableBundle(Interp& in, const std::string& exe, std::string& script);
// "-resource": the container file `path` (CP932) becomes the run's bundle;
// raises "リソースファイルの取り込みに失敗しました。" when it is unusable.
void LoadResourceBundle(Interp& in, const std::string& path);
// These two, for the configuration of the program's interpreters.
const BundleHooks& BundleRoad();

// The file name (native, no folder) an entry is extracted under: ":", "\"
// and "/" become "__"; "", "." and ".." get a leading "_"; a name longer than
// 255 bytes becomes a hash that keeps the extension.
std::string SafeExtractName(const std::string& foldedName);

// The path (CP932) of the packed file `name`, extracted at its first use in
// the run; empty when the run has no bundle or it holds no such entry.
// Raises "実行ファイルに梱包されている\"…\"の展開に失敗しました。" when the
// extraction fails.
MORUKA_API std::string PackedFilePath(Interp& in, const std::string& name);

// A child runtime for a script: own path, "-run", "-security-floor" and the
// parent's level (the child never runs below it; its own security.ini may
// make it stricter), "-resource" and a copy of
// the bundle (when given), the script, then the parameters split at spaces
// outside double quotes; options after the script are the script's own, so
// the parameters cannot lower the level. Native texts.
std::vector<std::string> ChildRuntimeArgs(const std::string& self, const std::string& level, const std::string& script,
                                          const std::string& containerCopy, const std::string& params);
// Starts the running runtime on a script (CP932 path), placed as the
// launcher places children; a packed launch hands a copy of the bundle on.
// The child's pid, or -1.
int StartChildRuntime(Interp& in, const std::string& script, const std::string& params, bool packed,
                      ChildPlacement placement);

}  // namespace moruka
