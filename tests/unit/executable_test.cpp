// Containers carried by executables (ELF and PE), the bundle section, the
// run's temporary folder and the names packed files are extracted under.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "base/sjis_literal.h"
#include "core/interp.h"
#include "fake_host.h"
#include "pack_test_util.h"
#include "packaging/appended.h"
#include "packaging/bundle.h"
#include "platform/temp_files.h"
#include "test_words.h"

namespace moruka {
namespace {

const std::string kContainer = std::string("fMix\x01\x00\x00\x0b\x00\x00\x00", 11);

void PutField(std::string& b, std::size_t at, std::uint64_t v, int width) {
  if (b.size() < at + width) b.resize(at + width, '\0');
  for (int i = 0; i < width; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A small ELF file: header, one segment, a string table, a .bss that claims
// far more than the file holds (SHT_NOBITS), and optionally the bundle section.
std::string ElfImage(bool is64, bool bundleSection) {
  const int w = is64 ? 8 : 4;
  const std::size_t ehsize = is64 ? 64 : 52, phentsize = is64 ? 56 : 32, shentsize = is64 ? 64 : 40;
  std::string names = std::string("\0.shstrtab\0.bss\0.moruka.bundle\0", 31);
  std::string b(ehsize, '\0');
  std::memcpy(b.data(),
              "\x7F"
              "ELF",
              4);
  b[4] = is64 ? 2 : 1;
  b[5] = 1;
  b[6] = 1;
  const std::size_t phoff = ehsize, strOff = phoff + phentsize, slot = strOff + names.size();
  const std::size_t shoff = slot + 8, shnum = bundleSection ? 4 : 3;
  PutField(b, is64 ? 0x20 : 0x1C, phoff, w);
  PutField(b, is64 ? 0x28 : 0x20, shoff, w);
  std::size_t q = is64 ? 0x34 : 0x28;
  PutField(b, q, ehsize, 2);
  PutField(b, q + 2, phentsize, 2);
  PutField(b, q + 4, 1, 2);
  PutField(b, q + 6, shentsize, 2);
  PutField(b, q + 8, shnum, 2);
  PutField(b, q + 10, 1, 2);
  // PT_LOAD over the headers.
  PutField(b, phoff, 1, 4);
  PutField(b, phoff + (is64 ? 8 : 4), 0, w);
  PutField(b, phoff + (is64 ? 32 : 16), ehsize, w);
  b.resize(strOff);
  b += names;
  b += "slotslot";
  auto section = [&](std::size_t i, std::uint32_t name, std::uint32_t type, std::uint64_t off, std::uint64_t size) {
    std::size_t h = shoff + i * shentsize;
    b.resize(std::max(b.size(), h + shentsize), '\0');
    PutField(b, h, name, 4);
    PutField(b, h + 4, type, 4);
    PutField(b, h + (is64 ? 24 : 16), off, w);
    PutField(b, h + (is64 ? 32 : 20), size, w);
  };
  section(0, 0, 0, 0, 0);
  section(1, 1, 3, strOff, names.size());
  section(2, 11, 8, shoff + 1000, 0x100000);  // .bss: no bytes in the file
  if (bundleSection) section(3, 16, 1, slot, 8);
  return b;
}

Appended Find(const std::string& path, std::uint64_t& off, std::uint64_t& size) {
  return FindAppendedData(path, off, size);
}

TEST(AppendedData, ElfFilesOfTheSystemCarryNothing) {
  std::vector<std::string> files{MORUKA_BINARY};
  if (DIR* d = opendir("/usr/bin")) {
    while (dirent* e = readdir(d)) {
      std::string p = std::string("/usr/bin/") + e->d_name;
      struct stat st;
      if (files.size() < 150 && lstat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
          Slurp(p).rfind("\x7F"
                         "ELF",
                         0) == 0)
        files.push_back(p);
    }
    closedir(d);
  }
  ASSERT_GT(files.size(), 10u);
  for (const std::string& p : files) {
    int fd = open(p.c_str(), O_RDONLY);
    struct stat st;
    fstat(fd, &st);
    EXPECT_EQ(ElfEnd(fd, st.st_size), static_cast<std::uint64_t>(st.st_size)) << p;
    close(fd);
    std::string out;
    EXPECT_FALSE(ExtractAppendedData(p, out)) << p;
  }
}

TEST(AppendedData, CatOfABinaryAndAContainerGivesTheContainer) {
  TempDir d;
  const std::string bin = Slurp(MORUKA_BINARY);
  Put(d / "app", bin + kContainer);
  std::string out;
  ASSERT_TRUE(ExtractAppendedData(d / "app", out));
  EXPECT_EQ(out, kContainer);
  std::uint64_t off = 0, size = 0;
  ASSERT_EQ(Find(d / "app", off, size), Appended::Found);
  EXPECT_EQ(off, bin.size());
}

TEST(AppendedData, HandMadeElfBothClasses) {
  TempDir d;
  for (bool is64 : {false, true}) {
    const std::string elf = ElfImage(is64, false);
    Put(d / "e", elf);
    int fd = open((d / "e").c_str(), O_RDONLY);
    EXPECT_EQ(ElfEnd(fd, elf.size()), elf.size()) << is64;  // the .bss claim does not count
    close(fd);
    std::string out;
    EXPECT_FALSE(ExtractAppendedData(d / "e", out));
    Put(d / "e", elf + kContainer);
    ASSERT_TRUE(ExtractAppendedData(d / "e", out)) << is64;
    EXPECT_EQ(out, kContainer);
    // Data without any byte "f" is no container.
    Put(d / "e", elf + "xyz");
    EXPECT_FALSE(ExtractAppendedData(d / "e", out));
    // Header tables outside the file: nothing is trusted.
    Put(d / "e", elf.substr(0, elf.size() - 10));
    EXPECT_FALSE(ExtractAppendedData(d / "e", out));
    // A section table claiming 65535 entries of 65535 bytes: refused before
    // anything is allocated for it.
    std::string huge = elf + kContainer;
    PutField(huge, is64 ? 0x3A : 0x2E, 0xFFFF, 2);
    PutField(huge, is64 ? 0x3C : 0x30, 0xFFFF, 2);
    Put(d / "e", huge);
    EXPECT_FALSE(ExtractAppendedData(d / "e", out));
  }
}

// The builder's step: stub, container, section pointed at it.
std::string WithBundle(const std::string& stub, const std::string& container, const std::string& path) {
  Put(path, stub + container);
  int fd = open(path.c_str(), O_RDWR);
  EXPECT_TRUE(PointBundleSection(fd, stub.size(), container.size()));
  close(fd);
  return Slurp(path);
}

TEST(AppendedData, BundleSectionFoundFirstAndDamageReported) {
  TempDir d;
  for (bool is64 : {false, true}) {
    const std::string stub = ElfImage(is64, true);
    std::string app = WithBundle(stub, kContainer, d / "app");
    std::uint64_t off = 0, size = 0;
    ASSERT_EQ(Find(d / "app", off, size), Appended::Found) << is64;
    EXPECT_EQ(off, stub.size());
    EXPECT_EQ(size, kContainer.size());
    // Bytes after the container do not move it.
    Put(d / "app", app + "fMix-trailing");
    ASSERT_EQ(Find(d / "app", off, size), Appended::Found);
    EXPECT_EQ(size, kContainer.size());
    // A section running past the end is a damaged bundle.
    Put(d / "app", app.substr(0, app.size() - 3));
    EXPECT_EQ(Find(d / "app", off, size), Appended::Damaged);
    // The untouched slot (no "fMix") means nothing.
    Put(d / "app", stub);
    EXPECT_EQ(Find(d / "app", off, size), Appended::None);
  }
  // The real runtime carries the slot.
  const std::string bin = Slurp(MORUKA_BINARY);
  WithBundle(bin, kContainer, d / "real");
  std::string out;
  ASSERT_TRUE(ExtractAppendedData(d / "real", out));
  EXPECT_EQ(out, kContainer);
}

// A PE image: "MZ", e_lfanew, file header with the section count and the
// optional header's size, and two section headers.
std::string PeImage(bool plus, std::uint32_t lastPtr, std::uint32_t lastSize) {
  const std::size_t p = 0x80, optional = plus ? 240 : 224;
  std::string b(0x200, '\0');
  b[0] = 'M';
  b[1] = 'Z';
  PutField(b, 60, p, 4);
  std::memcpy(&b[p], "PE\0\0", 4);
  PutField(b, p + 6, 2, 2);
  PutField(b, p + 20, optional, 2);
  const std::size_t table = p + 24 + optional;
  PutField(b, table + 16, 0x10, 4);
  PutField(b, table + 20, 0x300, 4);
  PutField(b, table + 40 + 16, lastSize, 4);
  PutField(b, table + 40 + 20, lastPtr, 4);
  b.resize(lastPtr + lastSize, 'p');  // "p", never "f"
  return b;
}

TEST(AppendedData, HandMadePeImages) {
  TempDir d;
  for (bool plus : {false, true}) {
    const std::string pe = PeImage(plus, 0x400, 0x200);
    std::string out;
    Put(d / "x.exe", pe);
    EXPECT_FALSE(ExtractAppendedData(d / "x.exe", out)) << plus;
    Put(d / "x.exe", pe + kContainer);
    ASSERT_TRUE(ExtractAppendedData(d / "x.exe", out)) << plus;
    EXPECT_EQ(out, kContainer);
    // Everything from the end of the last section, not from the first "f".
    Put(d / "x.exe", pe + "junk" + kContainer);
    ASSERT_TRUE(ExtractAppendedData(d / "x.exe", out));
    EXPECT_EQ(out, "junk" + kContainer);
    // A section table beyond the file: nothing, no crash.
    std::string bad = pe + kContainer;
    PutField(bad, 60, 0x7FFFFFF0, 4);
    Put(d / "x.exe", bad);
    EXPECT_FALSE(ExtractAppendedData(d / "x.exe", out));
  }
  // Only "M" or "m" starts the search.
  Put(d / "z", "ZZ" + PeImage(false, 0x400, 0x200).substr(2) + kContainer);
  std::string out;
  EXPECT_FALSE(ExtractAppendedData(d / "z", out));
}

TEST(PackedFiles, SafeExtractNames) {
  struct Case {
    std::string folded, name;
  } cases[] = {
      {"DATA\\A.TXT", "DATA__A.TXT"},
      {"C:X", "C__X"},
      {"../../ETC/PASSWD", "..__..__ETC__PASSWD"},
      {"", "_"},
      {".", "_."},
      {"..", "_.."},
      {"ホ"_sj, "ホ"},
      {"/", "__"},
  };
  for (const Case& c : cases) EXPECT_EQ(SafeExtractName(c.folded), c.name) << c.folded;
  std::string longName = SafeExtractName(std::string(254, 'A') + "あ.BMP"_sj);
  EXPECT_LE(longName.size(), 255u);
  EXPECT_EQ(longName.substr(longName.size() - 4), ".BMP");
  EXPECT_EQ(longName.find('/'), std::string::npos);
  EXPECT_NE(SafeExtractName(std::string(300, 'A')), SafeExtractName(std::string(301, 'A')));
}

TEST(PackedFiles, ExtractedOncePerRunInsideTheRunFolder) {
  TempDir d;
  Put(d / "a", "alpha");
  Put(d / "b", "beta");
  TFileMixWriter w;
  w.AddFile(d / "a", "dir\\a.txt", 1);
  w.AddFile(d / "b", "dir:a.txt", 0);
  w.AddFile(d / "b", "../../escape.txt", 0);
  ASSERT_TRUE(w.Save(d / "c.fmx"));
  FakeHost host;
  std::string folder;
  {
    Interp in(TestSetup(host));
    EXPECT_EQ(PackedFilePath(in, "dir/a.txt"), "");  // no bundle yet
    LoadResourceBundle(in, d / "c.fmx");
    const std::string first = PackedFilePath(in, "DIR/A.TXT");
    ASSERT_FALSE(first.empty());
    folder = first.substr(0, first.rfind('/'));
    EXPECT_EQ(first, folder + "/DIR__A.TXT");
    EXPECT_EQ(Slurp(first), "alpha");
    // The second use takes the copy made by the first.
    Put(first, "changed");
    EXPECT_EQ(PackedFilePath(in, "dir\\a.txt"), first);
    EXPECT_EQ(Slurp(first), "changed");
    // A name that makes the same file name gets its own file.
    const std::string second = PackedFilePath(in, "dir:a.txt");
    EXPECT_NE(second, first);
    EXPECT_EQ(second.rfind(folder + "/", 0), 0u);
    EXPECT_EQ(Slurp(second), "beta");
    const std::string escape = PackedFilePath(in, "../../escape.txt");
    EXPECT_EQ(escape, folder + "/..__..__ESCAPE.TXT");
    EXPECT_EQ(PackedFilePath(in, "missing"), "");
  }
  // The run is over: its folder and the user's container file.
  struct stat st;
  EXPECT_NE(lstat(folder.c_str(), &st), 0);
  EXPECT_EQ(lstat((d / "c.fmx").c_str(), &st), 0);
}

TEST(PackedFiles, ChildRuntimeArguments) {
  // The runtime's options (the parent's level, the bundle) come before the
  // script; the parameters follow it and stay the script's own.
  EXPECT_EQ(ChildRuntimeArgs("/opt/app", "mid", "/tmp/s.mrk", "", ""),
            (std::vector<std::string>{"/opt/app", "-run", "-security-floor", "mid", "/tmp/s.mrk"}));
  EXPECT_EQ(ChildRuntimeArgs("/opt/app", "high", "s.mrk", "/t/TMP1.TMP", "a  \"b c\" d\"e f\""),
            (std::vector<std::string>{"/opt/app", "-run", "-security-floor", "high", "-resource", "/t/TMP1.TMP",
                                      "s.mrk", "a", "b c", "de f"}));
  EXPECT_EQ(ChildRuntimeArgs("/x", "low", "s", "", "\"\" ;rm -rf /"),
            (std::vector<std::string>{"/x", "-run", "-security-floor", "low", "s", "", ";rm", "-rf", "/"}));
}

// The folders parent runtimes made for their children in the per-user
// temporary folder.
std::vector<std::string> ChildFolders() {
  std::vector<std::string> names;
  if (DIR* dir = opendir(UserTempFolder().c_str())) {
    while (const dirent* e = readdir(dir))
      if (std::strncmp(e->d_name, "child-", 6) == 0) names.push_back(e->d_name);
    closedir(dir);
  }
  return names;
}

TEST(PackedFiles, ChildRuntimeGetsACopyOfTheBundle) {
  TempDir d;
  Put(d / "child.mrk", "Aに「data.txt」を読む\nAを言う\n");
  Put(d / "data.txt", "from the bundle");
  TFileMixWriter w;
  w.AddFile(d / "child.mrk", "child.mrk", 1);
  w.AddFile(d / "data.txt", "data.txt", 1);
  ASSERT_TRUE(w.Save(d / "c.fmx"));
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  const std::vector<std::string> before = ChildFolders();
  int pid = 0;
  {
    FakeHost host;
    Interp in(TestSetup(host));
    in.Options.exePath = MORUKA_BINARY;
    LoadResourceBundle(in, d / "c.fmx");
    const std::string script = PackedFilePath(in, "child.mrk");
    ASSERT_FALSE(script.empty());
    // The child's standard output goes to a file of the test.
    const int saved = dup(1), out = open((d / "child.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(out, 0);
    fflush(stdout);
    dup2(out, 1);
    close(out);
    pid = StartChildRuntime(in, script, "", true, ChildPlacement::kWaitedFor);
    dup2(saved, 1);
    close(saved);
    ASSERT_GT(pid, 0);
  }  // this run ends, its folder goes, before the child has read anything
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  // The child read its script and the packed file from its own copies, and
  // removed the folder they were in.
  EXPECT_EQ(Slurp(d / "child.out"), "from the bundle\n");
  EXPECT_EQ(ChildFolders(), before);
}

TEST(TempFiles, UniqueNamesAreCreatedExclusively) {
  TempDir d;
  EXPECT_EQ(UniqueTempName(d.path, "TMP.TMP"), d / "TMP1.TMP");
  // A planted link takes a number out of use; it is never followed.
  ASSERT_EQ(symlink((d / "target").c_str(), (d / "TMP2.TMP").c_str()), 0);
  EXPECT_EQ(UniqueTempName(d.path, "TMP.TMP"), d / "TMP3.TMP");
  struct stat st;
  EXPECT_NE(lstat((d / "target").c_str(), &st), 0);
  EXPECT_EQ(UniqueTempName(d.path + "/", "noext"), d / "noext1");
}

TEST(TempFiles, RunFolderIsPrivateAndGoesWithItsOwner) {
  std::string path;
  {
    RunFolder f;
    path = f.Path();
    ASSERT_FALSE(path.empty());
    struct stat st;
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(path.rfind(UserTempFolder() + "/", 0), 0u);
    std::string file = f.NewFile("TMP.TMP");
    EXPECT_EQ(file, path + "/TMP1.TMP");
    EXPECT_TRUE(InUserTempFolder(file));
    EXPECT_FALSE(InUserTempFolder("/etc/passwd"));
  }
  struct stat st;
  EXPECT_NE(lstat(path.c_str(), &st), 0);
}

TEST(TempFiles, PlantedPerUserFolderIsNeverUsed) {
  TempDir d;
  const char* old = getenv("TMPDIR");
  const std::string saved = old ? old : "";
  setenv("TMPDIR", d.path.c_str(), 1);
  const std::string user = d / ("moruka-" + std::to_string(getuid()));
  mkdir((d / "elsewhere").c_str(), 0777);
  struct Plant {
    const char* what;
    void (*make)(const std::string& user, const std::string& elsewhere);
  } plants[] = {
      {"a link", [](const std::string& u, const std::string& e) { ASSERT_EQ(symlink(e.c_str(), u.c_str()), 0); }},
      {"an open folder",
       [](const std::string& u, const std::string&) {
         ASSERT_EQ(mkdir(u.c_str(), 0700), 0);
         chmod(u.c_str(), 0777);
       }},
  };
  for (const Plant& p : plants) {
    RemoveTree(user);
    p.make(user, d / "elsewhere");
    RunFolder f;
    std::string path = f.Path();
    ASSERT_FALSE(path.empty()) << p.what;
    EXPECT_EQ(path.rfind(d / "moruka-run-", 0), 0u) << p.what << ": " << path;
    struct stat st;
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
  }
  if (old)
    setenv("TMPDIR", saved.c_str(), 1);
  else
    unsetenv("TMPDIR");
}

TEST(TempFiles, RunFolderGoesOnSignals) {
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    if (pid == 0) {
      RunFolder f;
      f.NewFile("a.txt");
      f.NewFile("b.txt");
      std::string p = f.Path() + "\n";
      (void)!write(fds[1], p.data(), p.size());
      raise(sig);
      _exit(0);
    }
    close(fds[1]);
    char buf[4096];
    ssize_t n = read(fds[0], buf, sizeof buf);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_GT(n, 1);
    std::string path(buf, n - 1);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << sig;
    struct stat st;
    EXPECT_NE(lstat(path.c_str(), &st), 0) << sig << " left " << path;
  }
}

}  // namespace
}  // namespace moruka
