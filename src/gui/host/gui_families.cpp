// The GUI families, in registration order, for the program's list (main.cpp).
#include "gui/host/gui_families.h"

#include "core/host_api.h"
#include "db/db_words.h"
#include "gui/families/draw_words.h"
#include "gui/families/form_position_words.h"
#include "gui/families/image_file_words.h"
#include "gui/families/image_filter_words.h"
#include "gui/families/kind_words.h"
#include "gui/families/menu_words.h"
#include "gui/families/object_words.h"
#include "gui/families/picture_words.h"
#include "gui/families/printing_words.h"
#include "gui/families/timer_words.h"
#include "gui/families/tray_words.h"
#include "gui/families/window_words.h"
#include "gui/host/module.h"
#include "net/net_families.h"

namespace moruka {

std::span<const WordFamily* const> GuiFamilies() {
  static const WordFamily* const kFamilies[] = {
      &kObjectFamily,    &kTimerFamily,   &kFormPositionFamily, &kTrayFamily,      &kDrawFamily,
      &kScreenFamily,    &kPictureFamily, &kImageFilterFamily,  &kImageFileFamily, &kMenuFamily,
      &kKindWordsFamily, &kWindowFamily,  &kTcpFamily,          &kHttpFamily,      &kDbFamily,
      &kPrintingFamily,  &kMailFamily,    &kFtpFamily,          &kDdeFamily};
  return kFamilies;
}

void KeepWindowsResponsive(Interp& in) {
  SetBusyHook(in, [] { moruka_gui_module()->Pump(GuiPump::kBusy); });
}

}  // namespace moruka
