// The GUI library as the program reaches it. Everything that needs Qt sits
// behind this one object, so the program can load the library on first need
// (src/app/gui_on_demand.h): a console script that opens no window, draws
// nothing and reads no clipboard never maps Qt at all. This header names no
// Qt type.
#pragma once
#include <functional>
#include <memory>
#include <span>
#include <string>

namespace moruka {

class DdeEndpoint;
class DebugFace;
class Host;
class Interp;
class ObjectAccess;
class TextClipboard;
struct FontChoice;
struct WordFamily;

// How much of the window system's pending work a pump runs.
enum class GuiPump {
  kBusy,         // repaint and close only: a busy run between words
  kAll,          // everything pending
  kWaitBriefly,  // everything, waiting up to 100 ms for something to come
};

class GuiModule {
 public:
  virtual ~GuiModule() = default;

  // The GUI families, in registration order.
  virtual std::span<const WordFamily* const> Families() = 0;
  virtual ObjectAccess& Objects() = 0;
  virtual TextClipboard& Clipboard() = 0;

  // Before anything else: chooses Qt's platform (the console runs offscreen,
  // a window falls back to offscreen rather than abort) and keeps Qt's own
  // notes off the script's output. argc and argv must outlive the library;
  // `*running` is the interpreter of the run (null outside it), which the
  // main window's close and first drawing reach.
  virtual void Begin(int& argc, char** argv, bool console, Interp* const* running) = 0;
  // Makes the application and the main window if they are not made yet.
  virtual void Ensure() = 0;
  // The main window is made.
  virtual bool Started() const = 0;
  // Makes only the application, for words that need its event loop and no
  // window (sockets); EventLoopRuns tells it runs.
  virtual void EnsureApplication() = 0;
  virtual bool EventLoopRuns() const = 0;
  // The GUI host's start: false when no display could be opened (only the
  // offscreen platform started). Otherwise the desktop's size and colours
  // are read for the system variables.
  virtual bool OpenDisplay() = 0;
  // The GUI host on the main window.
  virtual std::unique_ptr<Host> MakeWindowHost() = 0;
  // The debugger's face for a host this module made: the debug window.
  virtual std::unique_ptr<DebugFace> MakeDebugFace(Host& windowHost) = 0;
  // Shows the main window now, or as soon as it is made.
  virtual void ShowWindow() = 0;
  // 表示 on the main window (console runs, once the window system runs).
  virtual void DrawShownText(Interp& in, const std::string& text) = 0;
  // The installed font a font text names.
  virtual FontChoice ResolveFont(const std::string& spec) = 0;
  // Runs pending events of the window system, if it runs.
  virtual void Pump(GuiPump how) = 0;
  // Runs `work` about every 50 ms in the window system's event loop and in
  // its pumps: the debug adapter's requests reach a window run while it waits.
  virtual void RunEveryTick(std::function<void()> work) = 0;
  // The GUI host's event loop, until the main window closes.
  virtual void Exec() = 0;
  // The main window's client area as a PNG.
  virtual bool SaveSnapshot(const std::string& path) = 0;
  // The DDE transport (the editor link of -debug).
  virtual DdeEndpoint& Dde() = 0;
  // Frees the windows and the application (after the run's interpreter).
  virtual void End() = 0;
};

}  // namespace moruka

// The library's one entry point, looked up by name when it is loaded.
extern "C" moruka::GuiModule* moruka_gui_module();
