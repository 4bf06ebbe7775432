// Arguments by position for word routines (words/word_api.h).
#include "words/word_api.h"

#include <algorithm>
#include <cmath>

namespace moruka {

Args::Args(Interp& in, std::size_t count) : in_(in), raw_(count) {
  // The stack holds the items in pattern order, the last on top.
  for (std::size_t i = count; i-- > 0;) raw_[i] = in.PopRaw();
}

const std::string& Args::Raw(std::size_t i) const { return raw_.at(i); }

std::string Args::Text(std::size_t i) { return in_.EvaluateTerm(raw_.at(i)); }

Num Args::Number(std::size_t i) { return TextToNumber(Text(i)); }

int Args::Int(std::size_t i) { return ToInt32(std::trunc(Number(i))); }

}  // namespace moruka
