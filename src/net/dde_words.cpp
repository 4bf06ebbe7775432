// DDE送信 and DDEサーバー作成, on the DDE transport (net/dde_transport.h).
//
// A run listens from its first DDEサーバー作成 on; a command that arrives
// on a topic runs the topic's label like a TCP handler, with DDE文字列 set
// as it starts.
#include "base/sjis.h"
#include "core/host_api.h"
#include "net/dde_frame.h"
#include "net/dde_transport.h"
#include "net/net_families.h"
#include "net/net_wait.h"
#include "packaging/security.h"
#include "platform/encoding.h"
#include "platform/launcher.h"
#include "platform/paths.h"

namespace moruka {

namespace {

constexpr std::size_t kMaxTopics = 10;

// The script's topics; a wait goes on while there is one.
class DdeState : public FamilyState {
 public:
  explicit DdeState(Interp& in) : topics(in) {}
  bool CanDeliverEvents() const override { return topics.Count() > 0; }
  DdeTopics topics;
};

[[noreturn]] void Fail(const std::string& server, const std::string& topic, const std::string& why) {
  RaiseError("サーバー\"%s\"トピック\"%s\"でエラー。"_sj + why, {server, topic});
}

// DDEファイル名: a program with its parameters, started on its own (no shell).
void StartServerProgram(const std::string& command) {
  const std::string whole = Trim(command);
  std::string program, params;
  if (!whole.empty() && whole[0] == '"') {
    const std::size_t close = whole.find('"', 1);
    program = whole.substr(1, close == std::string::npos ? std::string::npos : close - 1);
    if (close != std::string::npos) params = Trim(whole.substr(close + 1));
  } else {
    const std::size_t space = whole.find(' ');
    program = whole.substr(0, space);
    if (space != std::string::npos) params = Trim(whole.substr(space + 1));
  }
  LaunchCommand c{NativePath(program), NativeNameFromSjis(params), NativePath(whole), std::string()};
  if (IsExecutableFile(c.program)) c.found = c.program;
  const std::vector<std::string> argv = PlanLaunch(c);
  if (!argv.empty()) StartOnItsOwn(argv);
}

// DDE送信 (server ?の, topic ?に, command ?を)
void Send(Interp& in, THashNode& word) {
  Args a(in, word);
  const std::string server = a.Text(0), topic = a.Text(1), command = a.Text(2);
  THashNode* program = FindWord(in, "DDEファイル名"_sj);
  const std::string start = program ? Trim(program->Value.str()) : std::string();
  std::function<void()> startServer;
  if (!start.empty() && !SecurityRefusesAtHigh(in, "\"" + start + "\"を起動します。"_sj))
    startServer = [start] { StartServerProgram(start); };
  switch (DdeSend(in, server, topic, command, startServer)) {
    case DdeSendEnd::kTaken:
      return;
    case DdeSendEnd::kNoLink:
      Fail(server, topic, "リンク出来ませんでした。"_sj);
    case DdeSendEnd::kNoAnswer:
      Fail(server, topic, "コマンドの送信に失敗"_sj);
  }
}

// DDEサーバー作成 (label ?を呼ぶ, topic ?という)
void CreateServer(Interp& in, THashNode& word) {
  Args a(in, word);
  const std::string self = "自身"_sj;
  const std::string topic = Trim(a.Text(1));
  THashNode* label = FindWord(in, LabelName(in, a.Raw(0)));
  if (!label || label->Kind != kLabel) Fail(self, topic, "ジャンプ先ラベルが見つかりません。"_sj);
  PrepareSockets(in);  // the listener's timer needs the event loop
  DdeState& s = State<DdeState>(in);
  if (s.topics.Count() >= kMaxTopics) Fail(self, topic, "これ以上サーバーを立ち上げられません。"_sj);
  // "command" is the editor link's topic.
  std::string why;
  if (!dde::IsTopicName(topic) || AsciiUpper(topic) == "COMMAND" || s.topics.Serves(topic) || !s.topics.Listen(why))
    Fail(self, topic, "サーバー作成に失敗"_sj);
  const Pos target = label->Target;
  s.topics.Add(topic, [&in, target](const std::string& command) {
    RunHandler(
        in, target,
        {[&in, command] { SetVariable(in, &FindOrCreateVariable(in, "DDE文字列"_sj, kTagText), command, kTagText); },
         nullptr});
  });
}

const WordDef kWords[] = {
    {"DDE送信"_sj, Send},
    {"DDEサーバー作成"_sj, CreateServer},
};

}  // namespace

const WordFamily kDdeFamily{"dde", kWords, kNoState, kActsOutside};

}  // namespace moruka
