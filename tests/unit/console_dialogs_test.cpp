// The console forms of the dialogs: the shared line reader (late lines with
// events pumped meanwhile, nested questions, abandoning the wait), each
// console dialog's answers for valid, invalid and empty lines and the end of
// input, and the dialog words run through the console host (value and tag of
// それ, the cancel value).
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/console_host.h"
#include "base/sjis_literal.h"
#include "core/interp.h"
#include "platform/encoding.h"
#include "platform/line_reader.h"
#include "platform/paths.h"
#include "test_files.h"
#include "test_words.h"

namespace moruka {
namespace {

// u8 literals are char8_t in C++20. The cast lets UTF-8 expectations compare with the std::string
// that the console writes and reads.
std::string Utf8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

// ---------------------------------------------------------------- line reader

TEST(LineReader, LateLineWhileEventsRun) {
  // A real pipe is used so that ReadLine has to wait: the writer thread sleeps 120 ms before
  // anything arrives.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  int pumped = 0;
  LineReader reader(LineReader::FromFd(fds[0]), [&] { ++pumped; });
  std::thread writer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    // The 10 bytes hold one CRLF-ended line and one unended line. Closing the write end makes the
    // second read see end of input.
    ASSERT_EQ(write(fds[1], "late\r\nnext", 10), 10);
    close(fds[1]);
  });
  std::string line;
  ASSERT_TRUE(reader.ReadLine(line));
  writer.join();
  EXPECT_EQ(line, "late");
  EXPECT_GE(pumped, 5);  // events ran every few milliseconds while it waited
  ASSERT_TRUE(reader.ReadLine(line));
  EXPECT_EQ(line, "next");  // the last line needs no line feed
  // After end of input, every further call keeps returning false.
  EXPECT_FALSE(reader.ReadLine(line));
  EXPECT_FALSE(reader.ReadLine(line));
  close(fds[0]);
}

// The handler writes two lines and then reads one itself while the outer read is still waiting.
// The nested read takes "first" and the outer read gets the next line. The asked flag stops the
// nested read's own pumping from starting another nested read.
TEST(LineReader, HandlerAskingMeanwhileTakesTheNextLine) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::string nested;
  bool asked = false;
  LineReader* self = nullptr;
  LineReader reader(LineReader::FromFd(fds[0]), [&] {
    if (asked) return;
    asked = true;
    ASSERT_EQ(write(fds[1], "first\nsecond\n", 13), 13);
    self->ReadLine(nested);  // a handler's own question
  });
  // self is set only after construction, because the lambda is captured before the reader exists.
  // The handler first runs inside ReadLine below.
  self = &reader;
  std::string line;
  ASSERT_TRUE(reader.ReadLine(line));
  EXPECT_EQ(nested, "first");
  EXPECT_EQ(line, "second");
  close(fds[0]);
  close(fds[1]);
}

// The write end stays open, so no end of input can end the wait; only the predicate can. The
// predicate turns true after the third pump, and waits staying at 3 shows the reader gives up
// without pumping again.
TEST(LineReader, AbandonedWhenTheRunEnds) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  int waits = 0;
  LineReader reader(LineReader::FromFd(fds[0]), [&] { ++waits; });
  std::string line;
  EXPECT_FALSE(reader.ReadLine(line, [&] { return waits >= 3; }));
  EXPECT_EQ(waits, 3);
  close(fds[0]);
  close(fds[1]);
}

// ---------------------------------------------------------------- console dialogs

struct Console {
  // Members are built in declaration order, so in, out and err exist before host is given them.
  explicit Console(const std::string& input) : in(input), host(nullptr, in, out, err) {}
  std::istringstream in;
  std::ostringstream out, err;
  ConsoleHost host;
};

// These are the choices shown as "1: りんご" and onward. Answers may name a choice by its text or by
// its 1-based number.
const std::vector<std::string> kFruit = {"りんご"_sj, "みかん"_sj, "ぶどう"_sj};

