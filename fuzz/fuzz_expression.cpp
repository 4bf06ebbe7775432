// The expression evaluator and the term reader on arbitrary text.
#include <cstddef>
#include <cstdint>

#include "sandbox.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static moruka::Sandbox* box = [] {
    auto* b = new moruka::Sandbox;
    b->in.SourceText = "";
    b->in.StartRoutine();
    return b;
  }();
  std::string text(reinterpret_cast<const char*>(data), size);
  try {
    box->in.EvaluateExpressionText(text);
  } catch (const moruka::EMoru&) {
  } catch (const moruka::EPlain&) {
  }
  try {
    box->in.EvaluateTerm(text);
  } catch (const moruka::EMoru&) {
  } catch (const moruka::EPlain&) {
  }
  box->in.ArgStack.clear();
  return 0;
}
