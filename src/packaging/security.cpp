// The security check of the writing words and the security.ini reader.
//
// Paths are compared as absolute native paths with every symbolic link
// resolved (there are no short names to compare on Linux), so a link inside
// the program folder that points outside it counts as outside, and a name
// that leads to security.ini through a link is refused like the file itself.
#include "packaging/security.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>

#include "base/sjis.h"
#include "base/sjis_literal.h"
#include "packaging/ini_profile.h"
#include "platform/paths.h"

namespace moruka {

namespace {

// The run's level (a SecurityLevelValue).
struct SecurityState : FamilyState {
  int level = kLevelUnknown;
};

// A level named on the command line ("low", "mid", "high" in any case), or unknown.
int LevelNamed(const std::string& name) {
  const std::string v = AsciiLower(name);
  for (int level = kLevelLow; level <= kLevelHigh; ++level)
    if (v == SecurityLevelName(level)) return level;
  return kLevelUnknown;
}

int LevelOfValue(const std::string& v) {
  std::string u = AsciiUpper(Trim(v));
  if (u.empty()) return kLevelMid;
  if (u[0] == 'H') return kLevelHigh;
  if (u[0] == 'L') return kLevelLow;
  return kLevelMid;
}

// The last part of a native (UTF-8) path is security.ini, in any case.
bool NamesSecurityIni(const std::string& native) {
  std::size_t slash = native.find_last_of('/');
  return AsciiUpper(slash == std::string::npos ? native : native.substr(slash + 1)) == "SECURITY.INI";
}

}  // namespace

int SecurityIniLevel(const std::string& programFolder, const std::string& programPath,
                     const std::string& runtimeFolder) {
  std::string text, value;
  // The value counts as written: a quote before it makes the level mid.
  std::string first = NativePath(programFolder + "security.ini");
  if (IsFile(first)) {
    if (!ReadWholeFile(first, text)) return kLevelUnknown;
    return IniReadAsWritten(text, FileNamePart(programPath), "security", value) ? LevelOfValue(value) : kLevelUnknown;
  }
  std::string second = NativePath(runtimeFolder + "security.ini");
  if (IsFile(second) && ReadWholeFile(second, text) && IniReadAsWritten(text, programPath, "security", value))
    return LevelOfValue(value);
  return kLevelUnknown;
}

int LoadSecurityLevel(const std::string& programFolder, const std::string& programPath,
                      const std::string& runtimeFolder) {
  int level = SecurityIniLevel(programFolder, programPath, runtimeFolder);
  return level == kLevelUnknown ? kLevelMid : level;
}

const char* SecurityLevelName(int level) {
  static const char* const kNames[] = {"low", "mid", "high"};
  return level >= kLevelLow && level <= kLevelHigh ? kNames[level] : "mid";
}

int CurrentSecurityLevel(Interp& in) { return State<SecurityState>(in).level; }
void SetSecurityLevel(Interp& in, int level) { State<SecurityState>(in).level = level; }

int KnownSecurityLevel(Interp& in) {
  int& level = State<SecurityState>(in).level;
  if (level != kLevelUnknown) return level;
  // A parent runtime's level is a floor: the child's own security.ini may
  // only make it stricter, and where it says nothing the parent's holds.
  const int floor = LevelNamed(StartOption(in, "-security-floor"));
  level = LevelNamed(StartOption(in, "-security"));
  if (level == kLevelUnknown)
    level = SecurityIniLevel(ProgramFolder(in), ProgramPath(in), FolderPart(ExecutablePath(in)));
  if (level == kLevelUnknown) level = floor == kLevelUnknown ? kLevelMid : floor;
  return level = std::max(level, floor);
}

std::string ActingPath(const std::string& sjisPath, bool followLast) {
  std::string native;
  if (sjisPath.empty() || !NativePathChecked(sjisPath, native)) return std::string();
  return RealTargetPath(native, followLast);
}

namespace {

// The level's answer for these places, asking the user at mid.
// `prompt` makes the question text, only when it is shown or reported.
template <typename Prompt>
bool SecurityDecides(Interp& in, const std::vector<std::string>& places, bool pattern, const Prompt& prompt) {
  if (KnownSecurityLevel(in) == kLevelHigh) return true;
  for (const std::string& p : places) {
    if (NamesSecurityIni(p)) {
      HostOf(in).ShowWarning("このプログラムは、\"security.ini\"を、操作出来ません！"_sj, "セキュリティの警告"_sj);
      return true;
    }
  }
  if (CurrentSecurityLevel(in) == kLevelLow) return false;
  // Mid: inside the program's own folder is free, anything else is asked.
  std::string folder = RealTargetPath(NativePath(ProgramFolder(in).empty() ? std::string(".") : ProgramFolder(in)));
  bool inside = !pattern && !folder.empty();
  for (const std::string& p : places) inside = inside && !p.empty() && PathInside(p, folder);
  if (inside) return false;
  // The user answers; the "all" answers set the level for the rest of the run.
  switch (HostOf(in).AskSecurity(prompt())) {
    case SecurityAnswer::Yes:
      return false;
    case SecurityAnswer::AllYes:
      SetSecurityLevel(in, kLevelLow);
      return false;
    case SecurityAnswer::AllNo:
      SetSecurityLevel(in, kLevelHigh);
      return true;
    case SecurityAnswer::No:
      break;
  }
  return true;
}

// Where security.ini is looked for (native), whether it exists or not.
std::vector<std::string> SecurityIniPaths(Interp& in) {
  return {NativePath(ProgramFolder(in) + "security.ini"), NativePath(FolderPart(ExecutablePath(in)) + "security.ini")};
}

}  // namespace

void ReportRefusal(Interp& in, const std::string& prompt) {
  std::string name = SecurityLevelName(CurrentSecurityLevel(in));
  // The question may span lines; the note is one line.
  std::string what;
  for (std::size_t i = 0; i < prompt.size(); ++i)
    if (prompt[i] != '\r' && prompt[i] != '\n')
      what += prompt[i];
    else if (prompt[i] == '\n' || i + 1 >= prompt.size() || prompt[i + 1] != '\n')
      what += ' ';
  HostOf(in).ShowNotice(WarningLine(in, "セキュリティ("_sj + name + ")により中止しました: "_sj + what));
}

// The decision and, for a refusal, its report.
template <typename Prompt>
bool RefusesAndReports(Interp& in, const std::vector<std::string>& places, bool pattern, const Prompt& prompt) {
  bool refused = SecurityDecides(in, places, pattern, prompt);
  if (refused) ReportRefusal(in, prompt());
  return refused;
}

bool SecurityRefusesPlaces(Interp& in, const std::vector<std::string>& places, bool pattern,
                           const std::string& prompt) {
  return RefusesAndReports(in, places, pattern, [&] { return prompt; });
}

bool SecurityRefusesAtHigh(Interp& in, const std::string& prompt) {
  if (KnownSecurityLevel(in) != kLevelHigh) return false;
  ReportRefusal(in, prompt);
  return true;
}

std::string PromptWithLanding(const std::string& prompt, const std::string& path, const std::string& acting) {
  std::string written;
  if (acting.empty() || !NativePathChecked(path, written) || AbsolutePath(written) == acting) return prompt;
  std::string quoted = "\"" + path + "\"";
  std::size_t at = prompt.find(quoted);
  if (at == std::string::npos) return prompt;
  return prompt.substr(0, at + quoted.size()) + "(→"_sj + ScriptPath(acting) + ")" + prompt.substr(at + quoted.size());
}

bool SecurityRefuses(Interp& in, const std::string& path, const std::string& prompt, std::string* acting,
                     bool followLast) {
  std::vector<std::string> places;
  // The name as written counts too: a link named security.ini is refused.
  std::string named = SlashPath(path);
  if (NamesSecurityIni(named)) places.push_back(named);
  // A name that cannot be resolved counts as outside (an empty place).
  std::string where = path == "*" ? std::string() : ActingPath(path, followLast);
  if (path != "*") places.push_back(where);
  if (acting) *acting = where;
  return RefusesAndReports(in, places, FindChar(path, "*") != std::string::npos,
                           [&] { return path == "*" ? prompt : PromptWithLanding(prompt, path, where); });
}

bool SecurityForbidsInPlace(Interp& in, int fd, const std::string& prompt) {
  struct stat target;
  if (::fstat(fd, &target) != 0) return true;
  auto same = [&](const struct stat& st) { return st.st_dev == target.st_dev && st.st_ino == target.st_ino; };
  struct stat st;
  // A file with one name is security.ini only under that name, which the
  // check refused already: only a file with more names is compared.
  for (const std::string& ini : target.st_nlink > 1 ? SecurityIniPaths(in) : std::vector<std::string>()) {
    if (::stat(ini.c_str(), &st) == 0 && same(st)) {
      HostOf(in).ShowWarning("このプログラムは、\"security.ini\"を、操作出来ません！"_sj, "セキュリティの警告"_sj);
      ReportRefusal(in, prompt);
      return true;
    }
  }
  // The runtime's own standard input: a script never writes its own answers.
  static struct stat input;
  static const bool inputIsFile = ::fstat(0, &input) == 0 && S_ISREG(input.st_mode);
  if (inputIsFile && same(input)) {
    ReportRefusal(in, prompt);
    return true;
  }
  return false;
}

}  // namespace moruka
