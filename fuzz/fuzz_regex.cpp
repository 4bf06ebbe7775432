// The regular-expression front end: an expression and a subject, split at
// the first NUL byte of the input, through every form.
#include <cstddef>
#include <cstdint>
#include <string>

#include "words/text/regex_front.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string in(reinterpret_cast<const char*>(data), size);
  std::size_t nul = in.find('\0');
  std::string expr = in.substr(0, nul);
  std::string subject = nul == std::string::npos ? std::string("abc") : in.substr(nul + 1);
  try {
    moruka::RegexMatchText(expr, subject);
  } catch (const moruka::EPlain&) {
  }
  try {
    std::string out;
    int groups = 0;
    moruka::RegexSubstitute(expr, subject, out, groups);
  } catch (const moruka::EPlain&) {
  }
  try {
    moruka::RegexSplit(expr, subject, 16);
  } catch (const moruka::EPlain&) {
  }
  try {
    moruka::RegexTranslate(expr, subject);
  } catch (const moruka::EPlain&) {
  }
  return 0;
}
