// The expression evaluator and the term reader on arbitrary text, and the
// compiled plans against them: wherever a plan runs, its result and kind
// must be the reader's.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "base/sjis.h"
#include "base/sjis_literal.h"
#include "sandbox.h"

namespace {

std::unique_ptr<moruka::Sandbox> NewBox() {
  auto b = std::make_unique<moruka::Sandbox>();
  // Variables of each kind for the texts to read: numbers (one with its
  // spelling kept), a text, a table and a dictionary.
  b->in.SourceText =
      "A=5\r\nB=\"x\"\r\nC=007\r\nN=A*3\r\nT=\"1,2\\n3,4\"\r\nD=\"k=1\"\r\n"_sj
      "Dを辞書として扱う\r\n"_sj;
  b->in.StartRoutine();
  return b;
}

// The plan's reading of a text, checked against the reader's own.
void CompareWithPlan(moruka::Interp& in, const std::string& text, bool asTerm) {
  std::string planned;
  long long integer = moruka::Interp::kNoInteger;
  moruka::TextPtr program = moruka::MakeProgramText(text);
  // Plans are made on a text's second evaluation.
  in.PlannedValue(program, asTerm, planned);
  if (!in.PlannedValue(program, asTerm, planned, asTerm ? &integer : nullptr)) return;
  if (integer != moruka::Interp::kNoInteger) planned = moruka::IntText(integer);
  const std::string plannedKind = in.LastKind;
  std::string read;
  try {
    read = asTerm ? in.EvaluateTermUnplanned(moruka::MakeText(text)) : in.EvaluateExpressionText(text);
  } catch (...) {
    std::abort();  // the plan gave a value where the reader fails
  }
  if (read != planned || in.LastKind != plannedKind) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::unique_ptr<moruka::Sandbox> box = NewBox();
  std::string text(reinterpret_cast<const char*>(data), size);
  for (int pass = 0; pass < 4; ++pass) {
    try {
      if (pass == 0)
        box->in.EvaluateExpressionText(text);
      else if (pass == 1)
        box->in.EvaluateTerm(text);
      else
        CompareWithPlan(box->in, text, pass == 2);
    } catch (const moruka::EMoru&) {
    } catch (const moruka::EPlain&) {
    } catch (const moruka::RunStopped&) {
      // The text ended the run (終わる read as a value): the run loop would
      // take this; the next input gets a fresh interpreter.
      box = NewBox();
      return 0;
    }
  }
  box->in.ArgStack.clear();
  return 0;
}
