// GUI object properties: the 64 names, the reader and the writer that 得る,
// 設定, "XのY" and "XのYはV" all end in, and the core's access to objects.
#pragma once
#include <string>

#include "core/objects.h"
#include "gui/objects/object_model.h"

namespace moruka {

// Returns the value and leaves its tag in LastKind (unchanged for 名前, 種類,
// ポケット and イベント).
std::string ReadProperty(Interp& in, const std::string& object, const std::string& property);
// `value` is raw script text, evaluated as the property needs.
void WriteProperty(Interp& in, const std::string& object, const std::string& property, const std::string& value);
// A caption or text as テキスト writes it (buttons widen to their caption).
void WriteCaption(TObjNode& node, const std::string& text);
// Moves an object into a container (フォーム, パネル, スクロール, タブページ).
void MoveInto(Interp& in, TObjNode& obj, TObjNode& container, const std::string& wordName);
// A form's border style: 0 none, 1 fixed, 2 resizable, 3 dialog (others
// clamped), set on its window and kept as the number スタイル reads.
void SetFormStyle(TObjNode& form, int style);
// The object access the interpreter core uses (core/objects.h).
ObjectAccess& GuiObjectAccess();

}  // namespace moruka
