// Paths and file operations of the file words: separators by characters,
// name masks, cutting, the safe replacement of files, renames that never
// replace, the trash, and trees that never follow links.
#include "words/files/file_paths.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>

#include "base/sjis.h"
#include "base/sjis_literal.h"
#include "platform/paths.h"
#include "test_files.h"

namespace moruka {
namespace {

TEST(FilePaths, SlashPathKeepsSecondBytes) {
  // 表 is 0x95 0x5C: its second byte is not a separator.
  EXPECT_EQ(SlashPath("表\\a\\表"_sj), "表/a/表"_sj);
  EXPECT_EQ(SlashPath("\\x"), "/x");
  EXPECT_EQ(NativePath("表\\a"_sj), "\xE8\xA1\xA8/a");
  std::string native;
  EXPECT_FALSE(NativePathChecked("a\x85\x20", native));  // 0x85 0x20: not CP932
  EXPECT_TRUE(NativePathChecked("ソ/b"_sj, native));
  // A name is never made with a control character in it; the stand-in of
  // one found on disk (F04D for CR) still names that file.
  for (const char* bad : {"keep.doc\r\nx.tmp", "a\tb", "a\x7F", "a\x01"})
    EXPECT_FALSE(NativePathChecked(bad, native)) << bad;
  EXPECT_TRUE(NativePathChecked("keep.doc\xF0\x4D", native));
  EXPECT_EQ(native, "keep.doc\r");
}

TEST(FilePaths, MaskMatch) {
  struct Case {
    const char* name;
    const char* mask;
    bool match;
  } cases[] = {
      {"a.txt", "*.txt", true}, {"A.TXT", "*.txt", true},  {"a.txtx", "*.txt", false},   {"abc", "*.*", true},
      {"abc", "a?c", true},     {"ac", "a?c", false},      {"表.txt"_sj, "?.txt", true}, {"表.TXT"_sj, "表*"_sj, true},
      {"ソ"_sj, "?", true},     {"xay", "*a*a*", false},   {"aaab", "*a*b", true},       {"", "*", true},
      {"abc", "ABC", true},     {"表"_sj, "俵"_sj, false},
  };
  for (const Case& c : cases) EXPECT_EQ(MaskMatch(c.name, c.mask), c.match) << c.name << " " << c.mask;
}

TEST(FilePaths, Cutting) {
  // The path words end a folder part at ":" too; the runtime's own paths do not.
  struct PartCase {
    const char* path;
    std::string_view separators;
    const char* folder;
    const char* file;
  };
  const PartCase parts_cases[] = {
      {"a\\b\\c.txt", kScriptPathSeparators, "a\\b\\", "c.txt"},
      {"表.txt"_sj, kScriptPathSeparators, "", "表.txt"_sj},
      {"x/表.txt"_sj, kScriptPathSeparators, "x/", "表.txt"_sj},
      {"C:x.txt", kScriptPathSeparators, "C:", "x.txt"},
      {"C:x.txt", kPathSeparators, "", "C:x.txt"},
      {"a/b\\c", kPathSeparators, "a/b\\", "c"},
  };
  for (const PartCase& c : parts_cases) {
    EXPECT_EQ(FolderPart(c.path, c.separators), c.folder) << c.path;
    EXPECT_EQ(FileNamePart(c.path, c.separators), c.file) << c.path;
  }
  EXPECT_EQ(CutExtension("a.b\\c"), "");
  EXPECT_EQ(CutExtension("a.tar.gz"), ".gz");
  EXPECT_EQ(ChangeExtension("a/b", ".c"), "a/b.c");
  EXPECT_EQ(ChangeExtension("a/b.txt", ".c"), "a/b.c");
  std::vector<std::string> parts = SplitPatternList("a;b;;c");
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[1], "b");
  EXPECT_TRUE(SplitPatternList("").empty());
}

TEST(FilePaths, ReplaceFileKeepsModeAndNeverHarmsOnFailure) {
  TempDir t;
  std::string f = t.path + "/a.txt";
  Put(f, "old");
  chmod(f.c_str(), 0640);
  ASSERT_TRUE(ReplaceFile(f, std::string("n\0w", 3)));
  EXPECT_EQ(Slurp(f), std::string("n\0w", 3));
  struct stat st;
  ASSERT_EQ(stat(f.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  // A folder is never replaced, and no temporary file stays behind.
  mkdir((t.path + "/d").c_str(), 0755);
  EXPECT_FALSE(ReplaceFile(t.path + "/d", "x"));
  EXPECT_TRUE(IsFolder(t.path + "/d"));
  std::vector<DirEntry> entries;
  ASSERT_TRUE(ListFolder(t.path, entries));
  EXPECT_EQ(entries.size(), 2u);
  // A link is followed by resolving it first: the file it names is
  // replaced, the link stays.
  symlink((t.path + "/a.txt").c_str(), (t.path + "/link").c_str());
  ASSERT_TRUE(ReplaceFile(RealTargetPath(t.path + "/link"), "via link"));
  EXPECT_EQ(Slurp(f), "via link");
  struct stat lst;
  ASSERT_EQ(lstat((t.path + "/link").c_str(), &lst), 0);
  EXPECT_TRUE(S_ISLNK(lst.st_mode));
  // The path given is the path written: a link found there (one swapped in
  // after a check) is replaced, never followed.
  ASSERT_TRUE(ReplaceFile(t.path + "/link", "own file"));
  EXPECT_EQ(Slurp(f), "via link");
  ASSERT_EQ(lstat((t.path + "/link").c_str(), &lst), 0);
  EXPECT_TRUE(S_ISREG(lst.st_mode));
  EXPECT_EQ(Slurp(t.path + "/link"), "own file");
}

TEST(FilePaths, RealTargetPathFollowsLinksAsTheKernelDoes) {
  TempDir t;
  std::string r = t.path;
  char* real = realpath(r.c_str(), nullptr);
  r = real;
  free(real);
  mkdir((r + "/in").c_str(), 0755);
  mkdir((r + "/out").c_str(), 0755);
  symlink((r + "/out").c_str(), (r + "/in/o").c_str());
  symlink("../out/x.txt", (r + "/in/rel").c_str());  // relative, and dangling
  symlink("loop2", (r + "/in/loop1").c_str());
  symlink("loop1", (r + "/in/loop2").c_str());
  struct Case {
    std::string path;
    bool followLast;
    std::string real;
  } cases[] = {
      {r + "/in/o/a.txt", true, r + "/out/a.txt"},
      {r + "/in/o/../v.txt", true, r + "/v.txt"},  // ".." leaves the link's target
      {r + "/in/./o//b/../c", true, r + "/out/c"},
      {r + "/in/o", false, r + "/in/o"},        // the link itself
      {r + "/in/o/", false, r + "/out"},        // a final "/" follows it
      {r + "/in/rel", true, r + "/out/x.txt"},  // a dangling link leads where a write would go
      {r + "/in/missing/../o/d", true, r + "/out/d"},
      {r + "/in/new/deeper/e", true, r + "/in/new/deeper/e"},
      {r + "/in/loop1", true, ""},  // a loop leads nowhere known
      {r + "/in/loop1/x", true, ""},
      {r + "/in/c1/o/v.txt", true, ""},                // 40 links, then one more: out of hops
      {r + "/in/c2/o/v.txt", true, r + "/out/v.txt"},  // 39 links, then one more: followed
  };
  // Chains of links c1 -> c1_1 -> ... -> "." (the folder "in"): 40 links
  // in c1, 39 in c2; o after them is one link more.
  for (int chain : {1, 2}) {
    const std::string c = "c" + std::to_string(chain);
    const int links = chain == 1 ? 40 : 39;
    auto name = [&](int i) { return i == 0 ? c : c + "_" + std::to_string(i); };
    for (int i = 0; i < links; ++i) symlink(i + 1 < links ? name(i + 1).c_str() : ".", (r + "/in/" + name(i)).c_str());
  }
  for (const Case& c : cases) EXPECT_EQ(RealTargetPath(c.path, c.followLast), c.real) << c.path;
  // Relative paths start at the working folder.
  std::string old = CurrentFolder();
  ASSERT_EQ(chdir((r + "/in").c_str()), 0);
  EXPECT_EQ(RealTargetPath("o/z"), r + "/out/z");
  EXPECT_EQ(RealTargetPath("../in/q"), r + "/in/q");
  ASSERT_EQ(chdir(old.c_str()), 0);
}

TEST(FilePaths, ReadStopsAtTheSizeFoundWhenOpening) {
  TempDir t;
  std::string f = t.path + "/grow";
  const std::size_t start = 16u << 20, cap = 256u << 20;
  Put(f, std::string(start, 'a'));
  // Another writer appends 1 MB each time the file is read (inotify tells
  // it), faster than any reader gets through: only a read that stops at the
  // size found when opening ends before the writer's cap.
  int watch = inotify_init1(IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, f.c_str(), IN_ACCESS), 0);
  std::atomic<bool> stop{false}, ready{false};
  std::thread writer([&] {
    int fd = open(f.c_str(), O_WRONLY | O_APPEND);
    std::string chunk(1u << 20, 'b');
    std::size_t written = 0;
    char events[4096];
    struct pollfd p {
      watch, POLLIN, 0
    };
    ready = true;
    while (!stop && written < cap) {
      if (poll(&p, 1, 50) <= 0) continue;
      if (read(watch, events, sizeof events) <= 0) break;
      if (write(fd, chunk.data(), chunk.size()) <= 0) break;
      written += chunk.size();
    }
    close(fd);
  });
  while (!ready) std::this_thread::yield();
  std::string out;
  bool ok = ReadWholeFile(f, out);
  stop = true;
  writer.join();
  close(watch);
  ASSERT_TRUE(ok);
  EXPECT_EQ(out.size(), start);
  EXPECT_TRUE(out == std::string(start, 'a'));
}

TEST(FilePaths, RenameNeverReplaces) {
  TempDir t;
  Put(t.path + "/a", "a");
  Put(t.path + "/b", "b");
  EXPECT_FALSE(RenameNoReplace(t.path + "/a", t.path + "/b"));
  EXPECT_EQ(Slurp(t.path + "/b"), "b");
  EXPECT_TRUE(RenameNoReplace(t.path + "/a", t.path + "/c"));
  EXPECT_EQ(Slurp(t.path + "/c"), "a");
}

TEST(FilePaths, RemoveTreeNeverFollowsLinks) {
  TempDir keep, t;
  Put(keep.path + "/precious", "p");
  mkdir((t.path + "/x").c_str(), 0755);
  symlink(keep.path.c_str(), (t.path + "/x/link").c_str());
  EXPECT_TRUE(RemoveTree(t.path + "/x"));
  EXPECT_FALSE(IsFolder(t.path + "/x"));
  EXPECT_EQ(Slurp(keep.path + "/precious"), "p");
}

TEST(FilePaths, TrashKeepsInfoAndUniqueNames) {
  TempDir t;
  std::string saved = getenv("XDG_DATA_HOME") ? getenv("XDG_DATA_HOME") : "";
  setenv("XDG_DATA_HOME", (t.path + "/data").c_str(), 1);
  mkdir((t.path + "/w").c_str(), 0755);
  Put(t.path + "/w/a b.txt", "1");
  ASSERT_TRUE(MoveToTrash(t.path + "/w/a b.txt"));
  Put(t.path + "/w/a b.txt", "2");
  ASSERT_TRUE(MoveToTrash(t.path + "/w/a b.txt"));
  EXPECT_FALSE(IsFile(t.path + "/w/a b.txt"));
  EXPECT_EQ(Slurp(t.path + "/data/Trash/files/a b.txt"), "1");
  EXPECT_EQ(Slurp(t.path + "/data/Trash/files/a b.txt.2"), "2");
  std::string info = Slurp(t.path + "/data/Trash/info/a b.txt.trashinfo");
  EXPECT_NE(info.find("[Trash Info]\nPath=" + t.path + "/w/a%20b.txt\nDeletionDate="), std::string::npos);
  if (saved.empty())
    unsetenv("XDG_DATA_HOME");
  else
    setenv("XDG_DATA_HOME", saved.c_str(), 1);
}

TEST(FilePaths, ScanPatternSkipsDotFoldersAndIgnoresCase) {
  TempDir t;
  mkdir((t.path + "/Sub").c_str(), 0755);
  mkdir((t.path + "/.git").c_str(), 0755);
  Put(t.path + "/B.TXT", "");
  Put(t.path + "/a.txt", "");
  Put(t.path + "/.env", "");
  ScanResult r;
  ScanPattern(t.path + "\\*.Txt", r);
  ASSERT_EQ(r.files.size(), 2u);
  EXPECT_EQ(r.files[0], "B.TXT");
  EXPECT_EQ(r.folderPart, t.path + "/");
  ScanPattern(t.path + "/", r);
  EXPECT_EQ(r.files.size(), 3u);
  ASSERT_EQ(r.folders.size(), 1u);
  EXPECT_EQ(r.folders[0], "Sub");
  ScanPattern(t.path + "/sub", r);  // a plain name in another case
  ASSERT_EQ(r.folders.size(), 1u);
  EXPECT_EQ(r.folders[0], "Sub");
}

TEST(FilePaths, UserTempFolderIsPrivate) {
  std::string d = UserTempFolder();
  ASSERT_FALSE(d.empty());
  struct stat st;
  ASSERT_EQ(lstat(d.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(AbsolutePath("/a/./b/../c//d"), "/a/c/d");
}

}  // namespace
}  // namespace moruka
