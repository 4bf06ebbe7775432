// The security check of the writing words and the security.ini reader.
//
// Paths are compared as normalised absolute native paths with every symbolic
// link resolved (there are no short names to compare on Linux), so a link
// inside the program folder that points outside it counts as outside.
#include "core/sjis_literal.h"
#include "packaging/security.h"

#include <stdlib.h>

#include "core/interp.h"
#include "core/sjis.h"
#include "platform/paths.h"

namespace moruka {

namespace {

int LevelOfValue(const std::string& v) {
  std::string u = AsciiUpper(Trim(v));
  if (u.empty()) return kLevelMid;
  if (u[0] == 'H') return kLevelHigh;
  if (u[0] == 'L') return kLevelLow;
  return kLevelMid;
}

// The real path of a native path: resolved when it exists, else its folder
// resolved plus its last part, else the lexical absolute path.
std::string RealOrLexical(const std::string& native) {
  std::string abs = AbsolutePath(native);
  if (char* r = ::realpath(abs.c_str(), nullptr)) {
    std::string s = r;
    ::free(r);
    return s;
  }
  std::size_t slash = abs.find_last_of('/');
  std::string parent = slash == 0 ? "/" : abs.substr(0, slash);
  if (char* r = ::realpath(parent.c_str(), nullptr)) {
    std::string s = r;
    ::free(r);
    return (s == "/" ? "" : s) + abs.substr(slash);
  }
  return abs;
}

}  // namespace

bool IniLookup(const std::string& text, const std::string& section, const std::string& key, std::string& value) {
  std::vector<std::string> lines;
  SplitLines(text, lines);
  bool inSection = false;
  for (const std::string& raw : lines) {
    std::string line = Trim(raw);
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      std::size_t close = line.find(']');
      inSection = close != std::string::npos && SameAsciiNoCase(Trim(line.substr(1, close - 1)), Trim(section));
      continue;
    }
    if (!inSection) continue;
    std::size_t eq = FindChar(line, "=");
    if (eq == std::string::npos) continue;
    if (SameAsciiNoCase(Trim(line.substr(0, eq)), Trim(key))) {
      value = Trim(line.substr(eq + 1));
      return true;
    }
  }
  return false;
}

int LoadSecurityLevel(const std::string& programFolder, const std::string& programPath,
                      const std::string& runtimeFolder) {
  std::string text, value;
  std::string first = NativePath(programFolder + "security.ini");
  if (IsFile(first)) {
    if (!ReadWholeFile(first, text)) return 1;
    return IniLookup(text, FileNamePart(programPath), "security", value) ? LevelOfValue(value) : 1;
  }
  std::string second = NativePath(runtimeFolder + "security.ini");
  if (IsFile(second) && ReadWholeFile(second, text) && IniLookup(text, programPath, "security", value))
    return LevelOfValue(value);
  return 1;
}

int KnownSecurityLevel(Interp& in) {
  if (in.SecurityLevel == kLevelUnknown)
    in.SecurityLevel = LoadSecurityLevel(in.ProgramFolder, in.ProgramPath, FolderPart(in.Options.exePath));
  return in.SecurityLevel;
}

bool SecurityRefuses(Interp& in, const std::string& path, const std::string& prompt) {
  if (KnownSecurityLevel(in) == kLevelHigh) return true;
  if (AsciiUpper(FileNamePart(path)) == "SECURITY.INI") {
    in.host().ShowWarning("このプログラムは、\"security.ini\"を、操作出来ません！"_sj, "セキュリティの警告"_sj);
    return true;
  }
  if (in.SecurityLevel == kLevelLow) return false;
  // Mid: inside the program's own folder is free, anything else is asked.
  std::string folder = RealOrLexical(NativePath(in.ProgramFolder.empty() ? std::string(".") : in.ProgramFolder));
  std::string p = SlashPath(path);
  std::string native = NativePath(p);
  if (p.empty() || p[0] != '/') native = folder + "/" + native;
  bool inside = FindChar(path, "*") == std::string::npos && PathInside(RealOrLexical(native), folder);
  if (inside) return false;
  // The user answers; the "all" answers set the level for the rest of the run.
  switch (in.host().AskSecurity(prompt)) {
    case SecurityAnswer::Yes:
      return false;
    case SecurityAnswer::AllYes:
      in.SecurityLevel = 0;
      return false;
    case SecurityAnswer::AllNo:
      in.SecurityLevel = 2;
      return true;
    case SecurityAnswer::No:
      break;
  }
  return true;
}

}  // namespace moruka
