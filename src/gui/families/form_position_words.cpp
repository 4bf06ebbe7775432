// フォームの位置記録 and フォームの位置復元: 母艦's state and normal-state
// position and size in an INI file, section "frmMoru".
#include "gui/families/form_position_words.h"

#include <QCoreApplication>

#include "base/sjis.h"
#include "core/word_api.h"
#include "gui/host/main_window.h"
#include "packaging/ini_profile.h"
#include "packaging/security.h"
#include "platform/paths.h"

namespace moruka {

namespace {

constexpr const char* kSection = "frmMoru";

// A name that is not absolute is taken in the working folder.
std::string RecordPath(const std::string& name) {
  // Only a leading slash or backslash counts as absolute; any other name is joined to the working
  // folder, so "pos.ini" becomes that folder plus "/pos.ini".
  if (!name.empty() && (name[0] == '/' || name[0] == '\\')) return SlashPath(name);
  return ScriptPath(CurrentFolder()) + "/" + SlashPath(name);
}

// 1 is minimized, 2 is maximized, 0 otherwise; minimized wins when both flags are set.
int StateNumber(Qt::WindowStates s) { return (s & Qt::WindowMinimized) ? 1 : (s & Qt::WindowMaximized) ? 2 : 0; }

Qt::WindowState StateOf(int n) {
  return n == 1 ? Qt::WindowMinimized : n == 2 ? Qt::WindowMaximized : Qt::WindowNoState;
}

void SavePosition(Interp& in, THashNode& word) {
  const std::string name = Trim(Args(in, word).Text(0));
  if (name.empty()) return;
  const std::string path = RecordPath(name);
  std::string acting;
  // If the security check refuses, the word returns silently; otherwise acting is the path to
  // write.
  if (SecurityRefuses(in, path, "INIファイル\""_sj + path + "\"にフォーム情報を保存します。"_sj, &acting)) return;
  TfrmMoru& m = *TfrmMoru::Instance();
  const Qt::WindowStates saved = m.windowState();
  std::string text;
  // The read result is ignored, so a missing file starts as empty text.
  ReadWholeFile(NativePath(path), text);  // a missing file starts empty
  // The state is recorded before the window leaves it.
  bool ok = IniWrite(text, kSection, "state", IntText(StateNumber(saved)));
  // In the normal state x, y, width and height are the normal geometry; processEvents lets the
  // change take effect before reading it.
  m.setWindowState(Qt::WindowNoState);
  QCoreApplication::processEvents();
  // The && chain stops writing at the first failed key.
  ok = ok && IniWrite(text, kSection, "top", IntText(m.y())) && IniWrite(text, kSection, "left", IntText(m.x())) &&
       IniWrite(text, kSection, "height", IntText(m.height())) && IniWrite(text, kSection, "width", IntText(m.width()));
  // The window goes back to the state it had before saving.
  m.setWindowState(saved);
  // Any failed key or a failed file replacement raises one read-or-write error naming the path.
  if (!ok || !ReplaceFile(acting, text))
    RaiseError("ファイル\"%s\"の、読み込みか書き込みに、失敗しました。"_sj, {path});
}

void RestorePosition(Interp& in, THashNode& word) {
  const std::string name = Trim(Args(in, word).Text(0));
  if (name.empty()) return;
  std::string text;
  // A missing or unreadable file restores nothing, silently.
  if (!ReadWholeFile(NativePath(RecordPath(name)), text)) return;
  TfrmMoru& m = *TfrmMoru::Instance();
  auto number = [&](const char* key, int def) {
    std::string v;
    int64_t n;
    // A missing or unparsable key keeps the default passed in; found values are clamped to ±32767.
    if (!IniRead(text, kSection, key, v) || !ParseIntegerText(Trim(v), n)) return def;
    return static_cast<int>(std::clamp<int64_t>(n, -32767, 32767));
  };
  // The record is the normal state's geometry: leave a maximized or
  // minimized state first, or the state's own geometry would win.
  const Qt::WindowStates before = m.windowState();
  m.setWindowState(Qt::WindowNoState);
  QCoreApplication::processEvents();
  // Each key is applied on its own, so a missing one keeps the current coordinate or size.
  m.move(m.x(), number("top", m.y()));
  m.move(number("left", m.x()), m.y());
  // Negative sizes become 0.
  m.resize(m.width(), std::max(0, number("height", m.height())));
  m.resize(std::max(0, number("width", m.width())), m.height());
  std::string state;
  // Without a state key, the state from before the restore comes back; with one, 1 and 2 mean
  // minimized and maximized and anything else means normal.
  m.setWindowState(IniRead(text, kSection, "state", state) ? Qt::WindowStates(StateOf(number("state", 0))) : before);
}

const WordDef kWords[] = {
    {"フォームの位置記録"_sj, SavePosition},
    {"フォームの位置復元"_sj, RestorePosition},
};

}  // namespace

const WordFamily kFormPositionFamily{"form position", kWords, kNoState, kActsOutside, kNeedsWindowSystem};

}  // namespace moruka
