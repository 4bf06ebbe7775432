// Facts about the machine that registration turns into system variables.
// The app fills them (the GUI toolkit knows the screen and the palette);
// the words layer only reads them.
#pragma once
#include <array>

#include "base/export.h"

namespace moruka {

struct MachineInfo {
  // Without a display: the offscreen screen that console windows live on.
  int screenWidth = 800;
  int screenHeight = 600;
  // Colours as 0x00BBGGRR: menu (4), desktop (1), active caption (2),
  // inactive caption (3), highlight (13).
  std::array<unsigned, 5> colours = {0xC0C0C0, 0x808000, 0x800000, 0x808080, 0x800000};
};

MORUKA_API MachineInfo& Machine();

}  // namespace moruka
