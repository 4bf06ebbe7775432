// The main of the test programs that run scripts with every word family,
// the GUI ones included, on Qt's offscreen platform.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <vector>

#include "app/families.h"
#include "gui/host/clipboard.h"
#include "gui/host/gui_families.h"
#include "gui/objects/properties.h"
#include "packaging/bundle.h"
#include "test_words.h"
#include "words/vocabulary.h"

namespace moruka {

InterpConfig TestSetup(Host& host) {
  static const Vocabulary words = [] {
    std::vector<const WordFamily*> families;
    for (const WordFamily* f : StandardFamilies()) families.push_back(f);
    for (const WordFamily* f : GuiFamilies()) families.push_back(f);
    return Vocabulary(families);
  }();
  return {.host = host,
          .words = &words,
          .objects = &GuiObjectAccess(),
          .clipboard = &GuiClipboard(),
          .bundles = &BundleRoad()};
}

}  // namespace moruka

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
