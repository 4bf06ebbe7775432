// Other programs and shared memory: 起動 starts a program, document or
// address without waiting, 起動して終了まで待機 does the same and waits for
// it to end, エクスプローラーで開く opens an address or folder; 共有保存 and
// 共有読込 move a text of at most 256 bytes between processes through a
// named block.
//
// Both starting words read a command the same way (platform/launcher.h): a
// .mrk program runs in a child runtime, an executable program runs with its
// parameters, anything else that exists and every address opens with
// xdg-open; nothing found starts nothing. Failures of the started program
// are not reported, as the words define.
#include <cctype>
#include <string>
#include <vector>

#include "base/sjis.h"
#include "core/word_api.h"
#include "packaging/bundle.h"
#include "packaging/security.h"
#include "platform/children.h"
#include "platform/encoding.h"
#include "platform/launcher.h"
#include "platform/paths.h"
#include "platform/shared_blocks.h"
#include "words/files/file_paths.h"
#include "words/word_families.h"

namespace moruka {

namespace {

// The program of a command: up to the first space or tab outside double
// quotes (a closing quote ends it and stays part of it; double-byte
// characters are taken whole); the parameters are the rest, trimmed.
void SplitProgram(const std::string& command, std::string& program, std::string& params) {
  std::size_t i = 0;
  bool quoted = false;
  while (i < command.size()) {
    const unsigned char c = static_cast<unsigned char>(command[i]);
    if (IsLeadByte(c)) {
      i += CharLen(command, i);
    } else if (c == '"') {
      ++i;
      if (quoted) break;
      quoted = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      break;
    } else {
      ++i;
    }
  }
  program = command.substr(0, i);
  params = Trim(std::string_view(command).substr(i));
}

// A target made native: an address keeps its "\", a path gets "/".
std::string NativeTarget(const std::string& sjis) {
  const std::string name = NativeNameFromSjis(sjis);
  return IsAddressText(name) ? name : NativePath(sjis);
}

// Where the file search finds a bare program name (the working folder
// first); empty for a path or a name found nowhere.
std::string FoundBareName(Interp& in, const std::string& program) {
  if (program.find('/') != std::string::npos || FindChar(program, "\\") != std::string::npos) return std::string();
  const std::string found = NativePath(ResolveFilePath(in, program));
  return IsFile(found) ? found : std::string();
}

bool IsScript(const std::string& program) { return AsciiLower(CutExtension(program)) == ".mrk"; }

// Leaves a started child to the collector, or waits for it while events
// run; a run that stops ends the wait at once and leaves the child running.
// Handlers of events that arrive meanwhile run after the word.
void Follow(Interp& in, pid_t pid, ChildPlacement how) {
  if (pid <= 0) return;
  if (how == ChildPlacement::kOnItsOwn) {
    CollectWhenEnded(pid);
    return;
  }
  WaitForChild(pid, [&in] {
    if (StopRequested(in)) return false;
    HostOf(in).PumpEvents();
    return !StopRequested(in);
  });
}

// Starts a command (CP932) as both starting words do.
void Launch(Interp& in, std::string command, ChildPlacement how) {
  // A child nobody waits for needs a slot of the collector.
  if (how == ChildPlacement::kOnItsOwn && !CanCollectAnotherChild()) return;
  bool packed = false;
  if (std::string p = PackedFilePath(in, command); !p.empty()) {
    command = p;
    packed = true;
  }
  std::string program, params;
  SplitProgram(command, program, params);
  program = Unquote(program, true);
  if (IsScript(program)) {
    Follow(in, StartChildRuntime(in, ResolveFilePath(in, program), params, packed, how), how);
    return;
  }
  const LaunchCommand c{NativePath(program), NativeNameFromSjis(params), NativeTarget(Trim(command)),
                        FoundBareName(in, program)};
  const std::vector<std::string> argv = PlanLaunch(c);
  if (!argv.empty()) Follow(in, SpawnChild(argv, how), how);
}

// Starting another program is refused outright at level high: whatever it
// does lies beyond the check.
bool ProgramRefused(Interp& in, const std::string& command, const char* action) {
  return SecurityRefusesAtHigh(in, "\"" + command + "\"" + action);
}

void Start(Interp& in, THashNode& word) {
  const std::string command = Args(in, word).Text(0);
  if (command.empty() || ProgramRefused(in, command, "を起動します。"_sj)) return;
  Launch(in, Trim(command), ChildPlacement::kOnItsOwn);
}

void StartAndWait(Interp& in, THashNode& word) {
  const std::string command = Trim(Args(in, word).Text(0));
  if (command.empty() || ProgramRefused(in, command, "を起動して終了まで待ちます。"_sj)) return;
  Launch(in, command, ChildPlacement::kWaitedFor);
}

// An address (also one that only contains "mailto:") or an existing folder
// or file opens in the desktop's application; anything else does nothing.
void OpenInFileManager(Interp& in, THashNode& word) {
  const std::string target = Args(in, word).Text(0);
  if (target.empty() || ProgramRefused(in, target, "を開きます。"_sj)) return;
  const bool address = IsAddressText(target) || target.find("mailto:") != std::string::npos;
  const std::string native = address ? NativeNameFromSjis(target) : NativePath(target);
  if (address || KindOf(native) != EntryKind::None) StartOnItsOwn(DesktopOpen(native));
}

// The blocks this run wrote, held until the run ends.
struct SharedBlocks : FamilyState {
  SharedBlockWriter writer;
};

void SharedSave(Interp& in, THashNode& word) {
  const std::string name = Args(in, word).Text(0);
  if (!State<SharedBlocks>(in).writer.Write(name, Sore(in).Value)) RaisePlain(name + "を開けません。"_sj);
}

void SharedLoad(Interp& in, THashNode& word) {
  const std::string text = ReadSharedBlock(Args(in, word).Text(0));
  const bool number = !text.empty() && (std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '$');
  // The text as it was written, of kind number when it reads as one.
  SetResult(in, text, number ? kTagNumber : kTagText);
  Sore(in).Tag = LastKind(in);
}

const WordDef kWords[] = {
    {"起動"_sj, Start},
    {"起動して終了まで待機"_sj, StartAndWait},
    {"エクスプローラーで開く"_sj, OpenInFileManager},
    {"共有保存"_sj, SharedSave},
    {"共有読込"_sj, SharedLoad},
};

}  // namespace

const WordFamily kProcessFamily{"processes", kWords, NewState<SharedBlocks>, kActsOutside};

}  // namespace moruka
