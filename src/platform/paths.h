// Paths between scripts and the file system.
//
// Scripts name files in CP932 and may write "\" as the folder separator; on
// disk names are bytes (normally UTF-8) and the separator is "/". Conversion
// walks characters, so a second byte 0x5C of a double-byte character is never
// taken for "\". Bytes of a name that have no CP932 form get stand-in
// characters that convert back to the same bytes (platform/encoding.h), so a
// name the runtime shows always leads back to its file.
// The helpers below the conversion work on native paths and never throw:
// they report failure through their result.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/export.h"

namespace moruka {

// "\" -> "/" by characters; the text stays CP932.
MORUKA_API std::string SlashPath(std::string_view sjisPath);
// A script path made native: separators as SlashPath, then the name bytes
// (NativeNameFromSjis). Bytes that are not CP932 become U+FFFD.
MORUKA_API std::string NativePath(std::string_view sjisPath);
// As NativePath; false when the name holds bytes that are not CP932 (the
// file could not be the one the script meant) or a control character (CR,
// LF, tab, ...: a name that would break a listing into lines is never made;
// such names already on disk are shown, and reached, through the
// user-defined characters of SjisFromNativeName).
MORUKA_API bool NativePathChecked(std::string_view sjisPath, std::string& native);
// A native name or path back to CP932 (SjisFromNativeName: bytes without a
// CP932 form get their stand-in characters).
MORUKA_API std::string ScriptPath(std::string_view nativePath);

// The current working folder (native), without a final "/" except for the root.
MORUKA_API std::string CurrentFolder();
// Lexical normalisation of an absolute or relative path: "." and ".." parts
// and doubled "/" removed; a relative path is first put under the working folder.
MORUKA_API std::string AbsolutePath(std::string_view native);
// Where a path really leads: made absolute against the working folder, each
// existing part resolved with symbolic links followed (a ".." after a link
// leaves the link's target, as the kernel takes it), the missing rest
// normalised. With followLast false a link in the last part is kept (the
// word acts on the link itself); a final "/" always follows it. Empty when
// more than 40 links are met (a loop, or a chain longer than the kernel
// follows): such a path leads nowhere known.
MORUKA_API std::string RealTargetPath(std::string_view native, bool followLast = true);

// True when the absolute native `path` is `folder` or lies below it.
MORUKA_API bool PathInside(const std::string& path, const std::string& folder);

// The user's home and special folders (native, no final "/").
MORUKA_API std::string HomeFolder();
// An XDG user folder ("DESKTOP", "DOCUMENTS", ...) from user-dirs.dirs, or
// `fallback` under the home folder.
MORUKA_API std::string XdgUserFolder(const char* key, const char* fallback);
std::string XdgDataHome();
std::string XdgConfigHome();
// $TMPDIR or /tmp.
std::string SystemTempFolder();
// A per-user folder (mode 0700) under the system temporary folder, made on
// first use; empty when it cannot be made safely.
std::string UserTempFolder();

// ---- file system queries and changes on native paths ----
// A short stable stand-in for a name too long to use: the 16 hexadecimal
// digits of its 64-bit FNV-1a hash.
std::string HashedName(std::string_view name);

enum class EntryKind { None, File, Folder };
EntryKind KindOf(const std::string& native);  // follows symbolic links
bool IsFile(const std::string& native);
bool IsFolder(const std::string& native);

// The whole file; false when it cannot be read (missing, a folder, no
// permission). A regular file is read up to the size it had when opened, so a
// file another process keeps growing still ends.
MORUKA_API bool ReadWholeFile(const std::string& native, std::string& out);
// Replaces (or creates) the file with exactly these bytes: written to a
// temporary file in the same folder, then renamed over the target, so a failed
// write never harms the old file and leaves no temporary behind. The path is
// the one the security check judged (RealTargetPath); its folders are walked
// without following links (as OpenNoLinks) and a symbolic link at the end is
// replaced, never followed. An existing file keeps its permission bits.
MORUKA_API bool ReplaceFile(const std::string& native, std::string_view bytes);
// As ReplaceFile, with the bytes written by `fill` into the open temporary
// file (false from `fill` abandons it). `newMode` (before the umask) sets the
// permission bits, else a new file gets 0666 and an old one keeps its bits.
MORUKA_API bool ReplaceFileWith(const std::string& native, const std::function<bool(int fd)>& fill, int newMode = -1);
// As ReplaceFileWith, but a new file only: the whole file appears at once,
// and false (the temporary removed) when the target already exists.
MORUKA_API bool CreateFileWith(const std::string& native, const std::function<bool(int fd)>& fill);
// Writes every byte to fd; false on a write error.
MORUKA_API bool WriteAllTo(int fd, std::string_view bytes);
// Exactly n bytes at a file offset (pread/pwrite until done); false on an
// error or, for reading, the end of the file.
bool ReadAllAt(int fd, char* p, std::size_t n, std::uint64_t at);
bool WriteAllAt(int fd, const char* p, std::size_t n, std::uint64_t at);
// Copies everything from the current position of `from` to `to`.
bool CopyFdContents(int from, int to);
// Appends to a file (created first when `create`); false when it is missing
// or cannot be written. A failed write cuts the file back to its old size.
// A symbolic link anywhere in the path is refused (OpenNoLinks); `mayWrite`,
// when given, sees the open file first and may refuse it.
bool AppendToFile(const std::string& native, std::string_view bytes, bool create = false,
                  const std::function<bool(int fd)>& mayWrite = {});
// Opens a resolved path (RealTargetPath) walking every folder of it without
// following a link, the last part with O_NOFOLLOW: a path a security check
// judged leads to the same place, even when another process has since put a
// link in its way (the open then fails). -1 on failure, errno set.
int OpenNoLinks(const std::string& resolved, int flags, int mode = 0666);
// Deletes a file (or a link, never followed) at a resolved path, through
// its folder opened as OpenNoLinks does; a folder is not deleted.
bool RemoveFile(const std::string& resolved);
// Read, edit and replace a file under an exclusive lock (flock on its folder,
// which stays while the file is renamed over), so two processes editing one
// file never lose each other's changes. A missing file is created empty
// first. `edit` changes the text and returns false to give up.
MORUKA_API bool EditFileLocked(const std::string& native, const std::function<bool(std::string& text)>& edit);
// The temporaries of ReplaceFile are named ".moruka-tmp-PID-XXXXXX"; those of
// a process that no longer exists are removed from a folder the first time
// this process writes there. Only this user's regular files of that form.
void RemoveStaleTemporaries(const std::string& folderNative);
// Writes beyond the file-size limit fail with EFBIG instead of killing the
// process with SIGXFSZ (called once at start-up).
void IgnoreFileSizeSignal();
// Copies a file through a temporary file and rename (as ReplaceFile).
bool CopyFileSafely(const std::string& from, const std::string& to);
// Copies a file or a whole folder tree (symbolic links are copied as links).
bool CopyTree(const std::string& from, const std::string& to);
// Renames; never replaces an existing target. Both paths are resolved ones,
// their folders opened as OpenNoLinks does (so are MoveEntry's).
bool RenameNoReplace(const std::string& from, const std::string& to);
// Moves (rename, or copy and delete across file systems); replaces a file target.
bool MoveEntry(const std::string& from, const std::string& to);
// A symbolic link to `target` made at a resolved path (as OpenNoLinks).
bool MakeLink(const std::string& target, const std::string& resolvedLink);
// The permission bits of the file at a resolved path (as OpenNoLinks; a
// link at the end is refused, never followed).
bool ChangeMode(const std::string& resolved, unsigned mode);
// Deletes a file or a folder tree; symbolic links are removed, never followed.
bool RemoveTree(const std::string& native);
// The entry and, for a folder (not a link to one), every entry below it:
// what RemoveTree, a move or a rename of it touches.
void ListTreeEntries(const std::string& native, std::vector<std::string>& out);
// Creates the folder and every missing parent; the path is a resolved one
// (no link in it is followed).
MORUKA_API bool MakeFolders(const std::string& native);
// A new temporary file ".moruka-tmp-PID-XXXXXX" made exclusively in the open
// folder `dir` (so RemoveStaleTemporaries knows it); its name in `name`.
int CreateTempFileIn(int dir, std::string& name);
// The process's umask, read without changing it for good.
unsigned ProcessUmask();
// Moves a file or folder into the freedesktop.org trash of the user
// ($XDG_DATA_HOME/Trash) with its .trashinfo record.
bool MoveToTrash(const std::string& native);

// One entry of a folder listing.
struct DirEntry {
  std::string name;     // native name
  bool folder = false;  // a folder, or a link to one
  bool link = false;    // a symbolic link
};
// The entries of a folder (without "." and ".."), sorted by name; false when
// the folder cannot be read.
bool ListFolder(const std::string& native, std::vector<DirEntry>& out);

// Windows-style name mask: "*" and "?" only, ASCII letters without case;
// "*.*" matches every name. Works on CP932 names by characters.
bool MaskMatch(std::string_view name, std::string_view mask);
bool HasWildcard(std::string_view s);

}  // namespace moruka
