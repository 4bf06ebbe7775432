// The DDE transport's Qt-free parts: frames, names, the sockets' folder.
#include "net/dde_frame.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "test_files.h"

namespace moruka::dde {
namespace {

using R = FrameReader::Result;

// Tests the Qt-free DDE transport pieces. Length-prefixed frames are encoded, and a reader
// rebuilds them from any cut of the byte stream and refuses lengths over kMaxFrame. Topic and
// service names are checked, and a service name is taken from a program path. The socket folder
// must be a real 0700 directory under XDG_RUNTIME_DIR, and inside it a service's socket files are
// listed and probed. The folder test changes XDG_RUNTIME_DIR for the whole process and restores it
// at its end.
TEST(DdeFrames, ComeWholeHoweverTheBytesAreCut) {
  // An empty frame, one far above 64 KiB and one with an inner NUL show that frame ends come from
  // the length prefix, not from the bytes.
  const std::vector<std::string> sent = {"topic", "", std::string(70000, 'x'), std::string("a\0b", 3)};
  std::string wire;
  for (const std::string& f : sent) wire += EncodeFrame(f);
  // Cutting the wire into 1-, 3- or 4096-byte pieces, or feeding it all at once, must give the
  // same frames. After each Feed, Next is called until it stops returning kFrame.
  for (std::size_t chunk : {std::size_t{1}, std::size_t{3}, std::size_t{4096}, wire.size()}) {
    FrameReader r;
    std::vector<std::string> got;
    std::string f;
    for (std::size_t i = 0; i < wire.size(); i += chunk) {
      r.Feed(std::string_view(wire).substr(i, chunk));
      while (r.Next(f) == R::kFrame) got.push_back(f);
    }
    EXPECT_EQ(got, sent) << "chunk " << chunk;
    EXPECT_EQ(r.Next(f), R::kNeedMore);
    // Once the last frame is taken, the reader holds no leftover bytes.
    EXPECT_EQ(r.Pending(), 0u);
  }
}

TEST(DdeFrames, LengthsOverTheLimitBreakTheStream) {
  struct Case {
    std::string bytes;
    R first;
  } cases[] = {
      {std::string("\x7f\xff\xff\xff", 4) + "x", R::kBroken},  // 2 GiB
      {std::string("\xff\xff\xff\xff", 4), R::kBroken},
      {EncodeFrame(std::string(kMaxFrame, 'a')), R::kFrame},
      {std::string("\x00\x10\x00\x01", 4), R::kBroken},            // kMaxFrame + 1
      {std::string("\x00\x00\x00\x05", 4) + "abc", R::kNeedMore},  // cut short
      {std::string("\x00\x00", 2), R::kNeedMore},
  };
  for (const Case& c : cases) {
    FrameReader r;
    r.Feed(c.bytes);
    std::string f;
    // A length over kMaxFrame is kBroken at once, even with no body yet. A valid length with too
    // few bytes, or a header cut short, is kNeedMore.
    EXPECT_EQ(r.Next(f), c.first) << c.bytes.size();
    if (c.first == R::kBroken) {
      // Nothing more is kept or read.
      r.Feed(EncodeFrame("later"));
      EXPECT_EQ(r.Next(f), R::kBroken);
      EXPECT_EQ(r.Pending(), 0u);
    }
  }
}

TEST(DdeNames, TopicsServicesAndPrograms) {
  for (const char* ok : {"abc", "A_1", "_", "command"}) EXPECT_TRUE(IsTopicName(ok)) << ok;
  // Topics fail when empty, too long, or holding a hyphen, a space, multibyte text or an embedded
  // NUL.
  for (const std::string& bad :
       std::vector<std::string>{"", "a-b", "a b", "日本", std::string(kMaxTopic + 1, 'a'), std::string("a\0", 2)})
    EXPECT_FALSE(IsTopicName(bad)) << bad;
  for (const char* ok : {"moruka", "razozov", "my app"}) EXPECT_TRUE(IsServiceName(ok)) << ok;
  // A service name may hold a space but may not be empty, "." or "..", or contain a slash or
  // newline.
  for (const char* bad : {"", ".", "..", "a/b", "../x", "a\nb"}) EXPECT_FALSE(IsServiceName(bad)) << bad;
  // The service name is the last path part, split at "/" or "\", with only its last extension
  // dropped. A name that is only a leading-dot part keeps that part.
  EXPECT_EQ(ServiceOfProgram("/usr/bin/moruka"), "moruka");
  EXPECT_EQ(ServiceOfProgram("C:\\tools\\tool.exe"), "tool");
  EXPECT_EQ(ServiceOfProgram("/a.b/app.v2.bin"), "app.v2");
  EXPECT_EQ(ServiceOfProgram(".hidden"), ".hidden");
}

// A socket file nobody answers on, or with `listening` one that answers.
int MakeSocket(const std::string& path, bool listening) {
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // The zeroed addr together with the size minus one keeps sun_path NUL-terminated.
  std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
  EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  // A socket that is not listening is closed, but its bound file stays, and nothing will accept on
  // it.
  if (listening) return listen(fd, 1) == 0 ? fd : -1;
  close(fd);
  return -1;
}

TEST(DdeFolder, OnlyAFolderOfOurOwnClosedToOthers) {
  TempDir dir;
  const std::string base = dir.path;
  const char* saved = std::getenv("XDG_RUNTIME_DIR");
  const std::string keep = saved ? saved : "";
  setenv("XDG_RUNTIME_DIR", base.c_str(), 1);
  std::string why;
  // SocketFolder creates base + "/moruka-dde" with mode 0700 and returns its path. On refusal it
  // returns "" and puts the reason in why.
  const std::string folder = SocketFolder(why);
  EXPECT_EQ(folder, base + "/moruka-dde") << why;
  struct stat st {};
  ASSERT_EQ(lstat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // Once the group has access the folder is refused rather than repaired.
  chmod(folder.c_str(), 0750);
  EXPECT_EQ(SocketFolder(why), "");
  rmdir(folder.c_str());
  ASSERT_EQ(symlink(base.c_str(), folder.c_str()), 0);  // a link, even to a 0700 folder of ours
  chmod(base.c_str(), 0700);
  EXPECT_EQ(SocketFolder(why), "");
  unlink(folder.c_str());

  // The sockets of a service: the plain name first, then by pid; probes tell the live.
  ASSERT_EQ(SocketFolder(why), folder);
  MakeSocket(folder + "/svc-20", false);
  const int live = MakeSocket(folder + "/svc", true);
  MakeSocket(folder + "/svc-3", false);
  MakeSocket(folder + "/svcx-1", false);
  MakeSocket(folder + "/svc-x", false);
  // The plain name comes first, then the "-number" names in numeric order, 3 before 20. The names
  // svcx-1 and svc-x are not the service's.
  EXPECT_EQ(ServiceSockets(folder, "svc"),
            (std::vector<std::string>{folder + "/svc", folder + "/svc-3", folder + "/svc-20"}));
  // kLive means something accepts a connection and kStale means a socket file nobody accepts on.
  // kMissing means no file, and kForeign a file that is not a socket.
  EXPECT_EQ(ProbeSocket(folder + "/svc"), Probe::kLive);
  EXPECT_EQ(ProbeSocket(folder + "/svc-3"), Probe::kStale);
  EXPECT_EQ(ProbeSocket(folder + "/none"), Probe::kMissing);
  Put(folder + "/plain", "x");
  EXPECT_EQ(ProbeSocket(folder + "/plain"), Probe::kForeign);
  close(live);
  if (saved)
    setenv("XDG_RUNTIME_DIR", keep.c_str(), 1);
  else
    unsetenv("XDG_RUNTIME_DIR");
}

}  // namespace
}  // namespace moruka::dde
