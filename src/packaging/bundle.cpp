// The run's bundle: start-up loading, packed files, child runtimes.
#include "packaging/bundle.h"

#include <unistd.h>

#include <cstdio>

#include "base/sjis.h"
#include "base/sjis_literal.h"
#include "core/errors.h"
#include "packaging/appended.h"
#include "packaging/security.h"
#include "platform/command_line.h"
#include "platform/encoding.h"
#include "platform/paths.h"

namespace moruka {

namespace {
// The name of the folders parent runtimes make for their children.
constexpr const char* kChildFolderName = "child";

std::unique_ptr<FamilyState> NewBundle(Interp&) { return std::make_unique<RunBundle>(); }
}  // namespace

RunBundle::~RunBundle() {
  BundleReader.reset();
  if (!OwnedContainer.empty()) ::unlink(OwnedContainer.c_str());
}

RunBundle& BundleOf(Interp& in) {
  std::unique_ptr<FamilyState>& slot = BundleSlot(in);
  if (!slot) slot = NewBundle(in);
  return static_cast<RunBundle&>(*slot);
}

const BundleHooks& BundleRoad() {
  static const BundleHooks kRoad{LoadExecutableBundle, LoadResourceBundle};
  return kRoad;
}

bool LoadExecutableBundle(Interp& in, const std::string& exe, std::string& script) {
  const std::vector<std::string>& args = RuntimeArguments(in);
  if (!args.empty() && args[0] == "-run") return false;
  std::uint64_t offset = 0, size = 0;
  Appended found = FindAppendedData(NativePath(exe), offset, size);
  if (found == Appended::None) return false;
  try {
    if (found == Appended::Damaged) throw ContainerError(MixFormatMessage(exe));
    auto reader = std::make_unique<TFileMixReader>(exe, offset, size);
    bool has = reader->ReadStream("moruka.mrk", script);
    // Kept even without a main script: its packed files serve a script from elsewhere.
    BundleOf(in).BundleReader = std::move(reader);
    return has;
  } catch (const ContainerError& e) {
    RaiseError(std::string("ファイルの展開に失敗しました。"_sj) + e.what());
  }
}

void LoadResourceBundle(Interp& in, const std::string& path) {
  RunBundle& b = BundleOf(in);
  try {
    b.BundleReader = std::make_unique<TFileMixReader>(path);
  } catch (const ContainerError&) {
    RaiseError("リソースファイルの取り込みに失敗しました。"_sj);
  }
  // Only a copy a parent runtime left in our own temporary folder is ours to
  // delete; a folder it made for us there goes whole.
  std::string native = NativePath(path);
  if (!InUserTempFolder(native)) return;
  const std::string folder = native.substr(0, native.rfind('/'));
  const bool given = folder.substr(folder.rfind('/') + 1).rfind(std::string(kChildFolderName) + "-", 0) == 0;
  if (given && InUserTempFolder(folder))
    b.Given.Adopt(folder);
  else
    b.OwnedContainer = native;
}

std::string SafeExtractName(const std::string& folded) {
  std::string name;
  for (std::size_t i = 0; i < folded.size();) {
    std::size_t len = CharLen(folded, i);
    if (len == 1 && (folded[i] == ':' || folded[i] == '\\' || folded[i] == '/'))
      name += "__";
    else
      name.append(folded, i, len);
    i += len;
  }
  if (name.empty() || name == "." || name == "..") name = "_" + name;
  std::string native = NativePath(name);
  if (native.size() <= 255) return native;
  // Too long for a file name: a hash of the whole name, keeping a short extension.
  std::size_t dot = native.rfind('.');
  std::string ext = (dot != std::string::npos && native.size() - dot <= 16) ? native.substr(dot) : std::string();
  return "packed-" + HashedName(native) + ext;
}

std::string PackedFilePath(Interp& in, const std::string& name) {
  if (!BundleSlot(in)) return std::string();
  RunBundle& b = BundleOf(in);
  if (!b.BundleReader || !b.BundleReader->Has(name)) return std::string();
  std::string folded = FoldMixName(name);
  auto done = b.ExtractedFiles.find(folded);
  if (done != b.ExtractedFiles.end()) return ScriptPath(done->second);
  const std::string safe = SafeExtractName(folded);
  std::string path = b.Temp.Path().empty() ? std::string() : b.Temp.Path() + "/" + safe;
  bool ok = !path.empty() && b.BundleReader->ExtractToFile(name, path);
  if (!ok && !b.Temp.Path().empty()) {
    // Two names that differ only in ":", "\" or "/": the second gets a numbered name.
    path = b.Temp.NewFile(safe);
    ok = !path.empty() && ::unlink(path.c_str()) == 0 && b.BundleReader->ExtractToFile(name, path);
  }
  if (!ok) RaiseError("実行ファイルに梱包されている\"%s\"の展開に失敗しました。"_sj, {name});
  b.ExtractedFiles[folded] = path;
  return ScriptPath(path);
}

std::vector<std::string> ChildRuntimeArgs(const std::string& self, const std::string& level, const std::string& script,
                                          const std::string& containerCopy, const std::string& params) {
  std::vector<std::string> argv{self, "-run", "-security-floor", level};
  if (!containerCopy.empty()) {
    argv.push_back("-resource");
    argv.push_back(containerCopy);
  }
  argv.push_back(script);
  for (std::string& p : SplitCommandParameters(params)) argv.push_back(std::move(p));
  return argv;
}

namespace {
// A child runtime of a packed script gets a folder of its own in the per-user
// temporary folder, holding a copy of the script and of the run's container:
// this run's folder goes when this run ends, perhaps before the child has
// read them. The child adopts the folder and removes it. False when it
// cannot be made (nothing is left behind).
bool MakeChildFolder(TFileMixReader& reader, std::string& script, std::string& container) {
  const std::string folder = RunFolder::MakeForAnother(kChildFolderName);
  if (folder.empty()) return false;
  std::string bytes;
  const std::string name = script.substr(script.rfind('/') + 1);
  container = folder + "/bundle.fmx";
  if (ReadWholeFile(script, bytes) && ReplaceFile(folder + "/" + name, bytes) && reader.CopyContainerTo(container)) {
    script = folder + "/" + name;
    return true;
  }
  RemoveTree(folder);
  return false;
}
}  // namespace

int StartChildRuntime(Interp& in, const std::string& script, const std::string& params, bool packed,
                      ChildPlacement placement) {
  std::string program = NativePath(script), copy;
  if (packed && BundleSlot(in) && BundleOf(in).BundleReader &&
      !MakeChildFolder(*BundleOf(in).BundleReader, program, copy))
    return -1;
  const pid_t pid =
      SpawnChild(ChildRuntimeArgs(NativePath(ExecutablePath(in)), SecurityLevelName(KnownSecurityLevel(in)), program,
                                  copy, NativeNameFromSjis(params)),
                 placement);
  if (pid < 0 && !copy.empty()) RemoveTree(copy.substr(0, copy.rfind('/')));
  return static_cast<int>(pid);
}

}  // namespace moruka
