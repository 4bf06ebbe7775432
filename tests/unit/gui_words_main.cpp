// The main of the test programs that run scripts with every word family,
// the GUI ones included, on Qt's offscreen platform.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <vector>

#include "app/families.h"
#include "gui/host/gui_families.h"
#include "words/vocabulary.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  std::vector<const moruka::WordFamily*> families;
  for (const moruka::WordFamily* f : moruka::StandardFamilies()) families.push_back(f);
  for (const moruka::WordFamily* f : moruka::GuiFamilies()) families.push_back(f);
  static const moruka::Vocabulary words(families);
  moruka::SetDefaultWordSource(&words);
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
