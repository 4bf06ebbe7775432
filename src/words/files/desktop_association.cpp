/*
 * Registers and removes a freedesktop file association for one extension under the user's XDG data
 * and config folders. InstallDesktopAssociation turns the extension into an id of lower-case
 * letters, digits and hex pairs. It takes the MIME type from the system's globs2 files, or else
 * writes a shared-mime-info package of its own. It then writes a hidden .desktop entry whose Exec
 * line is built by DesktopExecValue, and makes that entry the type's default in mimeapps.list,
 * edited under a lock. RemoveDesktopAssociation finds the same files through the same id and
 * reruns the cache tools only for files it actually removed.
 */
#include "words/files/desktop_association.h"

#include <cstdlib>
#include <fstream>

#include "base/sjis.h"
#include "packaging/ini_profile.h"
#include "platform/launcher.h"
#include "platform/paths.h"

namespace moruka {

namespace {

// The extension in names of ours: lower-case letters and digits as they
// are, every other byte as two hex digits.
std::string AssociationId(const std::string& extension) {
  // Hex pairs come from the original byte; letters are kept lower-cased, so "Tx_t" gives "tx5ft"
  // ('_' is 0x5F), and extensions differing only in case share one id.
  static const char digits[] = "0123456789abcdef";
  std::string id;
  for (unsigned char c : extension) {
    const unsigned char lower = static_cast<unsigned char>(AsciiLowerByte(static_cast<char>(c)));
    if ((lower >= 'a' && lower <= 'z') || (lower >= '0' && lower <= '9')) {
      id += static_cast<char>(lower);
    } else {
      id += digits[c >> 4];
      id += digits[c & 0xF];
    }
  }
  return id;
}

// Entry and type file names both derive from the id, which is how RemoveDesktopAssociation finds
// what InstallDesktopAssociation wrote.
std::string EntryName(const std::string& id) { return "moruka-" + id + ".desktop"; }
std::string EntryPath(const std::string& id) { return XdgDataHome() + "/applications/" + EntryName(id); }
std::string TypePath(const std::string& id) { return XdgDataHome() + "/mime/packages/moruka-" + id + ".xml"; }

std::string XmlEscaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    // Bytes below 0x20 are dropped, not escaped; bytes from 0x80 pass through, so UTF-8 stays
    // intact.
    if (static_cast<unsigned char>(c) < 0x20) continue;
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// DEL counts as a control character here as well as bytes below 0x20.
bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

// A desktop tool (update-mime-database, update-desktop-database) when it is
// installed; waited for.
void RunTool(const std::vector<std::string>& args) {
  // A tool that is not installed is skipped silently; the association still counts as installed.
  const std::string path = FindOnPath(args[0]);
  if (path.empty()) return;
  std::vector<std::string> argv = args;
  argv[0] = path;
  const pid_t pid = SpawnChild(argv, ChildPlacement::kWaitedFor);
  if (pid > 0) WaitForChild(pid, [] { return true; });
}

bool WriteFile(const std::string& path, const std::string& bytes) {
  // Paths reaching here are always built with a '/', so the folder part is everything before the
  // last one.
  const std::string folder = path.substr(0, path.rfind('/'));
  return MakeFolders(folder) && ReplaceFile(RealTargetPath(path), bytes);
}

// The mimeapps.list lines of [Default Applications] that name our entry, removed.
bool DropDefaults(std::string& text, const std::string& entry) {
  std::string out, section;
  std::size_t start = 0;
  bool changed = false;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    end = end == std::string::npos ? text.size() : end + 1;
    const std::string line = text.substr(start, end - start), trimmed = Trim(line);
    start = end;
    // The section is the last header line seen; lines before any header have an empty section and
    // are kept.
    if (!trimmed.empty() && trimmed[0] == '[') section = trimmed;
    const std::size_t eq = trimmed.find('=');
    // Only the value after the first '=' is compared, so every type whose default is our entry is
    // dropped, whatever its key; a default the user pointed elsewhere survives.
    if (section == "[Default Applications]" && eq != std::string::npos && Trim(trimmed.substr(eq + 1)) == entry) {
      changed = true;
      continue;
    }
    // Each kept line still carries its own line break, so untouched lines keep their endings.
    out += line;
  }
  text = out;
  return changed;
}

}  // namespace

bool IsPlainExtension(const std::string& extension) {
  if (extension.empty() || FindChar(extension, "\\") != std::string::npos) return false;
  for (unsigned char c : extension)
    if (IsControl(c) || c == ' ' || c == '/' || c == '*' || c == '?' || c == '[') return false;
  return true;
}

