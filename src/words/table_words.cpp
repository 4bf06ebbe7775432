// Arrays, dictionaries and CSV tables.
#include "words/routines.h"

namespace moruka {

void RegisterTableRoutines(RoutineTable&) {}

}  // namespace moruka
