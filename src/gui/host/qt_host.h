// The GUI host: the user is reached through the main window and Qt dialogs.
//
// Texts arrive as CP932 and are converted at this edge. Each dialog is a
// fresh window owned by the main window, styled from the run's text settings
// (文字書体, 文字サイズ, 文字色) as they stand when it opens. When the run ends
// while dialogs are open (おわり in a handler), they are closed first. The
// error dialog is created with the host and placed over the main window.
#pragma once
#include <QPointer>
#include <memory>
#include <string>
#include <vector>

#include "core/host.h"
#include "gui/dialogs/dialog_layout.h"
#include "gui/dialogs/error_dialog.h"
#include "gui/dialogs/progress_dialog.h"
#include "gui/host/main_window.h"

class QDialog;

namespace moruka {
class DebugFace;
}

namespace moruka {

class QtHost : public Host {
 public:
  explicit QtHost(TfrmMoru& main_window);
  ~QtHost() override;
  QtHost(const QtHost&) = delete;
  QtHost& operator=(const QtHost&) = delete;

  void ShowMessage(const std::string& text) override;
  void ShowWarning(const std::string& text, const std::string& caption) override;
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
  void ShowProgress(const std::string& message, std::function<void()> onStop) override;
  void SetProgressMessage(const std::string& message) override;
  void SetProgress(int64_t position, int64_t maximum) override;
  void CloseProgress() override;
  void Output(const std::string& text) override;
  ErrorChoice ShowErrorDialog(const std::string& log, bool debug_button) override;
  void PumpEvents() override;
  bool Beep() override;
  void ShowMainWindow() override;
  void CloseMainWindow() override;
  // Closes the modal dialogs of the run that are open.
  void CloseOpenDialogs();
  bool IsConsole() const override { return false; }

  // The dialog text style of the running interpreter (the main window's
  // font and black without one).
  DialogStyle CurrentStyle() const;
  // The progress window while it is shown, else null.
  TfrmProg* Progress() const { return progress_.data(); }
  // The debugger's face on this host: the debug window over the main window.
  std::unique_ptr<DebugFace> MakeDebugFace();
  // Runs a modal dialog, remembered so that the end of the run can close it.
  int Exec(QDialog& dialog);

 private:
  // A question's caption: the one given, or the application title.
  QString Caption(const std::string& caption) const;
  template <class F>
  auto Tracked(QDialog& dialog, F&& run);

  TfrmMoru& main_;
  // Owned by the main window, which may go first.
  QPointer<TfrmError> error_dialog_;
  QPointer<TfrmProg> progress_;
  std::vector<QPointer<QDialog>> open_;
};

}  // namespace moruka