std::string KnownMimeType(const std::string& extension) {
  const char* env = std::getenv("XDG_DATA_DIRS");
  // With XDG_DATA_DIRS unset or empty, the XDG base directory default list is searched.
  const std::string dirs = (env && *env) ? env : "/usr/local/share:/usr/share";
  const std::string glob = "*." + extension;
  std::string best;
  int bestWeight = -1;
  std::size_t start = 0;
  // The "<=" also handles the last entry after the final ':'; a folder without mime/globs2 reads
  // as no lines.
  while (start <= dirs.size()) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::ifstream globs(dirs.substr(start, end - start) + "/mime/globs2");
    std::string line;
    // Lines of weight:type:glob[:flags]; globs compare without case unless "cs".
    while (std::getline(globs, line)) {
      if (line.empty() || line[0] == '#') continue;
      // For "50:text/plain:*.txt", a is 2 and b is 13, so the weight is 50, the type "text/plain"
      // and the pattern "*.txt".
      const std::size_t a = line.find(':'), b = a == std::string::npos ? a : line.find(':', a + 1);
      if (b == std::string::npos) continue;
      const std::size_t c = line.find(':', b + 1);
      const std::string pattern = line.substr(b + 1, c == std::string::npos ? std::string::npos : c - b - 1);
      // "cs" is looked for anywhere in the flags part after the third ':'.
      const bool caseSensitive = c != std::string::npos && line.find("cs", c) != std::string::npos;
      if (caseSensitive ? pattern != glob : !SameAsciiNoCase(pattern, glob)) continue;
      const int weight = std::atoi(line.substr(0, a).c_str());
      // Strictly greater, so on equal weights the first match found (earlier folder, earlier line)
      // wins.
      if (weight > bestWeight) {
        bestWeight = weight;
        best = line.substr(a + 1, b - a - 1);
      }
    }
    start = end + 1;
  }
  return best;
}

std::string DesktopStringValue(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (IsControl(static_cast<unsigned char>(c))) continue;
    // Desktop entry strings escape a backslash by doubling it.
    if (c == '\\') out += '\\';
    out += c;
  }
  return out;
}

std::string DesktopExecValue(const std::vector<std::string>& command) {
  std::string exec;
  for (const std::string& arg : command) {
    std::string quoted = "\"";
    for (char c : arg) {
      if (IsControl(static_cast<unsigned char>(c))) continue;
      // Inside Exec's double quotes these four characters take a backslash, and '%' is doubled so
      // it is not read as a field code: a"b% becomes "a\"b%%", and DesktopStringValue then doubles
      // the backslash.
      if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
      quoted += c;
      if (c == '%') quoted += '%';
    }
    exec += (exec.empty() ? "" : " ") + quoted + "\"";
  }
  // The string rule comes on top of the quoting rule: each "\" doubled.
  return DesktopStringValue(exec);
}

bool InstallDesktopAssociation(const DesktopAssociation& a) {
  const std::string id = AssociationId(a.extension);
  std::string type = KnownMimeType(a.extension);
  // ownType also decides later whether update-mime-database runs.
  const bool ownType = type.empty();
  if (ownType) {
    // The id contains only letters, digits and hex pairs, so it is always usable inside a type
    // name.
    type = "application/x-moruka-" + id;
    const std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
        "  <mime-type type=\"" +
        type +
        "\">\n"
        "    <comment>" +
        XmlEscaped(a.description.empty() ? a.extension : a.description) +
        "</comment>\n"
        "    <glob pattern=\"*." +
        XmlEscaped(a.extension) +
        "\"/>\n"
        "  </mime-type>\n"
        "</mime-info>\n";
    if (!WriteFile(TypePath(id), xml)) return false;
  }
  // GIO looks for the program of Exec before it reads "%%" as "%": a
  // program path with "%" is started through env, which GIO finds.
  std::vector<std::string> command = a.command;
  if (!command.empty() && command[0].find('%') != std::string::npos && !FindOnPath("env").empty())
    command.insert(command.begin(), FindOnPath("env"));
  const std::string name = DesktopStringValue(a.description);
  // Name falls back to the extension; " %f" passes the opened file as the last argument, and
  // NoDisplay keeps the entry out of menus.
  const std::string entry = "[Desktop Entry]\nType=Application\nName=" + (name.empty() ? a.extension : name) +
                            "\nExec=" + DesktopExecValue(command) + " %f\nMimeType=" + type + ";\nNoDisplay=true\n";
  if (!WriteFile(EntryPath(id), entry)) return false;
  const std::string list = XdgConfigHome() + "/mimeapps.list";
  const bool listed = MakeFolders(XdgConfigHome()) && EditFileLocked(list, [&](std::string& text) {
                        // A '\r' that IniWrite adds is removed again unless the file already
                        // contained one.
                        const bool crlf = text.find('\r') != std::string::npos;
                        if (!IniWrite(text, "Default Applications", type, EntryName(id))) return false;
                        // A key file of the desktop has LF line breaks.
                        if (!crlf) std::erase(text, '\r');
                        return true;
                      });
  // A failure here leaves the type and entry files that were already written in place.
  if (!listed) return false;
  // The MIME database is rebuilt only when we wrote a package of our own.
  if (ownType) RunTool({"update-mime-database", XdgDataHome() + "/mime"});
  RunTool({"update-desktop-database", XdgDataHome() + "/applications"});
  return true;
}

void RemoveDesktopAssociation(const std::string& extension) {
  const std::string id = AssociationId(extension);
  const std::string list = XdgConfigHome() + "/mimeapps.list";
  // Defaults are dropped first, and only those still naming our entry.
  if (IsFile(list)) EditFileLocked(list, [&](std::string& text) { return DropDefaults(text, EntryName(id)); });
  // Each cache tool runs only when its file actually existed and was removed.
  if (IsFile(EntryPath(id)) && RemoveFile(RealTargetPath(EntryPath(id))))
    RunTool({"update-desktop-database", XdgDataHome() + "/applications"});
  if (IsFile(TypePath(id)) && RemoveFile(RealTargetPath(TypePath(id))))
    RunTool({"update-mime-database", XdgDataHome() + "/mime"});
}

}  // namespace moruka
