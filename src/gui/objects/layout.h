// Our own alignment of objects in their container (property レイアウト):
// top, bottom, left and right ones take the edges in that order, the whole
// one the rest; rerun whenever the container is resized.
#pragma once
#include <string>

#include "gui/objects/object_model.h"

namespace moruka {

// なし, 上, 下, 左, 右 or 全体; anything else is a plain error.
void SetLayout(TObjNode& node, const std::string& how);
// Places the aligned children of a container.
void Relayout(QWidget* container);
// Where an object's children live: the form, the panel, the scroll box's
// inner widget, a page control's active page, the main window.
QWidget* ContainerClient(TObjNode& node);

}  // namespace moruka