// Input arrives as UTF-8 and answers come back as Shift JIS. Numbers outside 1..3 fail unless the
// list is editable, in which case the typed text is the answer. An empty line gives the initial
// value either way, and only end of input fails an editable list.
TEST(ConsoleDialogs, ListChoice) {
  struct Row {
    std::string input;
    bool editable;
    bool ok;
    std::string answer;
  };
  const std::vector<Row> rows = {
      {Utf8(u8"みかん\n"), true, true, "みかん"_sj},
      {Utf8(u8"  ぶどう \n"), false, true, "ぶどう"_sj},  // trimmed before matching
      {"3\n", false, true, "ぶどう"_sj},
      {" 1 \n", true, true, "りんご"_sj},
      {"0\n", false, false, ""},
      {"4\n", false, false, ""},
      {"4\n", true, true, "4"},  // other text: the typed answer
      {Utf8(u8"なし\n"), true, true, "なし"_sj},
      {Utf8(u8"なし\n"), false, false, ""},
      {"\n", true, true, "init"},  // empty line: ダイアログ初期値
      {"\n", false, true, "init"},
      {"", true, false, ""},  // end of input
  };
  for (const Row& r : rows) {
    Console c(r.input);
    std::string answer;
    EXPECT_EQ(c.host.AskList("Q"_sj, kFruit, "init", r.editable, answer), r.ok) << r.input;
    if (r.ok) {
      EXPECT_EQ(answer, r.answer) << r.input;
    }
    // The question and the numbered list are printed once, whatever the answer was.
    EXPECT_EQ(c.out.str(), Utf8(u8"Q\n1: りんご\n2: みかん\n3: ぶどう\n"));
  }
}

// Unlike the list, buttons give no initial value: an empty line or unmatched text cancels, while a
// number with CRLF still selects.
TEST(ConsoleDialogs, Buttons) {
  struct Row {
    std::string input;
    bool ok;
    std::string answer;
  };
  const std::vector<Row> rows = {
      {Utf8(u8"みかん\n"), true, "みかん"_sj},
      {"2\r\n", true, "みかん"_sj},
      {"\n", false, ""},
      {"x\n", false, ""},
      {"", false, ""},
  };
  for (const Row& r : rows) {
    Console c(r.input);
    std::string answer;
    EXPECT_EQ(c.host.AskButtons("Q"_sj, kFruit, answer), r.ok) << r.input;
    if (r.ok) {
      EXPECT_EQ(answer, r.answer);
    }
  }
}

TEST(ConsoleDialogs, SecurityQuestion) {
  // The answer, how often the question was shown, and whether the end of
  // input was noted on standard error.
  struct Row {
    std::string input;
    SecurityAnswer answer;
    int asked;
    bool ended;
  };
  const std::vector<Row> rows = {
      {Utf8(u8"はい\n"), SecurityAnswer::Yes, 1, false},
      {Utf8(u8"いいえ\n"), SecurityAnswer::No, 1, false},
      {Utf8(u8"全てはい\n"), SecurityAnswer::AllYes, 1, false},
      {Utf8(u8" 全ていいえ\r\n"), SecurityAnswer::AllNo, 1, false},
      {"y\n", SecurityAnswer::Yes, 1, false},
      {" YES \n", SecurityAnswer::Yes, 1, false},
      {"n\n", SecurityAnswer::No, 1, false},
      {"No\n", SecurityAnswer::No, 1, false},
      {Utf8(u8"\nmaybe\nはい\n"), SecurityAnswer::Yes, 3, false},  // asked again, answered at the third
      {"\nx\nz\ny\n", SecurityAnswer::No, 3, false},               // three unreadable answers: いいえ
      {"x\n", SecurityAnswer::No, 2, true},                        // input ends while asking again
      {"", SecurityAnswer::No, 1, true},
  };
  // The choices suffix is appended to the question on every asking.
  const std::string question = Utf8(u8"\"a\"へ書き込みます。よろしいですか？ [はい/いいえ/全てはい/全ていいえ]\n");
  for (const Row& r : rows) {
    Console c(r.input);
    EXPECT_EQ(c.host.AskSecurity("\"a\"へ書き込みます。"_sj), r.answer) << r.input;
    std::string shown;
    for (int i = 0; i < r.asked; ++i) shown += question;
    EXPECT_EQ(c.out.str(), shown) << r.input;
    EXPECT_EQ(c.err.str(), r.ended ? Utf8(u8"入力が終わったため、いいえと答えました。\n") : "") << r.input;
  }
  // A question that already asks is not asked twice.
  Console c("y\n");
  // The text already ends in a question mark, so only the choices are added.
  c.host.AskSecurity("\"a\"を移動しますか？"_sj);
  EXPECT_EQ(c.out.str(), Utf8(u8"\"a\"を移動しますか？ [はい/いいえ/全てはい/全ていいえ]\n"));
}

