// The editor link's macros, with a fake transport, at a debugger stop: what
// each macro shows or sends, and break ending the run through its exit
// handler with nothing more of the stopped line run.
#include "debugger/editor_link.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/sjis_literal.h"
#include "core/interp.h"
#include "debugger/debugger.h"
#include "fake_host.h"
#include "test_words.h"

namespace moruka {
namespace {

class FakeDde : public DdeEndpoint {
 public:
  std::vector<std::string> sent;  // "service/topic/command"
  bool takes = true;
  std::unique_ptr<DdeServing> ServeTopic(Interp&, const std::string&,
                                         std::function<void(const std::string&)>) override {
    return nullptr;
  }
  bool Send(Interp&, const std::string& service, const std::string& topic, const std::string& command) override {
    sent.push_back(service + "/" + topic + "/" + command);
    return takes;
  }
};

// Runs the macros at the stop of line 3.
class MacroFace : public DebugFace {
 public:
  MacroFace(FakeDde& dde, std::vector<std::string> macros) : dde_(dde), macros_(std::move(macros)) {}
  DebugAnswer Show(Debugger& d, StopReason) override {
    for (const std::string& m : macros_) RunEditorMacro(d.Run(), dde_, m);
    return DebugAnswer::kContinue;
  }

 private:
  FakeDde& dde_;
  std::vector<std::string> macros_;
};

struct LinkRun {
  FakeHost host;
  Interp in{TestSetup(host)};
  FakeDde dde;
  MacroFace face;
  Debugger debugger{in, &face};
  explicit LinkRun(std::vector<std::string> macros, bool editorTakes = true) : face(dde, std::move(macros)) {
    dde.takes = editorTakes;
    in.ProgramFile = "s.mrk";
    in.SourceText = "後始末に終了処理設定\nA=1\n「後」を表示\nC=3\nおわり\n*後始末\n「片付け」と言う\n"_sj;
    debugger.AddBreakpoint("s.mrk", 3);
    in.StartRoutine();
  }
  std::string Value(const char* name) {
    THashNode* w = in.Words.Find(name, true);
    return w ? w->Value.str() : "(none)";
  }
};

TEST(EditorLink, LineShowsOrSendsTheRunningLine) {
  struct Case {
    std::string macro;
    std::vector<std::string> messages, sent;
  } cases[] = {
      {"line", {"実行ライン:3"_sj}, {}},
      {"line razozov", {}, {"razozov/command/row 3"}},
      {"  line\r\n   razozov ", {}, {"razozov/command/row 3"}},
      {"line other", {}, {}},
      {"linex", {}, {}},
      {"LINE", {}, {}},
      {"", {}, {}},
  };
  for (const Case& c : cases) {
    LinkRun r({c.macro});
    EXPECT_EQ(r.host.messages, c.messages) << c.macro;
    EXPECT_EQ(r.dde.sent, c.sent) << c.macro;
    EXPECT_EQ(r.host.outputs, std::vector<std::string>{"後"_sj}) << c.macro;  // the run went on
    EXPECT_EQ(r.Value("C"), "3") << c.macro;
  }
}

TEST(EditorLink, BreakRunsTheExitHandlerAndEndsTheRun) {
  // Whether the editor takes the row or not, the run ends.
  for (bool editorTakes : {true, false}) {
    LinkRun r({"break razozov"}, editorTakes);
    EXPECT_EQ(r.dde.sent, std::vector<std::string>{"razozov/command/row 3"});
    EXPECT_EQ(r.host.messages, std::vector<std::string>{"片付け"_sj});
    EXPECT_EQ(r.Value("A"), "1");
    EXPECT_TRUE(r.host.outputs.empty());  // nothing of the stopped line ran
    EXPECT_EQ(r.Value("C"), "(none)");
    EXPECT_TRUE(r.in.StopRequested);
  }
}

}  // namespace
}  // namespace moruka
