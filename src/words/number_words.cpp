// Numbers, dates and times.
#include "words/routines.h"

namespace moruka {

void RegisterNumberRoutines(RoutineTable&) {}

}  // namespace moruka
