// What each object kind is made of: the control behind it, its size at
// creation (one table, script pixels), and how it is emptied when destroyed.
#pragma once
#include <QSize>
#include <QWidget>
#include <string>

#include "gui/objects/object_model.h"

namespace moruka {

// The kind number of a kind name (exact), or -1.
int KindOfName(const std::string& name);
// The control of a kind, with the text style applied where the kind takes it.
QWidget* MakeControl(int kind, const TextStyle& style, QWidget* parent);
// Size at creation; forms: the client size. Edits and combos are as high as
// their font's line + 8.
QSize CreationSize(int kind, const QFont& font);
// Empties the control as destroying it requires (no change event reaches the script).
void ResetForDestroy(TObjNode& node);
// The main window's font (ＭＳ Ｐゴシック 9 pt) for the button width rule.
QFont MainWindowFont();

}  // namespace moruka