// The old text is shown first with LF breaks. Typed lines are joined with CRLF up to a line
// holding only ".", and anything after it is left unread.
TEST(ConsoleDialogs, Memo) {
  struct Row {
    std::string input;
    bool ok;
    std::string answer;
  };
  const std::vector<Row> rows = {
      {"one\ntwo\n.\nafter\n", true, "one\r\ntwo"},
      {"one\r\ntwo", true, "one\r\ntwo"},  // end of input ends the text
      {".\n", true, "old\r\ntext"},        // "." first keeps the text
      {"\n.\n", true, ""},
      {"", false, ""},
  };
  for (const Row& r : rows) {
    Console c(r.input);
    std::string answer;
    EXPECT_EQ(c.host.EditMemo("old\r\ntext", answer, std::string()), r.ok) << r.input;
    if (r.ok) {
      EXPECT_EQ(answer, r.answer) << r.input;
    }
    EXPECT_EQ(c.out.str(), "old\ntext\n");
  }
}

// #RRGGBB is stored with red in the low byte: #0000ff gives 0xFF0000, which is 16711680, and
// #123456 gives 0x563412. A decimal answer must lie in 0..16777215, so six hex digits are required
// and names are refused.
TEST(ConsoleDialogs, Colour) {
  struct Row {
    std::string input;
    bool ok;
    int64_t colour;
  };
  const std::vector<Row> rows = {
      {"#FF0000\n", true, 255},
      {"#0000ff\n", true, 16711680},
      {" #123456 \n", true, 0x563412},
      {"16777215\n", true, 16777215},
      {"0\n", true, 0},
      {"16777216\n", false, 0},
      {"-1\n", false, 0},
      {"#12345\n", false, 0},
      {"#GG0000\n", false, 0},
      {"red\n", false, 0},
      {"\n", false, 0},
      {"", false, 0},
  };
  for (const Row& r : rows) {
    Console c(r.input);
    // The -5 start value is checked against only when the pick succeeds.
    int64_t colour = -5;
    EXPECT_EQ(c.host.PickColour(colour), r.ok) << r.input;
    if (r.ok) {
      EXPECT_EQ(colour, r.colour) << r.input;
    }
    EXPECT_EQ(c.out.str(), Utf8(u8"色(#RRGGBB)を入力してください。\n"));
  }
}

// The trimmed line goes to the resolver unchanged; the console itself does not parse the face,
// style and size.
TEST(ConsoleDialogs, FontGoesThroughTheResolver) {
  Console c("  abc|x|3 \n\n");
  std::string seen;
  c.host.SetFontResolver([&](const std::string& spec, FontChoice& f) {
    seen = spec;
    f.face = "F";
    return true;
  });
  FontChoice f;
  ASSERT_TRUE(c.host.PickFont(f));
  EXPECT_EQ(seen, "abc|x|3");
  EXPECT_EQ(f.face, "F");
  EXPECT_FALSE(c.host.PickFont(f));  // empty line
  EXPECT_FALSE(c.host.PickFont(f));  // end of input
  const std::string prompt = Utf8(u8"フォント(書体|スタイル|サイズ)を入力してください。\n");
  EXPECT_EQ(c.out.str(), prompt + prompt + prompt);
}

// The fixture makes sub, sub/deep and a.txt, then switches into the folder so relative answers
// resolve against it. TearDown switches back.
class Folder : public ::testing::Test {
 protected:
  void SetUp() override {
    mkdir((dir + "/sub").c_str(), 0755);
    mkdir((dir + "/sub/deep").c_str(), 0755);
    ASSERT_TRUE(ReplaceFile(dir + "/a.txt", "x"));
    old = CurrentFolder();
    ASSERT_EQ(chdir(dir.c_str()), 0);
  }
  void TearDown() override { ASSERT_EQ(chdir(old.c_str()), 0); }
  // tmp is declared before dir, so dir is initialised from a path that already exists.
  TempDir tmp{"moruka-pick-test"};
  std::string dir = tmp.path, old;
};

