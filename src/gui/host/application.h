// The Qt application object and the main window, made on first need: a
// console script that opens no window, draws nothing and reads no clipboard
// never starts the window system, so it starts in a few milliseconds.
#pragma once
#include <functional>
#include <memory>
#include <string>

class QApplication;
class QTranslator;

namespace moruka {

class TfrmMoru;

class GuiApplication {
 public:
  // argc and argv must outlive this object (Qt keeps references to them).
  // `platform` is the Qt platform the application is made on (empty: Qt's
  // own choice); `onWindow` runs once on the main window just after it is made.
  GuiApplication(int& argc, char** argv, std::string platform, std::function<void(TfrmMoru&)> onWindow);
  ~GuiApplication();
  GuiApplication(const GuiApplication&) = delete;
  GuiApplication& operator=(const GuiApplication&) = delete;

  // Makes the application and the main window if they are not made yet.
  void Ensure();
  // Makes only the application (the network words need its event loop, not a window).
  void EnsureApplication();
  // The main window is made.
  bool Started() const { return window_ != nullptr; }
  // The application runs (its event loop can be pumped).
  bool Running() const { return app_ != nullptr; }
  // The main window; makes it first.
  TfrmMoru& Window();
  // Shows the main window now, or as soon as it is made.
  void ShowWindow();

 private:
  int& argc_;
  char** argv_;
  std::string platform_;
  std::function<void(TfrmMoru&)> onWindow_;
  std::unique_ptr<QApplication> app_;
  std::unique_ptr<QTranslator> translator_;
  std::unique_ptr<TfrmMoru> window_;
  bool showWhenMade_ = false;
};

// Starts the process's window system (through its GuiApplication) if it is
// not running yet. Without a GuiApplication (a test that made its own
// QApplication) it does nothing.
void EnsureGui();
// True when Qt's application object exists.
bool GuiRunning();
// True when windows are shown on a screen someone sees (not Qt's offscreen
// or minimal platform, where nobody can touch or close them).
bool WindowsAreSeen();

}  // namespace moruka
