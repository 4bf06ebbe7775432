// The GUI library on first need: the stand-ins that load it, and the wiring
// done once it is loaded.
#include "app/gui_on_demand.h"

#include "base/sjis_literal.h"
#include "core/clipboard.h"
#include "core/errors.h"
#include "core/interp.h"
#include "core/objects.h"

namespace moruka {

namespace {

// Shared loading state. OfferGuiOnDemand fills the first five fields before any load, and TryGui
// sets the rest.
struct OnDemand {
  Vocabulary* words = nullptr;
  int* argc = nullptr;
  char** argv = nullptr;
  bool console = true;
  // Points to where the caller keeps its running interpreter; it is handed to Begin unchanged.
  Interp* const* running = nullptr;
  GuiModule* module = nullptr;
  bool tried = false;   // loading is tried once
  std::string failure;  // why it failed
  bool showWhenLoaded = false;
};

OnDemand& Loader() {
  static OnDemand loader;
  return loader;
}

// Begin runs before the module's families are added. Those families replace the loading routines,
// and module is set last so GuiIfLoaded sees it only once wiring is done.
void Connect(GuiModule& module) {
  OnDemand& g = Loader();
  module.Begin(*g.argc, g.argv, g.console, g.running);
  g.words->Add(module.Families());
  g.words->DropStandIns();
  g.module = &module;
  // A window requested before the load is shown now.
  if (g.showWhenLoaded) module.ShowWindow();
}

// A GUI word before the library is loaded: loads it, then runs the word's
// own routine, which from now on runs directly.
void FirstGuiWord(Interp& in, THashNode& word) {
  LoadedGuiModule();
  const Vocabulary& words = *Loader().words;
  // The first call to LoadedGuiModule has run Connect by this point, so this table entry is
  // already the library's own routine for the word's Id.
  const WordRoutine routine = words.Routines()[static_cast<std::size_t>(word.Id)];
  if (!routine) RaiseError("\"%s\":もるか命令のリンク切れ。作者へ報告を！"_sj, {word.Name});
  // Words marked as window words get the host's window system ready before they run.
  if (words.WindowWords()[static_cast<std::size_t>(word.Id)]) in.host().PrepareWindowSystem();
  routine(in, word);
}

// Objects before the library is loaded: the first use loads it.
class LoadingObjects : public ObjectAccess {
 public:
  // Each call forwards to the loaded library's objects, so the first call triggers the load.
  std::string ReadProperty(Interp& in, const std::string& object, const std::string& property) override {
    return LoadedGuiModule().Objects().ReadProperty(in, object, property);
  }
  void WriteProperty(Interp& in, const std::string& object, const std::string& property,
                     const std::string& value) override {
    LoadedGuiModule().Objects().WriteProperty(in, object, property, value);
  }
  std::string ReadValue(Interp& in, const THashNode& object) override {
    return LoadedGuiModule().Objects().ReadValue(in, object);
  }
  void WriteValue(Interp& in, const THashNode& object, const std::string& value) override {
    LoadedGuiModule().Objects().WriteValue(in, object, value);
  }
  std::size_t PropertyNameAt(std::string_view text) const override {
    return LoadedGuiModule().Objects().PropertyNameAt(text);
  }
};

class LoadingClipboard : public TextClipboard {
 public:
  std::string Text() override { return LoadedGuiModule().Clipboard().Text(); }
  void SetText(const std::string& text) override { LoadedGuiModule().Clipboard().SetText(text); }
};

}  // namespace

// One shared instance for the whole program.
ObjectAccess& ObjectsOnDemand() {
  static LoadingObjects objects;
  return objects;
}

TextClipboard& ClipboardOnDemand() {
  static LoadingClipboard clipboard;
  return clipboard;
}

// Must run before any GUI word, object or clipboard use. The pointers stored here must stay valid
// until the library is loaded.
void OfferGuiOnDemand(Vocabulary& words, int& argc, char** argv, bool console, Interp* const* running) {
  OnDemand& g = Loader();
  g.words = &words;
  g.argc = &argc;
  g.argv = argv;
  g.console = console;
  g.running = running;
  words.StandInForModuleWords(FirstGuiWord);
}

GuiModule* TryGui(std::string& error) {
  OnDemand& g = Loader();
  // Loading is tried once: after a failure, later calls return null with the same reason and do
  // not retry.
  if (!g.tried) {
    g.tried = true;
    if (GuiModule* module = FindGuiModule(g.failure)) Connect(*module);
  }
  error = g.failure;
  return g.module;
}

GuiModule& LoadedGuiModule() {
  std::string error;
  if (GuiModule* module = TryGui(error)) return *module;
  // A failed load becomes a script error that carries the loader's reason.
  RaiseError("ウィンドウ機能のライブラリを読み込めません。理由は、"_sj + error);
}

// Never starts a load.
GuiModule* GuiIfLoaded() { return Loader().module; }

// Without the library, the request is remembered and Connect shows the window once loading
// succeeds.
void ShowWindowOnceLoaded() {
  if (GuiModule* module = GuiIfLoaded())
    module->ShowWindow();
  else
    Loader().showWhenLoaded = true;
}

// Does nothing when the library was never loaded.
void EndGui() {
  if (GuiModule* module = GuiIfLoaded()) module->End();
}

}  // namespace moruka
