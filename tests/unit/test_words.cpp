// Every interpreter of these unit tests knows the standard word families.
#include "test_words.h"

#include "app/families.h"
#include "packaging/bundle.h"
#include "words/vocabulary.h"

namespace moruka {

InterpConfig TestSetup(Host& host) {
  static const Vocabulary words(StandardFamilies());
  return {.host = host, .words = &words, .bundles = &BundleRoad()};
}

}  // namespace moruka
