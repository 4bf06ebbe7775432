// The drawing families: shapes, colours, the text cursor and text output
// (draw_words.cpp), and whole-window effects (screen_words.cpp).
#pragma once
#include <string>

#include "core/word_api.h"
#include "gui/images/shapes.h"

namespace moruka {

extern const WordFamily kDrawFamily;
extern const WordFamily kScreenFamily;

// The shape style of the run: ペン色, ペン太さ, 塗り色 and the pen and
// brush styles set by ペンスタイル設定 and 塗りスタイル設定.
ShapeStyle CurrentShapeStyle(Interp& in);

}  // namespace moruka
