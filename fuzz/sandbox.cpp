// The sandbox's vocabulary: the compute-only families of the program and
// 表示 without its file target.
#include "sandbox.h"

#include <vector>

#include "app/families.h"
#include "base/sjis_literal.h"
#include "words/vocabulary.h"

namespace moruka {

namespace {
// 表示 without its file target: evaluates and shows.
void ShowOnly(Interp& in, THashNode&) { in.host().Output(in.GetArgText()); }

const WordDef kShowWords[] = {{"表示"_sj, ShowOnly}};
const WordFamily kShowFamily{"sandbox output", kShowWords, kNoState, kComputeOnly};
}  // namespace

const WordSource& SandboxWords() {
  static const Vocabulary words = [] {
    std::vector<const WordFamily*> chosen{&kShowFamily};
    for (const WordFamily* f : StandardFamilies())
      if (f->computeOnly) chosen.push_back(f);
    return Vocabulary(chosen);
  }();
  return words;
}

}  // namespace moruka
