// The debug adapter: requests in, responses and events out, over the same
// debugger core as the window and the console prompt.
#include "debugger/dap_server.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <deque>
#include <ext/stdio_filebuf.h>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "base/sjis.h"
#include "core/interp.h"
#include "debugger/debugger.h"
#include "platform/encoding.h"
#include "platform/frames.h"
#include "platform/paths.h"

namespace moruka::dap {

using json = nlohmann::json;

namespace {

// The variables references of the three scopes; dictionaries follow.
constexpr int kLocals = 1, kGlobals = 2, kSystem = 3, kFirstDictionary = 4;

// A request's number and command, whatever the client sent.
long long SeqOf(const json& request) {
  // Looks up "seq" only in an object: a missing, non-integer or non-object value gives 0, so a
  // response to a malformed frame still carries a request_seq.
  auto it = request.is_object() ? request.find("seq") : request.end();
  return it != request.end() && it->is_number_integer() ? it->get<long long>() : 0;
}

// Gives an empty command for anything but a string "command", so such a request falls through
// every comparison to the unsupported or not-a-request answers.
std::string CommandOf(const json& request) {
  auto it = request.is_object() ? request.find("command") : request.end();
  return it != request.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The way to the client, shared by the reader, the output forwarders and
// the interpreter's thread.
struct Channel {
  // The duplicate of the process's original standard output, made by Redirect; every message goes
  // here, because descriptor 1 itself becomes a pipe to the output forwarders. It stays -1 until
  // Redirect runs.
  int outFd = -1;
  // Serializes Send, so the seq numbers and the bytes of whole frames from the reader, both
  // forwarders and the interpreter's thread never interleave.
  std::mutex sending;
  // One number per message of any kind, counted up under `sending`; it is used up even when the
  // write then fails.
  long long seq = 1;

  // Guards `requests` and `ended`; `ready` is signalled whenever either changes.
  std::mutex queued;
  std::condition_variable ready;
  std::deque<json> requests;
  bool ended = false;  // the client's input ended or broke

  // The dump is compact, keeps non-ASCII as UTF-8 and replaces invalid UTF-8 instead of throwing.
  // The loop repeats write because it may take only part of the frame; a failed write drops the
  // rest of that frame.
  void Send(json message) {
    std::lock_guard<std::mutex> lock(sending);
    message["seq"] = seq++;
    const std::string text = FrameText(message.dump(-1, ' ', false, json::error_handler_t::replace));
    for (std::size_t at = 0; at < text.size();) {
      const ssize_t n = write(outFd, text.data() + at, text.size() - at);
      if (n <= 0) return;  // the client is gone; its input ends too
      at += static_cast<std::size_t>(n);
    }
  }

  void Event(const std::string& name, json body = json::object()) {
    Send({{"type", "event"}, {"event", name}, {"body", std::move(body)}});
  }

  void Respond(const json& request, json body = json::object()) {
    Send({{"type", "response"},
          {"request_seq", SeqOf(request)},
          {"success", true},
          {"command", CommandOf(request)},
          {"body", std::move(body)}});
  }

  void Fail(const json& request, const std::string& message) {
    Send({{"type", "response"},
          {"request_seq", SeqOf(request)},
          {"success", false},
          {"command", CommandOf(request)},
          {"message", message}});
  }

  // Wakes every waiting Take, so the loops in Serve and Show can see that nothing more will come.
  void End() {
    std::lock_guard<std::mutex> lock(queued);
    ended = true;
    ready.notify_all();
  }

  // The next request; false once input ended and nothing is left. Without
  // `wait`, false when none is queued.
  bool Take(json& request, bool wait) {
    // After waking, emptiness is checked rather than `ended`, so requests queued before the input
    // ended are still handed out, in order, before false is returned.
    std::unique_lock<std::mutex> lock(queued);
    if (wait) ready.wait(lock, [this] { return ended || !requests.empty(); });
    if (requests.empty()) return false;
    request = std::move(requests.front());
    requests.pop_front();
    return true;
  }

  // True only when the input ended and the queue is drained, so Poll does not stop the run while
  // requests are still waiting to be answered.
  bool Ended() {
    std::lock_guard<std::mutex> lock(queued);
    return ended && requests.empty();
  }
};

// The reader thread: frames to requests. A frame that is no JSON object
// gets an error response; a broken frame ends the input.
void ReadRequests(const std::shared_ptr<Channel>& channel, int fd) {
  // With exceptions off, json::parse marks bad JSON as discarded; the try block catches failures
  // in reading the stream itself.
  try {
    __gnu_cxx::stdio_filebuf<char> buffer(fd, std::ios::in);
    std::istream in(&buffer);
    std::string body;
    // Any result other than a whole message, whether the end of input or a broken frame, leaves
    // the loop and ends the input.
    while (ReadFrame(in, body) == FrameRead::kMessage) {
      json request = json::parse(body, nullptr, false);
      if (request.is_discarded() || !request.is_object() || !request.contains("command") ||
          !request["command"].is_string()) {
        // A non-object is answered through an empty json, so its response carries request_seq 0
        // and an empty command; an object without a string command gets its own seq echoed.
        channel->Fail(request.is_object() ? request : json(), "not a request");
        continue;
      }
      std::lock_guard<std::mutex> lock(channel->queued);
      channel->requests.push_back(std::move(request));
      channel->ready.notify_all();
    }
  } catch (...) {
    // Nothing crosses the thread: the input just ends.
  }
  // Reached after a normal end and after a caught failure alike, so a Take waiting for requests
  // always wakes up.
  channel->End();
}

// Forwards what the run writes to a descriptor, line by line, as output
// events; once `draining` is set it stops when nothing more is there.
void ForwardOutput(const std::shared_ptr<Channel>& channel, int fd, const char* category,
                   const std::atomic<bool>& draining) {
  // Bytes read but not yet sent; only whole lines go out until the final flush.
  std::string pending;
  // When `all` is false, the end is one past the last newline. If there is none, rfind gives npos
  // and npos + 1 wraps to 0, so nothing is sent. Example: "ab\ncd" sends "ab\n" and keeps "cd".
  auto flush = [&](bool all) {
    const std::size_t end = all ? pending.size() : pending.rfind('\n') + 1;
    if (end == 0 || end > pending.size()) return;
    // A failure in building or sending the event is swallowed; the text is still erased and the
    // thread keeps reading its pipe.
    try {
      channel->Event("output", {{"category", category}, {"output", pending.substr(0, end)}});
    } catch (...) {
    }
    pending.erase(0, end);
  };
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    // While the run goes on, a 50 ms timeout lets the loop notice `draining`. Once draining is
    // set, a zero timeout reads whatever is already buffered and stops at the first empty poll.
    const int ready = poll(&p, 1, draining ? 0 : 50);
    // A failed poll, for example one interrupted by a signal, is simply retried.
    if (ready < 0) continue;
    if (ready == 0) {
      if (draining) break;
      continue;
    }
    char buffer[4096];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    // End of file, once every write end is closed, or a read error ends forwarding.
    if (n <= 0) break;
    pending.append(buffer, static_cast<std::size_t>(n));
    flush(false);
  }
  // A last partial line without a newline is sent before the read end is closed.
  flush(true);
  close(fd);
}

void HearBrokenPipe(int) {}

// Interpreter text is CP932; every name, value and line text sent to the client passes through
// here.
std::string Utf8(const std::string& sjis) { return Utf8FromSjis(sjis); }

// A string argument, or empty.
std::string Text(const json& object, const char* name) {
  auto it = object.find(name);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Only a JSON boolean true counts; a string such as "true" reads as false.
bool Flag(const json& object, const char* name) {
  auto it = object.find(name);
  return it != object.end() && it->is_boolean() && it->get<bool>();
}

// The name part of a client's path, as the debugger keeps breakpoints.
std::string BreakpointFile(const std::string& nativePath) { return FileNamePart(ScriptPath(nativePath)); }

// Speaks the debug protocol. Serve handles requests until a launch and a configurationDone have
// both arrived, then starts the script once through the Runner. During the run the debugger
// reaches the adapter through Attach, Poll and Show, and these take requests from the same Channel
// queue the reader fills. `debugger_` is non-null only between Attach (or Show) and the run's end,
// and Answer refuses stop-only requests without it.
class Adapter : public RunLink, public DebugFace {
 public:
  int Serve(const Runner& run);

  DebugFace& Face() override { return *this; }
  void Attach(Debugger& debugger) override;
  void Poll(bool waiting) override;
  DebugAnswer Show(Debugger& debugger, StopReason why) override;

 private:
  bool Redirect();
  void Before(const json& request);
  int RunLaunched(const Runner& run);
  void EndOutput();
  // A request any time; `stopped` when the run is at a stop.
  void Answer(const json& request, bool stopped);
  void SetBreakpoints(const json& request);
  json StackFrames();
  json Source(const std::string& file);
  json Variables(int reference);
  json Rows(const std::vector<VariableRow>& rows, const std::vector<std::string>& path);
  void Evaluate(const json& request);

  // Shared with the reader and forwarder threads, which hold their own references.
  std::shared_ptr<Channel> channel_ = std::make_shared<Channel>();
  // /dev/null, which replaces standard input for the run and replaces standard output and error
  // once output ends.
  int null_ = -1;
  std::atomic<bool> draining_{false};
  std::vector<std::thread> forwarders_;
  std::string cwd_;  // relative script paths start here

  Launch launch_;
  // `ran_` makes the script run at most once; `disconnected_` ends the request loops in Serve,
  // Poll and Show.
  bool launched_ = false, configured_ = false, ran_ = false, disconnected_ = false;
  // The last lines sent for each file name, kept so Attach can set them when a run begins.
  std::map<std::string, std::vector<int>> pendingBreakpoints_;

  Debugger* debugger_ = nullptr;
  bool entry_ = false;    // the pause asked is the stop on entry
  bool showing_ = false;  // a stop is open (an evaluation may pump)
  // Makes Poll ask the interpreter to stop at most once.
  bool stopAsked_ = false;
  // Each entry is the key path from a scope down to a nested dictionary. The list is cleared at
  // each stop and each evaluation, so a reference is valid only until then.
  std::vector<std::vector<std::string>> dictionaries_;  // by reference from kFirstDictionary
};

// Copies the original stdin and stdout to descriptors 3 or above with close-on-exec, so only the
// protocol uses them and programs started by the script never inherit them. Descriptor 0 then
// reads /dev/null, and 1 and 2 feed pipes read by the forwarders.
bool Adapter::Redirect() {
  const int in = fcntl(0, F_DUPFD_CLOEXEC, 3);
  channel_->outFd = fcntl(1, F_DUPFD_CLOEXEC, 3);
  null_ = open("/dev/null", O_RDWR | O_CLOEXEC);
  int out[2], err[2];
  if (in < 0 || channel_->outFd < 0 || null_ < 0 || pipe2(out, O_CLOEXEC) != 0) return false;
  if (pipe2(err, O_CLOEXEC) != 0) return false;
  // C buffers are written out before descriptors 1 and 2 change beneath them.
  std::fflush(stdout);
  std::fflush(stderr);
  if (dup2(null_, 0) < 0 || dup2(out[1], 1) < 0 || dup2(err[1], 2) < 0) return false;
  // Once these write ends are closed, descriptors 1 and 2 hold the adapter's only copies, so
  // replacing them in EndOutput lets the forwarders read end of file.
  close(out[1]);
  close(err[1]);
  // Lines reach the client as they are written.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  forwarders_.emplace_back(ForwardOutput, channel_, out[0], "stdout", std::cref(draining_));
  forwarders_.emplace_back(ForwardOutput, channel_, err[0], "stderr", std::cref(draining_));
  // The reader is never joined; it ends by itself when the client's input ends.
  std::thread(ReadRequests, channel_, in).detach();
  return true;
}

int Adapter::Serve(const Runner& run) {
  // A client that goes away is seen as a failed write, not a signal; a
  // handler (unlike ignoring it) is not passed on to the programs the script starts.
  std::signal(SIGPIPE, HearBrokenPipe);
  if (!Redirect()) {
    std::perror("moruka --dap");
    return 1;
  }
  json request;
  // Requests are handled one at a time. A json exception while handling one becomes a failed
  // response and does not end the loop.
  while (!disconnected_ && channel_->Take(request, true)) {
    try {
      Before(request);
    } catch (const json::exception& e) {
      channel_->Fail(request, e.what());
    }
    // The run starts right after whichever of launch and configurationDone comes second. Example:
    // initialize, launch, setBreakpoints, configurationDone starts it after the fourth. Afterwards
    // the loop keeps answering requests until a disconnect or the end of input.
    if (launched_ && configured_ && !ran_) {
      ran_ = true;
      const int status = RunLaunched(run);
      // After a disconnect the client is sent neither exited nor terminated.
      if (!disconnected_) {
        channel_->Event("exited", {{"exitCode", status}});
        channel_->Event("terminated");
      }
    }
  }
  // Without a run the forwarders are still running and must be joined here; RunLaunched has
  // already done so otherwise.
  if (!ran_) EndOutput();
  return 0;
}

// A request before and after the run.
void Adapter::Before(const json& request) {
  const std::string command = CommandOf(request);
  const json arguments = request.value("arguments", json::object());
  if (command == "initialize") {
    channel_->Respond(request, {{"supportsConfigurationDoneRequest", true},
                                {"supportsEvaluateForHovers", true},
                                {"supportsTerminateRequest", false}});
    // The initialized event follows the capabilities, as the protocol asks, and invites the
    // client's breakpoints and configurationDone.
    channel_->Event("initialized");
  } else if (command == "launch") {
    // A second launch is refused and `launch_` keeps the first one.
    if (launched_) return channel_->Fail(request, "already launched");
    launch_.program = Text(arguments, "program");
    if (launch_.program.empty()) return channel_->Fail(request, "launch needs a program");
    // Only string entries of "args" are kept; other entries are dropped without a word.
    if (auto args = arguments.find("args"); args != arguments.end() && args->is_array())
      for (const json& a : *args)
        if (a.is_string()) launch_.args.push_back(a.get<std::string>());
    const std::string cwd = Text(arguments, "cwd");
    // This changes the working directory of the whole process. On failure `launched_` stays false,
    // so another launch may follow.
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) return channel_->Fail(request, "cannot enter the folder " + cwd);
    char here[4096];
    // Recorded whether or not a cwd was given, so Source can turn relative paths into absolute
    // ones; a directory longer than the buffer leaves `cwd_` empty.
    if (getcwd(here, sizeof here)) cwd_ = here;
    launch_.stopOnEntry = Flag(arguments, "stopOnEntry");
    launch_.noDebug = Flag(arguments, "noDebug");
    launch_.console = Flag(arguments, "console");
    launched_ = true;
    channel_->Respond(request);
  } else if (command == "configurationDone") {
    configured_ = true;
    channel_->Respond(request);
  } else if (command == "disconnect") {
    disconnected_ = true;
    channel_->Respond(request);
  } else {
    // Reaches Answer with `stopped` false, so before the run only threads and setBreakpoints
    // succeed.
    Answer(request, false);
  }
}

int Adapter::RunLaunched(const Runner& run) {
  int status = 1;
  try {
    status = run(launch_, *this);
  } catch (...) {
    std::fputs("moruka --dap: the run ended by an unexpected failure\n", stderr);
  }
  // Cleared so that requests after the run fail as not stopped.
  debugger_ = nullptr;
  EndOutput();
  return status;
}

// What the run wrote reaches the client before the adapter says it ended.
void Adapter::EndOutput() {
  // Both the C and the C++ streams are flushed into the pipes. Replacing 1 and 2 with /dev/null
  // then closes the pipes' write ends, and `draining_` stops the forwarders at the first empty
  // poll even if another process still holds a write end.
  std::fflush(stdout);
  std::fflush(stderr);
  std::cout.flush();
  std::cerr.flush();
  dup2(null_, 1);
  dup2(null_, 2);
  draining_ = true;
  for (std::thread& t : forwarders_) t.join();
  forwarders_.clear();
}

void Adapter::Attach(Debugger& debugger) {
  debugger_ = &debugger;
  if (launch_.noDebug) return;  // requests are still heard: disconnect ends the run
  // Breakpoints sent before the run take effect from the run's first line.
  for (const auto& [file, lines] : pendingBreakpoints_)
    for (int line : lines) debugger.AddBreakpoint(file, line);
  if (launch_.stopOnEntry) {
    // Makes the next pause stop report "entry" in Show.
    entry_ = true;
    debugger.RequestPause();
  }
}

void Adapter::Poll(bool waiting) {
  // Does nothing before Attach or while Show holds a stop open, since Show reads the queue itself
  // then.
  if (!debugger_ || showing_) return;
  Interp& in = debugger_->Run();
  if ((disconnected_ || channel_->Ended()) && !stopAsked_) {
    stopAsked_ = true;
    in.RequestStop();
    return;
  }
  json request;
  // Answers every queued request without blocking, then lets the run go on.
  while (!disconnected_ && channel_->Take(request, false)) {
    const std::string command = CommandOf(request);
    if (command == "pause") {
      channel_->Respond(request);
      // With `waiting` set the stop opens at once through Open; otherwise the debugger is asked to
      // pause. With noDebug only the response is sent.
      if (launch_.noDebug)
        continue;
      else if (waiting)
        debugger_->Open(StopReason::kPause);
      else
        debugger_->RequestPause();
    } else if (command == "disconnect") {
      channel_->Respond(request);
      disconnected_ = stopAsked_ = true;
      in.RequestStop();
    } else if (command == "continue" || command == "next" || command == "stepIn" || command == "stepOut") {
      // Stepping commands outside a stop are acknowledged and change nothing.
      channel_->Respond(request);  // running already
    } else {
      Answer(request, false);
    }
  }
}

DebugAnswer Adapter::Show(Debugger& debugger, StopReason why) {
  static const std::map<StopReason, const char*> kReasons = {{StopReason::kAsked, "breakpoint"},
                                                             {StopReason::kLineStop, "step"},
                                                             {StopReason::kBreakpoint, "breakpoint"},
                                                             {StopReason::kPause, "pause"},
                                                             {StopReason::kError, "exception"}};
  // With noDebug or after a disconnect the run goes on with no stopped event.
  if (launch_.noDebug || disconnected_) return DebugAnswer::kContinue;
  debugger_ = &debugger;
  const char* reason = entry_ && why == StopReason::kPause ? "entry" : kReasons.at(why);
  entry_ = false;
  // References from the previous stop are dropped; the client asks for variables again after each
  // stopped event.
  dictionaries_.clear();
  channel_->Event("stopped", {{"reason", reason}, {"threadId", 1}, {"allThreadsStopped", true}});
  // Sets `showing_` for the whole stop and clears it on every return path.
  struct Showing {
    bool& flag;
    explicit Showing(bool& f) : flag(f) { flag = true; }
    ~Showing() { flag = false; }
  } showing(showing_);
  static const std::map<std::string, DebugAnswer> kGoOn = {{"continue", DebugAnswer::kContinue},
                                                           {"next", DebugAnswer::kNext},
                                                           {"stepIn", DebugAnswer::kStep},
                                                           {"stepOut", DebugAnswer::kOut}};
  json request;
  // Blocks for requests. Only the four go-on commands or a disconnect end the stop; everything
  // else is answered as at a stop.
  while (channel_->Take(request, true)) {
    const std::string command = CommandOf(request);
    if (auto go = kGoOn.find(command); go != kGoOn.end()) {
      channel_->Respond(request, command == "continue" ? json{{"allThreadsContinued", true}} : json::object());
      return go->second;
    }
    if (command == "disconnect") {
      channel_->Respond(request);
      disconnected_ = true;
      return DebugAnswer::kStop;
    }
    Answer(request, true);
  }
  // The client is gone: the run ends.
  disconnected_ = true;
  return DebugAnswer::kStop;
}

// Order matters: threads, setBreakpoints and pause at a stop are answered at any time. Everything
// else needs a debugger, and outside a stop only stackTrace is allowed.
void Adapter::Answer(const json& request, bool stopped) {
  const std::string command = CommandOf(request);
  try {
    if (command == "threads") {
      channel_->Respond(request, {{"threads", json::array({{{"id", 1}, {"name", "main"}}})}});
    } else if (command == "setBreakpoints") {
      SetBreakpoints(request);
    } else if (command == "pause" && stopped) {
      channel_->Respond(request);
    } else if (!debugger_ || (!stopped && command != "stackTrace")) {
      channel_->Fail(request, command + ": the run is not stopped");
    } else if (command == "stackTrace") {
      json frames = StackFrames();
      const std::size_t total = frames.size();
      // All frames are sent at once; totalFrames is their count.
      channel_->Respond(request, {{"stackFrames", std::move(frames)}, {"totalFrames", total}});
    } else if (command == "scopes") {
      json scopes = json::array();
      for (auto [name, reference] :
           {std::pair{"ローカル変数", kLocals}, {"グローバル変数", kGlobals}, {"システム変数", kSystem}})
        scopes.push_back({{"name", name}, {"variablesReference", reference}, {"expensive", false}});
      channel_->Respond(request, {{"scopes", std::move(scopes)}});
    } else if (command == "variables") {
      const json arguments = request.value("arguments", json::object());
      // A missing reference gives 0, which matches no scope or dictionary and lists nothing.
      channel_->Respond(request, {{"variables", Variables(arguments.value("variablesReference", 0))}});
    } else if (command == "evaluate") {
      Evaluate(request);
    } else {
      channel_->Fail(request, "unsupported request: " + command);
    }
  } catch (const json::exception& e) {
    channel_->Fail(request, e.what());
  }
}

void Adapter::SetBreakpoints(const json& request) {
  const json arguments = request.value("arguments", json::object());
  const json source = arguments.value("source", json::object());
  std::string path = Text(source, "path");
  // Breakpoints are keyed by the file name alone, without its folder.
  if (path.empty()) path = Text(source, "name");
  const std::string file = BreakpointFile(path);
  std::vector<int> lines;
  if (auto list = arguments.find("breakpoints"); list != arguments.end() && list->is_array())
    for (const json& b : *list) lines.push_back(b.value("line", 0));
  json answers = json::array();
  for (int line : lines) answers.push_back({{"verified", line > 0}, {"line", line}});
  // During a debugging run the file's old breakpoints are removed first, because each request
  // carries the whole set for that file.
  if (debugger_ && !launch_.noDebug) {
    const std::vector<Breakpoint> had = debugger_->Breakpoints();
    for (const Breakpoint& b : had)
      if (b.file == file) debugger_->RemoveBreakpoint(b.file, b.line);
    for (int line : lines)
      if (line > 0) debugger_->AddBreakpoint(file, line);
  }
  pendingBreakpoints_[file] = lines;
  channel_->Respond(request, {{"breakpoints", std::move(answers)}});
}

json Adapter::Source(const std::string& file) {
  std::string path = NativePath(file);
  // Relative paths are joined to `cwd_`. The name goes through Utf8, while the path is sent as
  // NativePath gives it.
  if (!path.empty() && path[0] != '/' && !cwd_.empty()) path = cwd_ + "/" + path;
  return {{"name", Utf8(FileNamePart(file))}, {"path", path}};
}

// The line the run stopped at, then each call and event of the run stack,
// innermost first.
json Adapter::StackFrames() {
  Interp& in = debugger_->Run();
  json frames = json::array();
  // Frame 0 is the current line, named by its trimmed text. Later frames use their stack index
  // plus 1 as id, so an entry at index 1 gets id 2 and no id repeats 0.
  const int line = debugger_->Line();
  frames.push_back({{"id", 0},
                    {"name", Utf8(Trim(debugger_->LineText(line)))},
                    {"source", Source(in.ProgramFile)},
                    {"line", line},
                    {"column", 1}});
  for (std::size_t i = in.RunStack.Depth(); i-- > 0;) {
    const TRunControl& e = in.RunStack.Peek(i);
    // Other kinds of run-stack entries are not frames.
    if (e.ControlKind != rcCall && e.ControlKind != rcEvent) continue;
    frames.push_back({{"id", i + 1},
                      {"name", Utf8(Debugger::RunControlName(e.ControlKind))},
                      {"source", Source(e.FileName)},
                      {"line", e.Line},
                      {"column", 1}});
  }
  return frames;
}

json Adapter::Rows(const std::vector<VariableRow>& rows, const std::vector<std::string>& path) {
  json list = json::array();
  for (const VariableRow& r : rows) {
    int reference = 0;
    if (r.dictionary) {
      std::vector<std::string> inner = path;
      inner.push_back(r.name);
      dictionaries_.push_back(std::move(inner));
      // Each dictionary row gets the next free reference: the first after a clear is 4, the next
      // 5. Repeated variables requests keep appending until the next clear.
      reference = kFirstDictionary + static_cast<int>(dictionaries_.size()) - 1;
    }
    list.push_back(
        {{"name", Utf8(r.name)}, {"value", Utf8(r.value)}, {"type", Utf8(r.type)}, {"variablesReference", reference}});
  }
  return list;
}

json Adapter::Variables(int reference) {
  static const std::map<int, WordSet> kSets = {
      {kLocals, WordSet::kLocals}, {kGlobals, WordSet::kGlobals}, {kSystem, WordSet::kSystem}};
  // The three scopes list their whole rows, with an empty key path.
  if (auto set = kSets.find(reference); set != kSets.end()) return Rows(debugger_->WholeRows(set->second), {});
  const int index = reference - kFirstDictionary;
  std::vector<VariableRow> rows;
  // A reference out of range, including one left from before a clear, lists nothing instead of
  // failing.
  if (index < 0 || index >= static_cast<int>(dictionaries_.size())) return json::array();
  const std::vector<std::string> path = dictionaries_[static_cast<std::size_t>(index)];
  if (!debugger_->KeyRows(path, rows)) return json::array();
  return Rows(rows, path);
}

void Adapter::Evaluate(const json& request) {
  const json arguments = request.value("arguments", json::object());
  // The client's UTF-8 expression is turned into CP932 for the debugger; the result carries no
  // children.
  const std::string text = SjisFromUtf8(Text(arguments, "expression"));
  std::string value;
  // A hover names whatever is under the mouse: only a word's value is shown,
  // nothing is run.
  if (Text(arguments, "context") != "hover")
    value = debugger_->ValueOf(text);
  else if (!debugger_->FullValue(text, value))
    return channel_->Fail(request, "not a variable");
  // An evaluation may change what the references point at.
  dictionaries_.clear();
  channel_->Respond(request, {{"result", Utf8(value)}, {"variablesReference", 0}});
}

}  // namespace

int Serve(const Runner& run) {
  // Left to the end of the process: the reader thread may still be blocked
  // on the client's input.
  static Adapter* adapter = new Adapter();
  return adapter->Serve(run);
}

}  // namespace moruka::dap
