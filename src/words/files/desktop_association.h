// The desktop's side of a file association (freedesktop): the type of
// "*.ext" (shared-mime-info's, else one of ours in mime/packages), a hidden
// application entry (applications/moruka-ID.desktop) that opens the file,
// and that entry as the type's default in mimeapps.list. The texts are
// native (UTF-8); the caller checks the extension first.
#pragma once
#include <string>
#include <vector>

namespace moruka {

// False for an extension that cannot be part of file names and patterns:
// "/", "\", "*", "?", "[", a space or a control character, or empty.
bool IsPlainExtension(const std::string& extension);
// The type shared-mime-info of the system knows for "*.ext", or empty.
std::string KnownMimeType(const std::string& extension);

struct DesktopAssociation {
  std::string extension;             // without the leading "."
  std::string description;           // the entry's Name and our type's comment
  std::vector<std::string> command;  // the program and its leading arguments; the file follows
};
// Writes the type (when the system has none), the entry and the default,
// then lets the desktop's caches know. False when a file cannot be written.
bool InstallDesktopAssociation(const DesktopAssociation& a);
// Removes what InstallDesktopAssociation made for the extension (a default
// the user has changed since stays).
void RemoveDesktopAssociation(const std::string& extension);

// The texts as they are written, for tests: the Exec value of a command,
// and a string value (control characters dropped, "\" escaped).
std::string DesktopExecValue(const std::vector<std::string>& command);
std::string DesktopStringValue(const std::string& text);

}  // namespace moruka
