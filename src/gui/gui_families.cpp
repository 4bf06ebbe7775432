// The GUI families, in registration order, for the program's list (main.cpp).
#include "gui/gui_families.h"

#include "core/host_api.h"
#include "core/objects.h"
#include "gui/clipboard.h"
#include "gui/draw_words.h"
#include "gui/form_position_words.h"
#include "gui/image_file_words.h"
#include "gui/image_filter_words.h"
#include "gui/image_load.h"
#include "gui/image_target.h"
#include "gui/kind_words.h"
#include "gui/menu_words.h"
#include "gui/module.h"
#include "gui/object_words.h"
#include "gui/picture_words.h"
#include "gui/properties.h"
#include "gui/timer_words.h"
#include "gui/tray_words.h"

namespace moruka {

std::span<const WordFamily* const> GuiFamilies() {
  static const WordFamily* const kFamilies[] = {&kObjectFamily, &kTimerFamily, &kFormPositionFamily, &kTrayFamily,
                                                 &kDrawFamily,   &kScreenFamily, &kPictureFamily, &kImageFilterFamily,
                                                 &kImageFileFamily, &kMenuFamily, &kKindWordsFamily};
  // The interpreter reaches objects through the same library.
  static const bool wired = (SetDefaultObjectAccess(&GuiObjectAccess()), SetClipboard(&GuiClipboard()),
                             SetImageObjectLookup(PictureOfObject), true);
  (void)wired;
  return kFamilies;
}

void KeepWindowsResponsive(Interp& in) {
  SetBusyHook(in, [] { moruka_gui_module()->Pump(GuiPump::kBusy); });
}

}  // namespace moruka
