// Content-Length frames: what is read, and where reading must give up.
#include "platform/frames.h"

#include <gtest/gtest.h>

#include <sstream>

#include "debugger/debug_command.h"

namespace moruka {
namespace {

// Only the first frame of each input is read. Header names match in any case, the space after ":"
// is optional, other headers are skipped, and a blank line before them is passed over. Input of
// nothing but line ends is the end. 2147483648 (2^31), a number too long for any integer, and
// 67108865 (one more than 2^26 = 67108864) are refused. So are a body shorter than its length,
// headers never closed by a blank line, digits followed by junk, a line with no ":", and 5000
// bytes with no line end.
TEST(Frames, ReadsEachFrameAndStopsOnBrokenOnes) {
  struct Case {
    std::string input;
    FrameRead first;
    std::string body;
  } cases[] = {
      {"Content-Length: 2\r\n\r\n{}", FrameRead::kMessage, "{}"},
      {"content-length:3\r\nContent-Type: x\r\n\r\nabc", FrameRead::kMessage, "abc"},
      {"\r\nContent-Length: 0\r\n\r\n", FrameRead::kMessage, ""},
      {"", FrameRead::kEnd, ""},
      {"\r\n\r\n", FrameRead::kEnd, ""},
      {"Content-Length: 2147483648\r\n\r\n{}", FrameRead::kBroken, ""},
      {"Content-Length: 99999999999999999999999\r\n\r\n", FrameRead::kBroken, ""},
      {"Content-Length: 67108865\r\n\r\n", FrameRead::kBroken, ""},
      {"Content-Length: 10\r\n\r\n{\"a\":", FrameRead::kBroken, "{\"a\":"},
      {"Content-Length: 10\r\n", FrameRead::kBroken, ""},
      {"Content-Length: 1x\r\n\r\n{}", FrameRead::kBroken, ""},
      {"garbage\r\n\r\n", FrameRead::kBroken, ""},
      {std::string(5000, 'a'), FrameRead::kBroken, ""},
  };
  for (const Case& c : cases) {
    std::istringstream in(c.input);
    std::string body;
    const FrameRead got = ReadFrame(in, body);
    // Compared as ints so that a failure prints the numbers.
    EXPECT_EQ(static_cast<int>(got), static_cast<int>(c.first)) << c.input.substr(0, 60);
    // A body is compared only when a message was read. The body column of the broken cases is not
    // checked.
    if (got == FrameRead::kMessage) {
      EXPECT_EQ(body, c.body);
    }
  }
}

TEST(Frames, WrittenFramesReadBackOneAfterAnother) {
  // The frames sit back to back, one with an empty body and one with three UTF-8 characters. The
  // next frame starts in the right place only if the length counts bytes, 9 for those three
  // characters.
  std::istringstream in(FrameText("{\"a\":1}") + FrameText("") + FrameText("日本語"));
  std::string body;
  for (const char* want : {"{\"a\":1}", "", "日本語"}) {
    ASSERT_EQ(ReadFrame(in, body), FrameRead::kMessage);
    EXPECT_EQ(body, want);
  }
  // A stream that ends cleanly after the last frame reads as the end, not as broken.
  EXPECT_EQ(ReadFrame(in, body), FrameRead::kEnd);
}

// Each line is parsed with nothing run. Spaces around the line are cut, and short and long names
// give the same kind. "b" alone lists, but "cl" alone is a bad line. A line number of 0, a "file:"
// with no number, or a number too large is a bad line too. text keeps the argument as typed, and
// for an unknown command it keeps the command word.
TEST(DebugCommands, ReadWithoutSideEffects) {
  struct Case {
    const char* line;
    DebugCommand::Kind kind;
    const char* file;
    int lineNumber;
    const char* text;
  } cases[] = {
      {"", DebugCommand::kNone, "", 0, ""},
      {"  s ", DebugCommand::kStep, "", 0, ""},
      {"next", DebugCommand::kNext, "", 0, ""},
      {"r", DebugCommand::kOut, "", 0, ""},
      {"c", DebugCommand::kContinue, "", 0, ""},
      {"quit", DebugCommand::kQuit, "", 0, ""},
      {"b", DebugCommand::kList, "", 0, ""},
      {"b 12", DebugCommand::kBreak, "", 12, "12"},
      {"break sub.mrk:3", DebugCommand::kBreak, "sub.mrk", 3, "sub.mrk:3"},
      {"cl 4", DebugCommand::kClear, "", 4, "4"},
      {"b 0", DebugCommand::kBadLine, "", 0, "0"},
      {"b x:", DebugCommand::kBadLine, "x", 0, "x:"},
      {"b 9999999999", DebugCommand::kBadLine, "", 0, "9999999999"},
      {"cl", DebugCommand::kBadLine, "", 0, ""},
      {"p A+1", DebugCommand::kPrint, "", 0, "A+1"},
      {"w", DebugCommand::kWhere, "", 0, ""},
      {"v", DebugCommand::kTable, "", 0, ""},
      {"?", DebugCommand::kHelp, "", 0, ""},
      {"zz 1", DebugCommand::kUnknown, "", 0, "zz"},
  };
  for (const Case& c : cases) {
    const DebugCommand got = ParseDebugCommand(c.line);
    EXPECT_EQ(got.kind, c.kind) << c.line;
    EXPECT_EQ(got.file, c.file) << c.line;
    // A line number is only compared for break and clear.
    if (c.kind == DebugCommand::kBreak || c.kind == DebugCommand::kClear) {
      EXPECT_EQ(got.line, c.lineNumber) << c.line;
    }
    EXPECT_EQ(got.text, c.text) << c.line;
  }
}

}  // namespace
}  // namespace moruka
