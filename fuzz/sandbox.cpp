// Builds the routine table of the sandbox: the families that only compute.
#include "sandbox.h"

#include "words/routines.h"

namespace moruka {

namespace {
// 表示 without its file target: evaluates and shows.
void ShowOnly(Interp& in, THashNode&) { in.host().Output(in.GetArgText()); }
}  // namespace

void SandboxRoutines() {
  static bool done = false;
  if (done) return;
  done = true;
  // Registration fills the table on the first run; run an empty one.
  {
    Sandbox warm;
    warm.in.SourceText = "";
    warm.in.StartRoutine();
  }
  RoutineTable allowed{};
  RegisterCoreRoutines(allowed);
  RegisterOutputRoutines(allowed);
  RegisterTextRoutines(allowed);
  RegisterPatternRoutines(allowed);
  RegisterNumberRoutines(allowed);
  RegisterTableRoutines(allowed);
  allowed[21] = nullptr;  // 待つ
  allowed[55] = nullptr;  // 取り込む reads files
  allowed[0] = ShowOnly;  // 表示 may append to a file
  Interp::Routines() = allowed;
}

}  // namespace moruka
