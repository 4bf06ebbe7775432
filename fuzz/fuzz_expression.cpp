// The expression evaluator and the term reader on arbitrary text.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "sandbox.h"

namespace {

std::unique_ptr<moruka::Sandbox> NewBox() {
  auto b = std::make_unique<moruka::Sandbox>();
  b->in.SourceText = "";
  b->in.StartRoutine();
  return b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::unique_ptr<moruka::Sandbox> box = NewBox();
  std::string text(reinterpret_cast<const char*>(data), size);
  for (int pass = 0; pass < 2; ++pass) {
    try {
      if (pass == 0) box->in.EvaluateExpressionText(text);
      else box->in.EvaluateTerm(text);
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
