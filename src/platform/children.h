// Children that nobody waits for, collected when they end.
//
// A program started without waiting (起動 of a script) must not linger as a
// zombie, and collecting it must not take a thread per child (a process
// limit would refuse the thread after the child started). One SIGCHLD
// handler collects every child recorded here; other children (those a word
// waits for itself) are left alone. The handler chains to one that was
// installed before it.
#pragma once
#include <sys/types.h>

namespace moruka {

// True when another child can be recorded (a slot is free); a word asks
// before it starts one, so a child is never started that nobody collects.
bool CanCollectAnotherChild();
// Records a started child for collection. Returns false when every slot is
// taken (the caller checked CanCollectAnotherChild first).
bool CollectWhenEnded(pid_t pid);

}  // namespace moruka
