// Every interpreter of these unit tests knows the standard word families.
#include "test_words.h"

#include <gtest/gtest.h>

#include "app/families.h"
#include "core/interp.h"
#include "fake_host.h"
#include "packaging/bundle.h"
#include "words/vocabulary.h"

namespace moruka {

InterpConfig TestSetup(Host& host) {
  // Static, so the address placed in the returned config stays valid after return; it is built on
  // the first call and then shared by every interpreter this sets up.
  static const Vocabulary words(StandardFamilies());
  return {.host = host, .words = &words, .bundles = &BundleRoad()};
}

std::vector<std::string> RunWithWord(const char* name, WordRoutine routine, const std::string& script) {
  const WordDef defs[] = {{name, routine}};
  const WordFamily family{"test", defs, kNoState, kComputeOnly};
  std::vector<const WordFamily*> list{&family};
  for (const WordFamily* f : StandardFamilies()) list.push_back(f);
  Vocabulary words(list);
  FakeHost host;
  {
    Interp in{{.host = host, .words = &words}};
    in.ProgramFile = "s.mrk";
    in.SourceText = script;
    in.StartRoutine();
    // The streamed message is built only when the check fails, so errorLogs[0] is read only when
    // at least one error was logged.
    EXPECT_TRUE(host.errorLogs.empty()) << host.errorLogs[0];
  }
  return host.messages;
}

}  // namespace moruka
