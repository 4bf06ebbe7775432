// Running foreign code that may fault: SIGSEGV, SIGBUS, SIGFPE or SIGILL
// raised inside it abandons the call instead of ending the process.
//
// For the length of one guarded call our handlers stand, on an alternate
// stack of our own (the fault may have come from an overflowing stack); they
// jump back to the call's start. Whatever handlers and alternate stack the run had
// before are put back when the call ends, faulted or not. The called function
// must keep no C++ object with a destructor: a fault skips its frames.
#pragma once

namespace moruka {

// Runs call(data); false when one of the four fault signals arrived during
// it on this thread (the call did not finish).
bool RunGuarded(void (*call)(void*), void* data);

}  // namespace moruka
