// Text words: lengths, search and replace, cutting, conversions.
#include "words/routines.h"

namespace moruka {

void RegisterTextRoutines(RoutineTable&) {}

}  // namespace moruka
