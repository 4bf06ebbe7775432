// アクティブ, キー送信 and ウインドウ列挙 (ウィンドウ列挙): other programs'
// windows on the desktop, found by title (gui/host/desktop_windows.h).
#include "gui/families/window_words.h"

#include "gui/families/key_strings.h"
#include "gui/host/desktop_windows.h"

namespace moruka {

namespace {

// The window search: a window found is brought to the front.
bool BringToFront(Interp& in, const std::string& title) {
  const std::optional<unsigned long> id = FindDesktopWindow(in, title);
  if (id) ActivateDesktopWindow(in, *id);
  return id.has_value();
}

void Activate(Interp& in, THashNode& word) { BringToFront(in, Args(in, word).Text(0)); }

// Without a title the keys go to the window that has the focus; a title no
// window has types nothing. Events run between keys, and a stop ends typing.
void SendKeys(Interp& in, THashNode& word) {
  Args a(in, word);
  const bool focused = a.FirstOmitted();
  const std::string title = focused ? std::string() : a.Text(0);
  const std::vector<KeyAction> keys = ReadKeyString(a.Text(1));
  if (!focused && !BringToFront(in, title)) return;
  HostOf(in).PumpEvents();
  for (const KeyAction& key : keys) {
    for (int n = 0; n < key.count; ++n) {
      if (RunEnding(in) || !TypeKeyAction(in, key)) return;
      HostOf(in).PumpEvents();
    }
  }
}

void ListWindows(Interp& in, THashNode&) {
  std::string lines;
  for (const DesktopWindow& w : DesktopWindows(in)) lines += w.title + "\r\n";
  SetResultText(in, lines);
}

const WordDef kWords[] = {
    {"アクティブ"_sj, Activate},
    {"キー送信"_sj, SendKeys},
    {"ウインドウ列挙"_sj, ListWindows},
    {"ウィンドウ列挙"_sj, ListWindows},
};

}  // namespace

const WordFamily kWindowFamily{"windows", kWords, kNoState, kActsOutside, kNeedsWindowSystem};

}  // namespace moruka
