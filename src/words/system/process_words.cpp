// Other programs and shared memory: 起動 starts a program, document or
// address without waiting, 起動して終了まで待機 waits for a program to end,
// エクスプローラーで開く opens an address or folder; 共有保存 and 共有読込
// move a text of at most 256 bytes between processes through a named block.
//
// Programs start with posix_spawn; documents, addresses and folders open
// with xdg-open. The shell's failures are not reported, as the words define.
// Shared blocks are POSIX shared memory, one per user and name, kept until
// the run that wrote them ends.
#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>  // shm_open
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/sjis.h"
#include "core/word_api.h"
#include "packaging/bundle.h"
#include "packaging/security.h"
#include "platform/children.h"
#include "platform/command_line.h"
#include "platform/encoding.h"
#include "platform/paths.h"
#include "words/files/file_paths.h"
#include "words/word_families.h"

extern char** environ;

namespace moruka {

namespace {

// The program of a command: up to the first space outside double quotes (a
// closing quote ends it and stays part of it; double-byte characters are
// taken whole); the parameters are the rest, trimmed.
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
    } else if (c == ' ' && !quoted) {
      break;
    } else {
      ++i;
    }
  }
  program = command.substr(0, i);
  params = Trim(std::string_view(command).substr(i));
}

bool StartsWithNoCase(const std::string& text, const char* prefix) {
  const std::size_t n = std::strlen(prefix);
  return text.size() >= n && SameAsciiNoCase(std::string_view(text).substr(0, n), prefix);
}

bool IsAddress(const std::string& text) {
  return StartsWithNoCase(text, "http://") || StartsWithNoCase(text, "https://") || StartsWithNoCase(text, "mailto:");
}

pid_t Spawn(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  return pid;
}

// Starts `args` without waiting for it: a shell starts it in the background
// and ends at once, so no child is left for this process to collect. A
// program that cannot be found starts nothing, silently.
void StartDetached(const std::vector<std::string>& args) {
  std::vector<std::string> shell{"/bin/sh", "-c", "command -v \"$0\" >/dev/null 2>&1 && \"$0\" \"$@\" &"};
  shell.insert(shell.end(), args.begin(), args.end());
  const pid_t pid = Spawn(shell);
  if (pid > 0) waitpid(pid, nullptr, 0);
}

// The shell's verb "open" on a target (CP932): a program (a bare name, or
// an executable file) runs with the parameters; a document, folder or
// address opens in its application.
void OpenWithShell(const std::string& target, const std::string& params) {
  const std::string native = NativePath(Unquote(target, true));
  if (native.empty()) return;
  const bool program = native.find('/') == std::string::npos ? !IsFile(native) && !IsAddress(target)
                                                             : IsFile(native) && access(native.c_str(), X_OK) == 0;
  if (!program) {
    StartDetached({"xdg-open", IsAddress(target) ? NativeNameFromSjis(target) : native});
    return;
  }
  std::vector<std::string> args{native};
  for (std::string& p : SplitCommandParameters(NativeNameFromSjis(params))) args.push_back(std::move(p));
  StartDetached(args);
}

// The bundle's extracted copy of a packed file, or the command as it stands.
std::string Unpacked(Interp& in, const std::string& command) {
  const std::string packed = PackedFilePath(in, command);
  return packed.empty() ? command : packed;
}

bool IsScript(const std::string& program) { return AsciiLower(CutExtension(Unquote(program, true))) == ".mrk"; }

// Starting another program is refused outright at level high: whatever it
// does lies beyond the check.
bool ProgramRefused(Interp& in, const std::string& command, const char* action) {
  return SecurityRefusesAtHigh(in, "\"" + command + "\"" + action);
}

void Start(Interp& in, THashNode& word) {
  std::string command = Args(in, word).Text(0);
  if (command.empty() || ProgramRefused(in, command, "を起動します。"_sj)) return;
  bool packed = false;
  if (std::string p = PackedFilePath(in, command); !p.empty()) {
    command = p;
    packed = true;
  }
  std::string program, params;
  SplitProgram(command, program, params);
  if (IsScript(program)) {
    // Nobody waits for it: it is collected when it ends, so it never lingers
    // as a zombie. With no room to record it, it is not started.
    if (!CanCollectAnotherChild()) return;
    const int pid = StartChildRuntime(in, ResolveFilePath(in, Unquote(program, true)), params, packed);
    if (pid > 0) CollectWhenEnded(pid);
    return;
  }
  const std::string whole = params.empty() ? program : program + " " + params;
  if (!IsFile(NativePath(whole)) && !IsAddress(whole))
    OpenWithShell(program, params);
  else
    OpenWithShell(Trim(whole), std::string());
}

