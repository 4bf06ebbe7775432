// Events of GUI objects: the slots scripts fill, the dispatcher that runs
// their code, and the wiring from Qt's events and signals to the slots.
//
// A handler runs at once when the program waits; arriving inside a running
// step (a word that pumps events), it is queued by the interpreter and runs
// after that step, before the rest of the interrupted code. Clicks come
// only from the user; change events also come from the script's own writes
// (then they run after the writing step). No C++ exception leaves a slot.
#pragma once
#include <string>

#include "gui/objects/object_model.h"

class QKeyEvent;
class QTableWidget;

namespace moruka {

// Connects the object's control to its kind's wired events.
void WireEvents(GuiState& gui, TObjNode& node);
// Runs slot 0's code of the object as an event (イベントオブジェクト and その set).
void DispatchEvent(Interp& in, TObjNode& node);
// Runs one slot's code through slot 0, as platform handlers do.
void FireSlot(Interp& in, TObjNode& node, int slot);
// Stores code for a slot from the raw value text of イベント or a slot property.
void AssignEventCode(Interp& in, TObjNode& node, int slot, const std::string& raw);
// The kind's default slot (what イベント also sets), or -1.
int DefaultSlot(int kind);
// The virtual key code of a Qt key (0 when it has none).
int VirtualKeyOf(const QKeyEvent& e);
// Sorts a grid's rows below its fixed first row by one column's texts.
void SortGridRows(QTableWidget* g, int column, bool descending);
// Turns the object's acceptance of dropped files on or off.
void SetFileDrop(TObjNode& node, bool accept);

}  // namespace moruka
