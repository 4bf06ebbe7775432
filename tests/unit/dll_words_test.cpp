// The DLL words' pieces: what a declaration records, and guarded calls that
// catch faults and leave the run's own signal handlers in place.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstring>
#include <string>

#include "base/sjis_literal.h"
#include "core/interp.h"
#include "fake_host.h"
#include "test_words.h"
#include "words/dll/fault_guard.h"
#include "words/dll/guarded_texts.h"

namespace moruka {
namespace {

// Checks two parts of the DLL words. A script declares a function from the DLL_PROBE library, and
// the test checks the record that declaration leaves. RunGuarded must turn a signal or a stack
// overflow into a false return instead of ending the process. GuardedTexts must place a text so
// that a write just past its NUL faults. RunSignals installs the process's own handlers and
// alternate stack first, and every guarded call must leave them in force.
TEST(DllDeclaration, RecordsTheSignatureOfThePrototype) {
  const struct {
    const char* declaration;  // the words after the library's name
    const char* value;
    const char* pattern;
  } cases[] = {
      {"「int probe_bits(dword, char*, char*, dword)」を「?に,?を,?で,?の」の「関数」としてDLLを利用"_sj, "=idppd",
       "?に,?を,?で,?の"_sj},
      {"「probe_bits(dword,dword)」を「?と,?を」の「関数」としてDLLを利用"_sj, "=vdd", "?と,?を"_sj},
      {"「probe_bits(void)」を「」の「関数」としてDLLを利用"_sj, "=v", ""},
      {"「Word probe_bits( Char * , double,BOOL , short, INT)」を「?と,?と,?を」の「関数」としてDLLを利用"_sj, "=wpbi",
       "?と,?と,?を"_sj},
      {"「probe_bits（?を，?で）」を「関数」でDLL宣言"_sj, "", "?を,?で"_sj},
      {"「probe_bits」を「関数」で文字型DLL宣言"_sj, "P", ""},
  };
  for (const auto& c : cases) {
    FakeHost host;
    Interp in{TestSetup(host)};
    in.ProgramFile = "s.mrk";
    // The script line is the library name in 「」, then の, then the declaration.
    in.SourceText = "「"_sj + std::string(DLL_PROBE) + "」の"_sj + c.declaration + "\n";
    in.StartRoutine();
    ASSERT_TRUE(host.errorLogs.empty()) << host.errorLogs[0];
    const THashNode* w = in.FindWord("関数"_sj);
    ASSERT_TRUE(w && w->Kind == kDllFunction) << c.declaration;
    EXPECT_EQ(w->Value.str(), c.value) << c.declaration;
    EXPECT_EQ(w->Pattern, c.pattern) << c.declaration;
    // Tag is the library name in double quotes followed by the function name. A non-null Handle
    // shows the symbol was resolved when declared.
    EXPECT_EQ(w->Tag, "\"" + std::string(DLL_PROBE) + "\"probe_bits");
    EXPECT_NE(w->Handle, nullptr);
  }
}

// The run's own handlers and alternate stack, which every guarded call must leave in place.
void RunsHandler(int) {}

struct RunSignals {
  // RunsHandler is set for the four fault signals and altStack as the alternate stack. The earlier
  // actions are kept so the destructor can put the process back as it was.
  RunSignals() {
    struct sigaction sa {};
    sa.sa_handler = RunsHandler;
    for (int i = 0; i < 4; ++i) sigaction(kSignals[i], &sa, &before[i]);
    stack_t st{};
    st.ss_sp = altStack;
    st.ss_size = sizeof altStack;
    sigaltstack(&st, &stackBefore);
  }
  ~RunSignals() {
    for (int i = 0; i < 4; ++i) sigaction(kSignals[i], &before[i], nullptr);
    sigaltstack(&stackBefore, nullptr);
  }
  void ExpectInPlace(const char* after) {
    for (int s : kSignals) {
      struct sigaction now {};
      sigaction(s, nullptr, &now);
      EXPECT_EQ(now.sa_handler, RunsHandler) << "signal " << s << " after " << after;
    }
    stack_t st{};
    sigaltstack(nullptr, &st);
    EXPECT_EQ(st.ss_sp, static_cast<void*>(altStack)) << after;
  }
  static constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};
  struct sigaction before[4];
  stack_t stackBefore{};
  alignas(16) char altStack[1 << 16];
};

// Recurses until the stack overflows.
int Deep(int n) {
  // The volatile frame, read again after the recursive call, keeps each 4096-byte frame in place.
  // A depth of 1 << 30 therefore overflows the stack.
  volatile char frame[4096];
  frame[0] = static_cast<char>(n);
  return n == 0 ? 0 : Deep(n - 1) + frame[0];
}

TEST(GuardedCall, FaultsEndTheCallAndTheRunsHandlersStay) {
  RunSignals run;
  int ran = 0;
  // RunGuarded takes a function pointer without captures and a data pointer. It returns true only
  // when the function returned normally.
  EXPECT_TRUE(RunGuarded([](void* d) { ++*static_cast<int*>(d); }, &ran));
  EXPECT_EQ(ran, 1);
  run.ExpectInPlace("a call that finished");
  for (int s : RunSignals::kSignals) {
    int sig = s;
    EXPECT_FALSE(RunGuarded([](void* d) { raise(*static_cast<int*>(d)); }, &sig)) << sig;
    run.ExpectInPlace("a fault");
  }
  // The overflow's SIGSEGV cannot be handled on the exhausted stack, yet the call still returns
  // false.
  EXPECT_FALSE(RunGuarded([](void* d) { *static_cast<int*>(d) = Deep(1 << 30); }, &ran)) << "stack overflow";
  run.ExpectInPlace("a stack overflow");
  ran = 1;
  // A plain call after the faults still runs, so a fault leaves no lasting damage.
  EXPECT_TRUE(RunGuarded([](void* d) { ++*static_cast<int*>(d); }, &ran));
  EXPECT_EQ(ran, 2) << "a call after the faults runs";
}

TEST(GuardedTexts, AWritePastTheTextAndItsNulFaults) {
  RunSignals run;
  GuardedTexts texts;
  for (const std::string& text : {std::string("abc"), std::string(5000, 'x'), std::string("de")}) {
    // Place copies the text into slot 0 and returns the copy.
    char* p = texts.Place(0, text);
    ASSERT_EQ(std::string(p), text);
    struct Write {
      char* at;
    } last{p + text.size()}, past{p + text.size() + 1};
    // The volatile pointer makes the compiler keep the store.
    auto write = [](void* d) { *static_cast<volatile char*>(static_cast<Write*>(d)->at) = 'z'; };
    // The NUL's own byte is writable but the byte after it faults, for a short text and for one of
    // 5000 bytes.
    EXPECT_TRUE(RunGuarded(write, &last)) << text.size();
    EXPECT_FALSE(RunGuarded(write, &past)) << text.size();
  }
  // Another slot of the same call is a copy of its own.
  char* a = texts.Place(0, "one");
  // Slot 0, placed again, and slot 1 hold separate copies.
  char* b = texts.Place(1, "two");
  EXPECT_STREQ(a, "one");
  EXPECT_STREQ(b, "two");
  run.ExpectInPlace("the writes");
}

}  // namespace
}  // namespace moruka