// Waits for a child to end, letting events run every 100 ms; a run that is
// ending stops waiting.
void WaitFor(Interp& in, pid_t pid) {
  for (;;) {
    int status = 0;
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid || (done < 0 && errno != EINTR)) return;
    if (StopRequested(in)) return;
    HostOf(in).PumpEvents();
    usleep(100 * 1000);
  }
}

void StartAndWait(Interp& in, THashNode& word) {
  const std::string command = Unpacked(in, Trim(Args(in, word).Text(0)));
  if (command.empty() || ProgramRefused(in, command, "を起動して終了まで待ちます。"_sj)) return;
  if (AsciiLower(CutExtension(command)) == ".mrk") {
    const int pid = StartChildRuntime(in, ResolveFilePath(in, command), "", false);
    if (pid > 0) WaitFor(in, pid);
    return;
  }
  std::string program, params;
  SplitProgram(command, program, params);
  program = Unquote(program, true);
  // A bare name is looked for where files are found, then on the PATH.
  if (program.find('/') == std::string::npos && program.find('\\') == std::string::npos) {
    const std::string found = ResolveFilePath(in, program);
    if (IsFile(NativePath(found))) program = found;
  }
  std::vector<std::string> args{NativePath(program)};
  for (std::string& p : SplitCommandParameters(NativeNameFromSjis(params))) args.push_back(std::move(p));
  const pid_t pid = Spawn(args);
  if (pid > 0) WaitFor(in, pid);
}

void OpenInFileManager(Interp& in, THashNode& word) {
  const std::string target = Args(in, word).Text(0);
  if (target.empty() || ProgramRefused(in, target, "を開きます。"_sj)) return;
  const bool address = IsAddress(target) || target.find("mailto:") != std::string::npos;
  StartDetached({"xdg-open", address ? NativeNameFromSjis(target) : NativePath(target)});
}

constexpr std::size_t kBlockBytes = 256;

// The POSIX name of a shared block: per user, the script's name in hex (a
// hash of it when that would be too long for a name).
std::string BlockName(const std::string& name) {
  std::string hex;
  for (unsigned char c : name) {
    char two[3];
    std::snprintf(two, sizeof two, "%02x", c);
    hex += two;
  }
  if (hex.size() > 200) hex = "h" + HashedName(name);
  return "/moruka-" + std::to_string(getuid()) + "-" + hex;
}

// The blocks this run wrote: there until the run ends, then gone. They are
// written and read with pwrite and pread, never mapped: another process may
// shrink a block at any time, and a mapping past its end would fault.
struct SharedBlocks : FamilyState {
  std::vector<std::string> names;
  ~SharedBlocks() override {
    for (const std::string& name : names) shm_unlink(name.c_str());
  }
  // Writes the whole block (the text, then zeros); false when it cannot.
  bool Write(const std::string& scriptName, const std::string& value) {
    const std::string name = BlockName(scriptName);
    const int fd = shm_open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    char bytes[kBlockBytes] = {};
    std::memcpy(bytes, value.data(), std::min(value.size(), kBlockBytes));
    const bool ok = pwrite(fd, bytes, kBlockBytes, 0) == static_cast<ssize_t>(kBlockBytes);
    close(fd);
    return ok;
  }
};

void SharedSave(Interp& in, THashNode& word) {
  const std::string name = Args(in, word).Text(0);
  if (!State<SharedBlocks>(in).Write(name, Sore(in).Value)) RaisePlain(name + "を開けません。"_sj);
}

void SharedLoad(Interp& in, THashNode& word) {
  const std::string name = Args(in, word).Text(0);
  std::string text;
  const int fd = shm_open(BlockName(name).c_str(), O_RDONLY | O_CLOEXEC, 0);
  if (fd >= 0) {
    char bytes[kBlockBytes];
    const ssize_t got = pread(fd, bytes, kBlockBytes, 0);
    close(fd);
    if (got > 0) text.assign(bytes, strnlen(bytes, static_cast<std::size_t>(got)));
  }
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
