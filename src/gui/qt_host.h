// The GUI host: the user is reached through the main window and Qt dialogs.
//
// Texts arrive as CP932 and are converted at this edge. The error dialog is
// created with the host and placed over the main window as it stands then.
#pragma once
#include <QPointer>
#include <string>

#include "core/host.h"
#include "gui/error_dialog.h"
#include "gui/main_window.h"

namespace moruka {

class QtHost : public Host {
 public:
  explicit QtHost(TfrmMoru& main_window);
  ~QtHost() override;
  QtHost(const QtHost&) = delete;
  QtHost& operator=(const QtHost&) = delete;

  void ShowMessage(const std::string& text) override;
  bool AskYesNo(const std::string& text, const std::string& caption) override;
  YesNoCancel AskYesNoCancel(const std::string& text, const std::string& caption) override;
  bool AskLine(const std::string& prompt, const std::string& initial, std::string& answer) override;
  void Output(const std::string& text) override;
  ErrorChoice ShowErrorDialog(const std::string& log, bool debug_button) override;
  void PumpEvents() override;
  void ShowMainWindow() override;
  void CloseMainWindow() override;
  bool IsConsole() const override { return false; }

 private:
  TfrmMoru& main_;
  // Owned by the main window, which may go first.
  QPointer<TfrmError> error_dialog_;
};

}  // namespace moruka
