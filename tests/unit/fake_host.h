// A scripted host for unit tests: records what the interpreter shows.
#pragma once
#include <string>
#include <vector>

#include "core/host.h"

namespace moruka {

class FakeHost : public Host {
 public:
  std::vector<std::string> messages;
  std::vector<std::string> outputs;
  std::vector<std::string> errorLogs;
  ErrorChoice errorChoice = ErrorChoice::Stop;

  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  bool AskYesNo(const std::string&, const std::string&) override { return false; }
  YesNoCancel AskYesNoCancel(const std::string&, const std::string&) override { return YesNoCancel::Cancel; }
  bool AskLine(const std::string&, const std::string&, std::string&) override { return false; }
  void Output(const std::string& text) override { outputs.push_back(text); }
  ErrorChoice ShowErrorDialog(const std::string& log, bool) override {
    errorLogs.push_back(log);
    return errorChoice;
  }
  void PumpEvents() override {}
  void ShowMainWindow() override {}
  void CloseMainWindow() override {}
  bool IsConsole() const override { return true; }
};

}  // namespace moruka
