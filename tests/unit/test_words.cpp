// Every interpreter of the unit tests knows the standard word families.
#include "app/families.h"
#include "packaging/bundle.h"
#include "words/vocabulary.h"

namespace {
const bool kInstalled = [] {
  static const moruka::Vocabulary words(moruka::StandardFamilies());
  moruka::SetDefaultWordSource(&words);
  moruka::InstallBundleHooks();
  return true;
}();
}  // namespace