// Each picker call consumes one input line, in order. Only an existing file is accepted, and it
// comes back as an absolute path.
TEST_F(Folder, OpenSaveAndFolderPickers) {
  {
    Console c("a.txt\nmissing.txt\nsub\n\n");
    std::vector<std::string> files;
    ASSERT_TRUE(c.host.PickOpenFiles("", "", files));
    EXPECT_EQ(files, std::vector<std::string>{dir + "/a.txt"});
    EXPECT_FALSE(c.host.PickOpenFiles("", "", files));  // no such file
    EXPECT_FALSE(c.host.PickOpenFiles("", "", files));  // a folder
    EXPECT_FALSE(c.host.PickOpenFiles("", "", files));  // empty line
    EXPECT_FALSE(c.host.PickOpenFiles("", "", files));  // end of input
    EXPECT_EQ(c.out.str().find(Utf8(u8"ファイル名を入力してください。\n")), 0u);
  }
  {
    // "new" has no extension, so "txt" is added. "x.csv" keeps its own extension, an existing file
    // is accepted without a question, and a folder is refused.
    Console c("new\nsub/x.csv\na.txt\nsub\n");
    std::string file;
    ASSERT_TRUE(c.host.PickSaveFile("", "txt", "", file));
    EXPECT_EQ(file, dir + "/new.txt");  // the default extension added
    ASSERT_TRUE(c.host.PickSaveFile("", "txt", "", file));
    EXPECT_EQ(file, dir + "/sub/x.csv");
    ASSERT_TRUE(c.host.PickSaveFile("", "txt", "", file));  // existing: no question
    EXPECT_EQ(file, dir + "/a.txt");
    EXPECT_FALSE(c.host.PickSaveFile("", "txt", "", file));  // a folder
  }
  {
    // Accepted folders come back ending in "/". With dir + "/sub" as the root, the root itself is
    // allowed, but dir, which lies above it, is refused.
    Console c("sub\nsub/deep/\n/\nnone\na.txt\nsub\n" + dir + "\n");
    std::string folder;
    ASSERT_TRUE(c.host.PickFolder("", folder));
    EXPECT_EQ(folder, dir + "/sub/");
    ASSERT_TRUE(c.host.PickFolder("", folder));
    EXPECT_EQ(folder, dir + "/sub/deep/");
    ASSERT_TRUE(c.host.PickFolder("", folder));
    EXPECT_EQ(folder, "/");
    EXPECT_FALSE(c.host.PickFolder("", folder));           // missing
    EXPECT_FALSE(c.host.PickFolder("", folder));           // a file
    ASSERT_TRUE(c.host.PickFolder(dir + "/sub", folder));  // the root itself
    EXPECT_EQ(folder, dir + "/sub/");
    EXPECT_FALSE(c.host.PickFolder(dir + "/sub", folder));  // above the root
    EXPECT_EQ(c.out.str().find(Utf8(u8"フォルダ名を入力してください。\n")), 0u);
  }
}

// CRLF, CR and LF each become one LF, so "\n\r" counts as two breaks. The message also gets a
// final LF of its own, which gives the trailing "\n\n".
TEST(ConsoleDialogs, OutputLineBreaksBecomeLineFeeds) {
  Console c("");
  c.host.ShowMessage("a\r\nb\rc\n\rd\r");
  EXPECT_EQ(c.out.str(), "a\nb\nc\n\nd\n\n");
}

// ---------------------------------------------------------------- dialog words

struct ScriptRun {
  // Runs the script with the console host reading `input`.
  ScriptRun(const std::string& script, const std::string& input) : c(input) {
    // The whole script runs inside the constructor. Only それ's value and tag are kept afterwards
    // for the checks.
    Interp in{TestSetup(c.host)};
    in.ProgramFile = "d.mrk";
    in.SourceText = script;
    in.StartRoutine();
    value = in.vSore->Value;
    tag = in.vSore->Tag;
  }
  Console c;
  std::string value, tag;
};

