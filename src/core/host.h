// How the interpreter reaches the user.
//
// The core and the non-GUI word families never include a Qt header: they talk
// to the user through this interface. The GUI host implements it with Qt
// widgets, the console host with standard input and output, and unit tests
// with a scripted fake. Every text crossing it is CP932.
#pragma once
#include <string>
#include <vector>

namespace moruka {

enum class ErrorChoice { Continue, Stop, Debug };
enum class YesNoCancel { Yes, No, Cancel };

class Host {
 public:
  virtual ~Host() = default;

  // A plain message box (言う and the ?「…」 form). The text is already cut
  // to 4095 bytes and its tabs expanded.
  virtual void ShowMessage(const std::string& text) = 0;
  virtual bool AskYesNo(const std::string& text, const std::string& caption) = 0;
  virtual YesNoCancel AskYesNoCancel(const std::string& text, const std::string& caption) = 0;
  // A row of buttons (CP932 labels): the index of the one chosen, or -1 when
  // the dialog is closed without an answer. A host without its own button
  // dialog asks yes or no: the first two buttons.
  virtual int ChooseButton(const std::string& text, const std::vector<std::string>& buttons,
                           const std::string& caption) {
    (void)buttons;
    return AskYesNo(text, caption) ? 0 : 1;
  }
  // Returns false when cancelled.
  virtual bool AskLine(const std::string& prompt, const std::string& initial, std::string& answer) = 0;
  // Text output of 表示 (the GUI host draws it; the console writes it too).
  virtual void Output(const std::string& text) = 0;
  // The error dialog with the whole error log.
  virtual ErrorChoice ShowErrorDialog(const std::string& log, bool debug_button) = 0;
  // Lets pending events run.
  virtual void PumpEvents() = 0;
  // Shows the main window (unless the script keeps it hidden).
  virtual void ShowMainWindow() = 0;
  // Asks the main window to close; the close runs the exit handler first.
  virtual void CloseMainWindow() = 0;
  // True for the console host.
  virtual bool IsConsole() const = 0;
};

}  // namespace moruka
