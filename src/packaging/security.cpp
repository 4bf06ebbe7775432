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

std::string AsciiUpper(std::string s) {
  for (std::size_t i = 0; i < s.size(); i += CharLen(s, i))
    if (s[i] >= 'a' && s[i] <= 'z') s[i] = static_cast<char>(s[i] - 32);
  return s;
}

bool SameAsciiNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && AsciiUpper(std::string(a)) == AsciiUpper(std::string(b));
}

// The part after the last "/" or "\" (by characters).
std::string FileNamePart(std::string_view p) {
  std::size_t cut = 0;
  for (std::size_t i = 0; i < p.size(); i += CharLen(p, i))
    if (p[i] == '/' || p[i] == '\\') cut = i + 1;
  return std::string(p.substr(cut));
}

int LevelOfValue(const std::string& v) {
  std::string u = AsciiUpper(Trim(v));
  if (u.empty()) return 1;
  if (u[0] == 'H') return 2;
  if (u[0] == 'L') return 0;
  return 1;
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

bool SecurityCheck(Interp& in, const std::string& path, const std::string& prompt) {
  if (in.SecurityLevel < 0) {
    std::string exe = in.Options.exePath;
    in.SecurityLevel = LoadSecurityLevel(in.ProgramFolder, in.ProgramPath, exe.substr(0, exe.size() - FileNamePart(exe).size()));
  }
  if (in.SecurityLevel >= 2) return true;
  if (AsciiUpper(FileNamePart(path)) == "SECURITY.INI") {
    in.host().ShowWarning("このプログラムは、\"security.ini\"を、操作出来ません！"_sj, "セキュリティの警告"_sj);
    return true;
  }
  if (in.SecurityLevel == 0) return false;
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
