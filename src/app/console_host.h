// The console host: the user is reached through the standard streams.
//
// Every message is written to standard output in UTF-8 with a line feed;
// questions print their message and read one line of standard input through
// one shared buffered reader that lets events run while it waits; the error
// dialog becomes the whole error log on standard error and ends the run.
// Qt stays out of this file: pumping events and resolving font names are
// handed in as functions.
#pragma once
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "core/host.h"
#include "platform/line_reader.h"

namespace moruka {

class ConsoleHost : public Host {
 public:
  // Standard input (std::cin) is read from its file descriptor, polled so
  // events keep running; any other stream is read as it is (tests).
  explicit ConsoleHost(std::function<void()> pump_events, std::istream& in = std::cin, std::ostream& out = std::cout,
                       std::ostream& err = std::cerr);

  // Resolves the font text typed at the font picker ("face|style|size"); false when none.
  using FontResolver = std::function<bool(const std::string& spec, FontChoice& font)>;
  void SetFontResolver(FontResolver resolver) { font_resolver_ = std::move(resolver); }

  void ShowMessage(const std::string& text) override;
  void ShowStartupFailure(const std::string& text) override;
  void ShowNotice(const std::string& text) override { ShowStartupFailure(text); }
  // Printed as a message; the console shows no caption.
  void ShowWarning(const std::string& text, const std::string&) override { ShowMessage(text); }
  bool AskYesNo(const std::string& text, const std::string& caption) override;
  YesNoCancel AskYesNoCancel(const std::string& text, const std::string& caption) override;
  bool AskLine(const std::string& prompt, const std::string& initial, std::string& answer) override;
  bool AskList(const std::string& message, const std::vector<std::string>& choices, const std::string& initial,
               bool editable, std::string& answer) override;
  bool AskButtons(const std::string& message, const std::vector<std::string>& choices, std::string& answer) override;
  SecurityAnswer AskSecurity(const std::string& question) override;
  bool EditMemo(const std::string& text, std::string& answer, const std::string& caption) override;
  bool PickColour(int64_t& colour) override;
  bool PickFont(FontChoice& font) override;
  bool PickOpenFiles(const std::string& filter, const std::string& initial, std::vector<std::string>& files) override;
  bool PickSaveFile(const std::string& filter, const std::string& defaultExt, const std::string& initial,
                    std::string& file) override;
  bool PickFolder(const std::string& root, std::string& folder) override;
  // The progress window has no console form: it prints nothing.
  void ShowProgress(const std::string&, std::function<void()>) override {}
  void SetProgressMessage(const std::string&) override {}
  void SetProgress(int64_t, int64_t) override {}
  void CloseProgress() override {}
  void Output(const std::string& text) override;
  ErrorChoice ShowErrorDialog(const std::string& log, bool debug_button) override;
  void PumpEvents() override;
  void ShowMainWindow() override {}
  // The run is ending: the questions waiting for their line now give up
  // (questions asked later, by the exit handler, read as usual).
  void CloseMainWindow() override { ++closes_; }
  bool IsConsole() const override { return true; }

  // The debugger's prompt: a CP932 text on standard error (UTF-8), flushed,
  // and one line of standard input; false at end of input.
  void WriteDebugText(const std::string& sjis);
  bool ReadDebugLine(std::string& sjis) { return ReadLine(sjis); }

 private:
  // Writes a CP932 text and a line feed to standard output.
  void WriteLine(const std::string& sjis);
  // Reads one line as CP932 (`name`: as a file name, ScriptPath); false at
  // end of input or when the run ended.
  bool ReadLine(std::string& sjis, bool name = false);
  // Prints the prompt and reads a line trimmed; false when it is empty or
  // input ended (the pickers' cancel).
  bool AskTrimmed(const char* prompt, std::string& answer, bool name = false);
  // Prints the numbered choices and reads the line that picks one: true with
  // the choice, or false with the line read in `line` (`read` false at end
  // of input).
  bool ReadChoice(const std::vector<std::string>& choices, std::string& choice, std::string& line, bool& read);

  std::function<void()> pump_events_;
  std::ostream& out_;
  std::ostream& err_;
  int closes_ = 0;  // how often the run was ended
  LineReader reader_;
  FontResolver font_resolver_;
};

}  // namespace moruka
