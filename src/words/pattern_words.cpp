// Wildcards and regular expressions.
#include "words/routines.h"

namespace moruka {

void RegisterPatternRoutines(RoutineTable&) {}

}  // namespace moruka
