// soffice, headless, with a private profile in the run folder. Its output
// goes to a log there, which becomes the message when it fails.
#include "office/libreoffice.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include "base/sjis.h"
#include "base/sjis_literal.h"
#include "packaging/bundle.h"
#include "platform/encoding.h"
#include "platform/launcher.h"
#include "platform/paths.h"

// The process environment, passed unchanged to posix_spawn so that soffice, lpstat and python3 see
// the same variables as this program.
extern char** environ;

namespace moruka {

// Besides a missing soffice, this is also the message when a program cannot be started at all,
// when the run has no folder, or when the helper script or python3 is missing.
const char* const kNoSoffice = "LibreOffice (soffice) が見つかりません。"_sj;

namespace {

// The run folder's LibreOffice place: the profile, the log, the outputs.
std::string Place(Interp& in, const char* name) {
  // An empty path means the run has no folder. Every caller treats the empty result as "cannot
  // run".
  const std::string& run = BundleOf(in).Temp.Path();
  if (run.empty()) return std::string();
  std::string path = run + "/libreoffice";
  ::mkdir(path.c_str(), 0700);
  // For example, with the run folder "/tmp/r", the name "soffice.log" gives
  // "/tmp/r/libreoffice/soffice.log".
  return path + "/" + name;
}

// soffice's log (its own words), as a message.
std::string LogText(const std::string& log) {
  std::string text;
  // If the log cannot be read, or holds only whitespace, text ends up empty and the generic
  // failure message below is returned.
  ReadWholeFile(log, text);
  // The log is converted to CP932 because messages go to the script in that encoding.
  text = SjisFromUtf8(text);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  std::size_t line = text.find_last_of('\n');
  // For example, "Traceback...\nRuntimeError: macro not found: X\n" is first trimmed of its final
  // newline and then becomes "RuntimeError: macro not found: X".
  if (line != std::string::npos) text = text.substr(line + 1);  // a traceback's last line says what failed
  return text.empty() ? "LibreOffice (soffice) が失敗しました。"_sj : text;
}

// Runs a program (argv[0] a path) with its output in the log, and waits;
// the run's stop ends it and what it started. False with `why` when it
// cannot start, fails, or is stopped.
bool RunLogged(Interp& in, std::vector<std::string> argv, std::string& why) {
  // Every program run here writes to this one log, and it is truncated on each start, so it holds
  // only the latest program's output.
  std::string log = Place(in, "soffice.log");
  if (log.empty()) {
    why = kNoSoffice;
    return false;
  }
  // argv is taken by value so its strings are non-const and data() yields the char* that
  // posix_spawn's argument list needs. The vector stays alive until the spawn.
  std::vector<char*> raw;
  for (std::string& s : argv) raw.push_back(s.data());
  raw.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // stdin comes from /dev/null, so a program that reads input gets end-of-file instead of waiting.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // File actions run in order, so fd 1 already points at the log when it is duplicated onto fd 2.
  // stderr and stdout then share the log.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // A process group of 0 makes the child's group id equal to its pid, so kill(-pid) below reaches
  // every process it started. The SETPGROUP flag is what makes this setting take effect.
  posix_spawnattr_setpgroup(&attr, 0);  // its own group: a stop ends its helpers too
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
  pid_t pid = -1;
  // posix_spawn does not search PATH, so argv[0] must already be a full path, as FindOnPath gives.
  int rc = posix_spawn(&pid, argv[0].c_str(), &actions, &attr, raw.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  // rc is an errno value. Any start failure is reported with the not-found message, whichever
  // program it was.
  if (rc != 0) {
    why = kNoSoffice;
    return false;
  }
  int status = 0;
  // This polls with WNOHANG every 20 ms instead of blocking in waitpid, so a stop request is
  // noticed while the program runs. After a stop, the killed child is reaped before returning.
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (StopRequested(in)) {
      ::kill(-pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      why = "中止しました"_sj;
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // A death by signal counts as failure, just as a non-zero exit does. The message then comes from
  // the log's last line.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    why = LogText(log);
    return false;
  }
  return true;
}

// The run's private profile, made at its first use with a copy of the
// Basic libraries of the user's own profile (My Macros), which stays as it is.
std::string Profile(Interp& in) {
  // Once the profile folder exists it is returned at once, so the copy below happens at most once
  // per run folder, even if that first attempt copied nothing. An empty path is returned as is,
  // and RunSoffice rejects it.
  std::string profile = Place(in, "profile");
  if (profile.empty() || ::access(profile.c_str(), F_OK) == 0) return profile;
  ::mkdir(profile.c_str(), 0700);
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  // XDG_CONFIG_HOME is used when set and non-empty, otherwise HOME plus "/.config". For example,
  // HOME=/home/u without XDG gives "/home/u/.config". With neither set, the result is empty and no
  // copy is made.
  std::string own = config && *config ? std::string(config) : home && *home ? std::string(home) + "/.config" : "";
  std::error_code ec;
  std::filesystem::path basic = own + "/libreoffice/4/user/basic";
  std::string soffice = FindOnPath("soffice"), why;
  // With nothing to copy, the profile stays an empty folder, and soffice fills it on its first
  // real run.
  if (own.empty() || soffice.empty() || !std::filesystem::is_directory(basic, ec)) return profile;
  // soffice fills a new profile at its first start (its own Standard
  // library included): the user's libraries are copied over after that.
  RunLogged(in, {soffice, "-env:UserInstallation=file://" + profile, "--headless", "--terminate_after_init"}, why);
  // overwrite_existing lets the user's libraries, Standard included, replace the freshly made
  // ones. Copy errors go into ec and are not reported.
  std::filesystem::copy(basic, profile + "/user/basic",
                        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing,
                        ec);
  return profile;
}

// soffice headless with the run's private profile and `args`.
bool RunSoffice(Interp& in, const std::vector<std::string>& args, std::string& why) {
  std::string soffice = FindOnPath("soffice"), profile = Profile(in);
  if (soffice.empty() || profile.empty()) {
    why = kNoSoffice;
    return false;
  }
  // These options ask for no splash screen, no document recovery, no lock-file check and no start
  // window, so soffice only does what the appended arguments ask.
  std::vector<std::string> argv{soffice,         "-env:UserInstallation=file://" + profile,
                                "--headless",    "--invisible",
                                "--nologo",      "--norestore",
                                "--nolockcheck", "--nodefault"};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunLogged(in, argv, why);
}

// The file name without its folder and last extension. For example, "/tmp/r/office1.xlsx" gives
// "office1" and "a.tar.gz" gives "a.tar". A path without a slash is taken whole, since npos + 1 is
// 0.
std::string Stem(const std::string& path) {
  std::string file = path.substr(path.rfind('/') + 1);
  std::size_t dot = file.rfind('.');
  return dot == std::string::npos ? file : file.substr(0, dot);
}

}  // namespace

// Only checks PATH. Whether soffice actually starts is known only when a run is attempted.
bool HasSoffice() { return !FindOnPath("soffice").empty(); }

bool SofficeConvert(Interp& in, const std::string& native, const std::string& extension, std::string& out,
                    std::string& why) {
  std::string folder = Place(in, "converted");
  ::mkdir(folder.c_str(), 0700);
  // soffice names its output after the input's stem: "/x/office1.xlsx" with ".pdf" becomes
  // ".../converted/office1.pdf". An older file of that name is removed first, so it cannot pass
  // the check below.
  out = folder + "/" + Stem(native) + extension;
  ::unlink(out.c_str());
  // substr(1) drops the dot, so ".pdf" becomes "pdf", the form that --convert-to takes.
  if (!RunSoffice(in, {"--convert-to", extension.substr(1), "--outdir", folder, native}, why)) return false;
  // A clean exit is not enough: only a readable output file counts as success. Otherwise soffice's
  // own log explains what went wrong.
  if (::access(out.c_str(), R_OK) == 0) return true;
  why = LogText(Place(in, "soffice.log"));
  return false;
}

namespace {

// True when CUPS names a default printer (lpstat -d).
bool HasDefaultPrinter(Interp& in) {
  std::string lpstat = FindOnPath("lpstat"), why, text;
  // lpstat runs through RunLogged, so its output lands in the shared soffice.log and is read back
  // from there.
  if (lpstat.empty() || !RunLogged(in, {lpstat, "-d"}, why)) return false;
  ReadWholeFile(Place(in, "soffice.log"), text);
  // "system default destination:" is the line lpstat -d prints when a default printer is set.
  return text.find("system default destination:") != std::string::npos;
}

}  // namespace

bool SofficePrint(Interp& in, const std::string& native, std::string& why) {
  // When MORUKA_PRINT_PDF is set and non-empty, no printer is looked for at all. The document is
  // printed to that PDF instead.
  const char* pdf = std::getenv("MORUKA_PRINT_PDF");
  if (!pdf || !*pdf) {
    if (HasDefaultPrinter(in)) return RunSoffice(in, {"-p", native}, why);
    why = "既定のプリンタがありません。"_sj;
    return false;
  }
  std::string made;
  if (!SofficeConvert(in, native, ".pdf", made, why)) return false;
  std::string bytes;
  // The PDF made in the run's converted folder is read whole and then written over the named file.
  if (!ReadWholeFile(made, bytes) || !ReplaceFile(RealTargetPath(pdf), bytes)) {
    why = "\""_sj + SjisFromUtf8(pdf) + "\"へ書けません。"_sj;
    return false;
  }
  return true;
}

bool SofficeRunMacro(Interp& in, const std::string& native, const std::string& macro, std::string& why) {
  // soffice's macro URLs act on no document: a Python-UNO helper starts
  // soffice, loads the document, runs the macro found in the document or
  // else in the profile's libraries, and stores the document.
  std::string helper = Place(in, "run_macro.py");
  // The helper starts its own soffice listening on a pipe named after the helper's pid. It retries
  // connecting for up to 600 × 0.1 s, or gives up as soon as soffice exits. The last dot-separated
  // part of the macro name is the Sub or Function. A three-part name fixes the library and the
  // module; a two-part name fixes only the module. A macro found only in the profile has its
  // module copied into the document's "MorukaMacros" library, so it runs as a document script. The
  // document is then stored in place, and soffice is told to terminate.
  static const char kScript[] =
      "import os, re, subprocess, sys, time\n"
      "import uno\n"
      "from com.sun.star.beans import PropertyValue\n"
      "soffice, profile, doc, macro = sys.argv[1:5]\n"
      "method = macro.split(\".\")[-1]\n"
      "pipe = \"moruka%d\" % os.getpid()\n"
      "p = subprocess.Popen([soffice, \"-env:UserInstallation=file://\" + profile, \"--headless\", \"--invisible\", "
      "\"--nologo\",\n"
      "                      \"--norestore\", \"--nolockcheck\", \"--nodefault\", \"--accept=pipe,name=%s;urp;\" % "
      "pipe],\n"
      "                     stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)\n"
      "def module_with(libraries):\n"
      "    # The source of the first module defining the macro (Library.Module.Macro narrows the search).\n"
      "    parts = macro.split(\".\")\n"
      "    for lname in libraries.getElementNames():\n"
      "        if len(parts) == 3 and lname != parts[0]: continue\n"
      "        libraries.loadLibrary(lname)\n"
      "        lib = libraries.getByName(lname)\n"
      "        for mname in lib.getElementNames():\n"
      "            if len(parts) >= 2 and mname != parts[-2]: continue\n"
      "            src = lib.getByName(mname)\n"
      "            if re.search(r\"^\\s*(sub|function)\\s+%s\\b\" % re.escape(method), src, re.I | re.M): return "
      "lname, mname, src\n"
      "    return None\n"
      "desktop = None\n"
      "try:\n"
      "    local = uno.getComponentContext()\n"
      "    resolver = local.ServiceManager.createInstanceWithContext(\"com.sun.star.bridge.UnoUrlResolver\", local)\n"
      "    for i in range(600):\n"
      "        try:\n"
      "            ctx = resolver.resolve(\"uno:pipe,name=%s;urp;StarOffice.ComponentContext\" % pipe)\n"
      "            break\n"
      "        except Exception:\n"
      "            if p.poll() is not None: raise RuntimeError(\"LibreOffice did not start\")\n"
      "            time.sleep(0.1)\n"
      "    else:\n"
      "        raise RuntimeError(\"LibreOffice did not start\")\n"
      "    smgr = ctx.ServiceManager\n"
      "    desktop = smgr.createInstanceWithContext(\"com.sun.star.frame.Desktop\", ctx)\n"
      "    hidden = PropertyValue(); hidden.Name = \"Hidden\"; hidden.Value = True\n"
      "    mode = PropertyValue(); mode.Name = \"MacroExecutionMode\"; mode.Value = 4\n"
      "    comp = desktop.loadComponentFromURL(uno.systemPathToFileUrl(os.path.abspath(doc)), \"_blank\", 0, (hidden, "
      "mode))\n"
      "    if comp is None: raise RuntimeError(\"cannot load the document\")\n"
      "    # The document's own macro, else one of the profile's libraries run as\n"
      "    # the document's (so that ThisComponent is the document).\n"
      "    found = module_with(comp.BasicLibraries)\n"
      "    if found is None:\n"
      "        app = smgr.createInstanceWithContext(\"com.sun.star.script.ApplicationScriptLibraryContainer\", ctx)\n"
      "        found = module_with(app)\n"
      "        if found is None: raise RuntimeError(\"macro not found: %s\" % macro)\n"
      "        if not comp.BasicLibraries.hasByName(\"MorukaMacros\"): "
      "comp.BasicLibraries.createLibrary(\"MorukaMacros\")\n"
      "        comp.BasicLibraries.getByName(\"MorukaMacros\").insertByName(found[1], found[2])\n"
      "        found = (\"MorukaMacros\",) + found[1:]\n"
      "    script = comp.getScriptProvider().getScript(\n"
      "        \"vnd.sun.star.script:%s.%s.%s?language=Basic&location=document\" % (found[0], found[1], method))\n"
      "    script.invoke((), (), ())\n"
      "    comp.store()\n"
      "    comp.close(True)\n"
      "finally:\n"
      "    try:\n"
      "        if desktop is not None: desktop.terminate()\n"
      "    except Exception:\n"
      "        pass\n"
      "    try:\n"
      "        p.wait(timeout=20)\n"
      "    except Exception:\n"
      "        p.kill()\n";
  // The script is rewritten on each call. If it cannot be written, the error is reported as the
  // not-found message.
  if (helper.empty() || !ReplaceFile(helper, kScript)) {
    why = kNoSoffice;
    return false;
  }
  // /usr/bin/python3 is preferred over the first python3 on PATH.
  std::string python = IsExecutableFile("/usr/bin/python3") ? "/usr/bin/python3" : FindOnPath("python3");
  std::string soffice = FindOnPath("soffice"), profile = Profile(in);
  if (python.empty() || soffice.empty()) {
    why = kNoSoffice;
    return false;
  }
  // The macro name goes to python in UTF-8. An exception in the helper ends as a traceback in the
  // log, and its last line becomes `why`.
  return RunLogged(in, {python, helper, soffice, profile, native, Utf8FromSjis(macro)}, why);
}

}  // namespace moruka
