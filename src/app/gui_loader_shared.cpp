// The GUI library as a shared module beside the program (moruka_gui.so), or
// in the library folder of an installed one (../lib/moruka/moruka_gui.so).
// It resolves the interpreter's symbols against the program itself, which
// exports them.
#include <dlfcn.h>
#include <unistd.h>

#include "app/gui_on_demand.h"

namespace moruka {

namespace {

std::string ProgramFolder() {
  char buf[4096];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "./";
  std::string path(buf, static_cast<std::size_t>(n));
  return path.substr(0, path.rfind('/') + 1);
}

}  // namespace

GuiModule* FindGuiModule(std::string& error) {
  const std::string folder = ProgramFolder();
  for (const std::string& path : {folder + "moruka_gui.so", folder + "../lib/moruka/moruka_gui.so"}) {
    if (access(path.c_str(), F_OK) != 0) continue;
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
      const char* why = dlerror();
      error = why ? why : path;
      return nullptr;
    }
    using Entry = GuiModule* (*)();
    auto entry = reinterpret_cast<Entry>(dlsym(library, "moruka_gui_module"));
    if (!entry) {
      error = path + ": no entry point moruka_gui_module";
      return nullptr;
    }
    return entry();
  }
  error = folder + "moruka_gui.so: not found";
  return nullptr;
}

}  // namespace moruka
