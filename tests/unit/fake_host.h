// A scripted host for unit tests: records what the interpreter shows;
// every other dialog counts as cancelled.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "core/host.h"

namespace moruka {

// A Host for tests: every dialog reports cancel or no without blocking, and the messages,
// warnings, output, error logs, security questions and memos it gets are appended to public
// vectors that a test reads after the run.
class FakeHost : public Host {
 public:
  // ShowWarning appends its text here too, so this holds messages and warnings in call order,
  // while warningCaptions holds one caption per warning.
  std::vector<std::string> messages;  // plain messages and warnings
  std::vector<std::string> warningCaptions;
  std::vector<std::string> outputs;
  std::vector<std::string> errorLogs;
  // Every ShowErrorDialog call returns this, so a test sets it before the run to choose how an
  // error is answered.
  ErrorChoice errorChoice = ErrorChoice::Stop;
  // Security questions asked, and the answers to give in order (then No).
  std::vector<std::string> questions;
  // Each AskSecurity call takes one answer from the front; once this is empty, every further
  // question is answered No.
  std::vector<SecurityAnswer> securityAnswers;

  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  void ShowWarning(const std::string& text, const std::string& caption) override {
    messages.push_back(text);
    warningCaptions.push_back(caption);
  }
  bool AskYesNo(const std::string&, const std::string&) override { return false; }
  YesNoCancel AskYesNoCancel(const std::string&, const std::string&) override { return YesNoCancel::Cancel; }
  bool AskLine(const std::string&, const std::string&, std::string&) override { return false; }
  bool AskList(const std::string&, const std::vector<std::string>&, const std::string&, bool, std::string&) override {
    return false;
  }
  bool AskButtons(const std::string&, const std::vector<std::string>&, std::string&) override { return false; }
  // The question is recorded before any answer is chosen, so questions may outnumber the answers
  // given.
  SecurityAnswer AskSecurity(const std::string& question) override {
    questions.push_back(question);
    if (securityAnswers.empty()) return SecurityAnswer::No;
    SecurityAnswer a = securityAnswers.front();
    securityAnswers.erase(securityAnswers.begin());
    return a;
  }
  // Memos shown (caption, text); each counts as cancelled.
  std::vector<std::pair<std::string, std::string>> memos;
  // The caption is stored first and the shown text second; the edited-text output is left
  // untouched.
  bool EditMemo(const std::string& text, std::string&, const std::string& caption) override {
    memos.emplace_back(caption, text);
    return false;
  }
  bool PickColour(int64_t&) override { return false; }
  bool PickFont(FontChoice&) override { return false; }
  bool PickOpenFiles(const std::string&, const std::string&, std::vector<std::string>&) override { return false; }
  bool PickSaveFile(const std::string&, const std::string&, const std::string&, std::string&) override { return false; }
  bool PickFolder(const std::string&, std::string&) override { return false; }
  // The callback is never run.
  void ShowProgress(const std::string&, std::function<void()>) override {}
  void SetProgressMessage(const std::string&) override {}
  void SetProgress(int64_t, int64_t) override {}
  void CloseProgress() override {}
  void Output(const std::string& text) override { outputs.push_back(text); }
  ErrorChoice ShowErrorDialog(const std::string& log, bool) override {
    errorLogs.push_back(log);
    return errorChoice;
  }
  void PumpEvents() override {}
  void ShowMainWindow() override {}
  void CloseMainWindow() override {}
  bool console = true;  // false: answers as a window host does
  bool IsConsole() const override { return console; }
};

}  // namespace moruka