// Numeric answers, including "$1F", get tag "e" and other text gets "s". The cancel value keeps
// its own tag: 7 is "e", 取消 is "s", and for the buttons it is "s". For 二択 and 三択, yes gives 1, no
// gives 0, and an empty line to 三択 gives 2.
TEST(DialogWords, AnswersAndTags) {
  struct Row {
    std::string script;
    std::string input;
    std::string value, tag;
  };
  const std::vector<Row> rows = {
      {"尋ねる"_sj, "123\n", "123", "e"},
      {"尋ねる"_sj, "$1F\n", "$1F", "e"},
      {"尋ねる"_sj, "abc\n", "abc", "s"},
      {"それ=5\n尋ねる"_sj, "\n", "", "e"},  // empty answer: the tag unchanged
      {"ダイアログキャンセルの値=5\n尋ねる"_sj, "", "5", "e"},
      {"ダイアログ初期値=「9」\n尋ねる"_sj, "\n", "9", "e"},
      {"「Q」が「a|b｜c」のどれか尋ねる"_sj, "c\n", "c", "s"},
      {"「Q」が「a|b」のどれか尋ねる"_sj, "zz\n", "zz", "s"},
      {"ダイアログキャンセルの値=7\n「Q」を「a|b」のリストから選択"_sj, "zz\n", "7", "e"},
      {"「Q」を「a\r\nb」のボタンで選択"_sj, "2\n", "b", "s"},
      {"ダイアログキャンセルの値=7\n「Q」を「a」のボタンで選択"_sj, "", "7", "s"},  // text only
      {"「Q」を「」のボタンで選択"_sj, "a\n", "", "s"},                             // like 言う, reads nothing
      {"「t」のメモ記入"_sj, "x\ny\n", "x\r\ny", "s"},
      {"ダイアログキャンセルの値=7\n「t」のメモ記入"_sj, "", "7", "s"},
      {"色選択"_sj, "#0000FF\n", "16711680", "e"},
      {"ダイアログキャンセルの値=「取消」\n色選択"_sj, "blue\n", "取消"_sj, "s"},
      {"二択"_sj, "yes\n", "1", "e"},
      {"三択"_sj, "no\n", "0", "e"},
      {"三択"_sj, "\n", "2", "e"},
  };
  for (const Row& r : rows) {
    ScriptRun run(r.script, r.input);
    EXPECT_EQ(run.value, r.value) << Utf8FromSjis(r.script);
    EXPECT_EQ(run.tag, r.tag) << Utf8FromSjis(r.script);
  }
}

// The button text starts with a line of spaces, and 60 buttons follow. Only b1 to b50 are listed,
// so asking for 51 cancels and それ is left empty.
TEST(DialogWords, ButtonChoicesAreTrimmedAndCutAtFifty) {
  std::string lines;
  for (int i = 1; i <= 60; ++i) lines += "b" + std::to_string(i) + "\r\n";
  ScriptRun run("「Q」を「  \r\n"_sj + lines + "」のボタンで選択"_sj, "51\n");
  EXPECT_EQ(run.value, "");  // there is no 51st button: cancelled
  const std::string out = run.c.out.str();
  EXPECT_NE(out.find("\n1: b1\n"), std::string::npos);
  EXPECT_NE(out.find("\n50: b50\n"), std::string::npos);
  EXPECT_EQ(out.find("51: "), std::string::npos);
}

TEST(DialogWords, FileFiltersAndDefaultExtension) {
  // The console ignores the filter, but the default extension shows it.
  TempDir tmp("moruka-ext-test");
  const std::string dir = tmp.path;
  std::string old = CurrentFolder();
  ASSERT_EQ(chdir(dir.c_str()), 0);
  struct Row {
    std::string arg;
    std::string file;
  };
  // A single extension, with or without its dot, becomes the default, and so does the first
  // pattern of a list that names one extension. A pattern list or a wildcard gives none, so "n" is
  // kept as typed.
  const std::vector<Row> rows = {
      {"txt", "n.txt"},
      {".csv", "n.csv"},
      {"画像|*.png;*.bmp", "n"},  // a list: no default extension
      {"全部|*.*", "n"},          // a wildcard: none either
      {"データ|*.dat|全て|*.*", "n.dat"},
  };
  for (const Row& r : rows) {
    ScriptRun run("「"_sj + SjisFromUtf8(r.arg) + "」の書込ファイル選択"_sj, "n\n");
    EXPECT_EQ(run.value, dir + "/" + r.file) << r.arg;
  }
  ASSERT_EQ(chdir(old.c_str()), 0);
}

}  // namespace
}  // namespace moruka
