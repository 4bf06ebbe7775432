// The console host: the user is reached through the standard streams.
//
// Every message is written to standard output in UTF-8 with a line feed;
// questions print their message and read one line of standard input; the
// error dialog becomes the whole error log on standard error and ends the run.
// Qt stays out of this file: pumping events is handed in as a function.
#pragma once
#include <functional>
#include <iostream>
#include <string>

#include "core/host.h"

namespace moruka {

class ConsoleHost : public Host {
 public:
  explicit ConsoleHost(std::function<void()> pump_events, std::istream& in = std::cin,
                       std::ostream& out = std::cout, std::ostream& err = std::cerr);

  void ShowMessage(const std::string& text) override;
  bool AskYesNo(const std::string& text, const std::string& caption) override;
  YesNoCancel AskYesNoCancel(const std::string& text, const std::string& caption) override;
  int ChooseButton(const std::string& text, const std::vector<std::string>& buttons,
                   const std::string& caption) override;
  bool AskLine(const std::string& prompt, const std::string& initial, std::string& answer) override;
  void Output(const std::string& text) override;
  ErrorChoice ShowErrorDialog(const std::string& log, bool debug_button) override;
  void PumpEvents() override;
  void ShowMainWindow() override {}
  void CloseMainWindow() override {}
  bool IsConsole() const override { return true; }

 private:
  // Writes a CP932 text and a line feed to standard output.
  void WriteLine(const std::string& sjis);
  // Reads one UTF-8 line without its line end; false at end of input.
  bool ReadLine(std::string& utf8);

  std::function<void()> pump_events_;
  std::istream& in_;
  std::ostream& out_;
  std::ostream& err_;
};

}  // namespace moruka
