// Shared helpers of the file words: the search order for relative file
// names, the base-folder rule, folder scans with Windows-style masks, and the
// cutting of names into folder, file name and extension.
//
// Script paths are CP932 and may use "\" or "/" as separator; everything
// returned to scripts uses "/" (see platform/paths.h for the conversion).
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "base/export.h"

namespace moruka {

class Interp;

// The first existing file among: the name in the working folder (returned
// as given), the program's folder + name, the runtime's folder + name, the
// Windows folder + name, the system folder + name, the running program
// file's folder + name. An absolute name, a name with ":", or a name found
// nowhere comes back unchanged.
MORUKA_API std::string ResolveFilePath(Interp& in, const std::string& name);
// The installation's folders that scripts know as the Windows folder
// (<prefix>/share/moruka/) and the system folder (<prefix>/lib/moruka/),
// <prefix> being the parent of the runtime's folder. CP932, ending in "/".
std::string WindowsFolder(Interp& in);
std::string SystemFolder(Interp& in);
// A relative name is put under the program's folder.
MORUKA_API std::string BaseFolderRule(Interp& in, const std::string& name);
// True for a name that starts at the root ("/" or "\").
bool IsAbsoluteName(std::string_view name);

// The variable a word stores into, named by a term taken as written; created
// when missing, refused ("…は、読取専用です。") when it is not a variable.
struct THashNode;
THashNode* TargetVariable(Interp& in, const std::string& raw);

// The native form of a script path; raises the read/write failure message
// for a name with bytes that are not CP932.
std::string NativeOrFail(const std::string& name);

// One scan of a pattern ("folder/mask"; a final "/" means "*"). Names are
// CP932, without their folder; `folderPart` receives the pattern's folder
// (ending in "/", or empty). Folders whose names start with "." are skipped.
struct ScanResult {
  std::string folderPart;
  std::vector<std::string> files;
  std::vector<std::string> folders;
  std::vector<bool> folderIsLink;  // parallel to folders
};
MORUKA_API void ScanPattern(const std::string& pattern, ScanResult& out);
// Splits a ";"-separated pattern list; an empty piece ends the list.
std::vector<std::string> SplitPatternList(const std::string& list);

// Cutting (by characters; kScriptPathSeparators end the folder part, which
// FolderPart and FileNamePart cut).
MORUKA_API std::string CutExtension(std::string_view path);  // from the last "." of the file name, or empty
std::string ChangeExtension(std::string_view path, std::string_view ext);

}  // namespace moruka
