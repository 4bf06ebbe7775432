// The script's one-shot timer: タイマー設定 and タイマー解除.
#include "gui/families/timer_words.h"

#include "base/sjis.h"
#include "core/host_api.h"
#include "gui/objects/object_model.h"

namespace moruka {

namespace {

constexpr long double kMaxIntervalMs = 2147483647.0L;

void SetTimer(Interp& in, THashNode& word) {
  Args a(in, word);
  const std::string label = Unquote(Trim(ObjectNameOf(in, a.Raw(1))));
  const Num seconds = a.Number(0);
  GuiState& gui = GuiStateOf(in);
  if (label.empty()) {
    gui.MoruTimer.stop();
    gui.TimerTarget = Pos();
    return;
  }
  THashNode* w = FindWord(in, label);
  if (!w || w->Kind != kLabel) RaiseError("未定義のラベル\"%s\"に、ジャンプしようとしました。"_sj, {label});
  long double ms = seconds * 1000;
  if (!(ms > 0)) ms = 0;
  if (ms > kMaxIntervalMs) ms = kMaxIntervalMs;
  gui.TimerTarget = w->Target;
  QObject::disconnect(&gui.MoruTimer, nullptr, nullptr, nullptr);
  Interp* run = &in;
  QObject::connect(&gui.MoruTimer, &QTimer::timeout, [run, &gui] {
    try {
      // A busy loop only repaints: the timer's code waits for a word that pumps.
      if (BusyPumping(*run)) return gui.MoruTimer.start(10);
      gui.MoruTimer.stop();
      RunHandler(*run, gui.TimerTarget);
    } catch (...) {
      // The run loop reports script errors; nothing may reach Qt.
    }
  });
  gui.MoruTimer.start(static_cast<int>(ms));
}

void StopTimer(Interp& in, THashNode&) { GuiStateOf(in).MoruTimer.stop(); }

const WordDef kWords[] = {
    {"タイマー設定"_sj, SetTimer},
    {"タイマー解除"_sj, StopTimer},
};

}  // namespace

const WordFamily kTimerFamily{"timer", kWords, kNoState, kActsOutside, kNeedsWindowSystem};

}  // namespace moruka
