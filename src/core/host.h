// How the interpreter reaches the user.
//
// The core and the non-GUI word families never include a Qt header: they talk
// to the user through this interface. The GUI host implements it with Qt
// widgets, the console host with standard input and output, and unit tests
// with a scripted fake. Every text crossing it is CP932.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace moruka {

class Interp;

enum class ErrorChoice { Continue, Stop, Debug };
enum class YesNoCancel { Yes, No, Cancel };
// The four answers of the security question.
enum class SecurityAnswer { Yes, No, AllYes, AllNo };

// A picked font: the face as installed, its styles and its size in points
// (0 when none was given).
struct FontChoice {
  std::string face;
  bool bold = false, italic = false, underline = false;
  int size = 0;
};

class Host {
 public:
  virtual ~Host() = default;

  // A plain message box (言う and the ?「…」 form). The text is already cut
  // to 4095 bytes and its tabs expanded.
  virtual void ShowMessage(const std::string& text) = 0;
  // A script that cannot start (missing, unreadable, broken): a message box
  // in the window; the console prints it on standard error.
  virtual void ShowStartupFailure(const std::string& text) { ShowMessage(text); }
  // A note for the user that needs no answer (a refused write): the console
  // prints it on standard error; the window shows nothing.
  virtual void ShowNotice(const std::string& /*text*/) {}
  // A warning box with its own caption (the security warning).
  virtual void ShowWarning(const std::string& text, const std::string& caption) = 0;
  // Yes/no questions; an empty caption is the application title.
  virtual bool AskYesNo(const std::string& text, const std::string& caption) = 0;
  virtual YesNoCancel AskYesNoCancel(const std::string& text, const std::string& caption) = 0;
  // Returns false when cancelled.
  virtual bool AskLine(const std::string& prompt, const std::string& initial, std::string& answer) = 0;
  // A list choice (どれか尋ねる: editable answer field; リストから選択:
  // read-only); `initial` fills the answer field. False when cancelled.
  virtual bool AskList(const std::string& message, const std::vector<std::string>& choices, const std::string& initial,
                       bool editable, std::string& answer) = 0;
  // One button per choice (at most 50, already trimmed); the answer is the
  // chosen choice. False when closed without a choice.
  virtual bool AskButtons(const std::string& message, const std::vector<std::string>& choices, std::string& answer) = 0;
  // The security question with its four answers (closed: No).
  virtual SecurityAnswer AskSecurity(const std::string& question) = 0;
  // The memo editor with `text`; the edited text in `answer`. False when
  // cancelled. An empty caption: the memo's usual one.
  virtual bool EditMemo(const std::string& text, std::string& answer, const std::string& caption) = 0;
  // The pickers; each returns false when cancelled. Colours are red + green
  // × 256 + blue × 65536. Files and folders are absolute; folders end in "/".
  virtual bool PickColour(int64_t& colour) = 0;
  virtual bool PickFont(FontChoice& font) = 0;
  // `filter` is "description|pattern|…"; `initial` the proposed file name.
  virtual bool PickOpenFiles(const std::string& filter, const std::string& initial,
                             std::vector<std::string>& files) = 0;
  // `defaultExt` (without a dot) is added to a name without an extension.
  virtual bool PickSaveFile(const std::string& filter, const std::string& defaultExt, const std::string& initial,
                            std::string& file) = 0;
  // A folder; with a non-empty `root` the user stays under it.
  virtual bool PickFolder(const std::string& root, std::string& folder) = 0;
  // The progress window of long transfers: shown without blocking; `onStop`,
  // when set, enables the stop button. Updates let pending events run.
  virtual void ShowProgress(const std::string& message, std::function<void()> onStop) = 0;
  virtual void SetProgressMessage(const std::string& message) = 0;
  virtual void SetProgress(int64_t position, int64_t maximum) = 0;
  virtual void CloseProgress() = 0;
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
  // Starts the window system if this host starts it on first need; called
  // before the first word that draws, opens a window or reads the screen.
  virtual void PrepareWindowSystem() {}
  // Starts the event loop without a window if this host starts it on first
  // need; called before the first socket.
  virtual void PrepareEventLoop() {}
  // The platform's beep, for when the sound library is missing: the window
  // system's, else the terminal's bell (the console host, false here).
  virtual bool Beep() { return false; }

  // The interpreter this host serves, while it lives: the host's own
  // callbacks (drawing 表示's text, dialog styles) read the run through it.
  Interp* Run() const { return run_; }

 private:
  friend class Interp;
  Interp* run_ = nullptr;
};

}  // namespace moruka
