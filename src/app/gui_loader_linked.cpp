// The GUI library linked into the program (the stand-alone executables'
// stub, which must run wherever it is copied).
#include "app/gui_on_demand.h"

namespace moruka {

GuiModule* FindGuiModule(std::string&) { return moruka_gui_module(); }

}  // namespace moruka
