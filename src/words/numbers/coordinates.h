// Coordinates as scripts write them: "x,y" or "(x,y)", each part an
// expression. Shared by the GUI words (points and rectangles in script
// pixels) and the spreadsheet words (cell positions), so it needs no window
// system.
#pragma once
#include <string>
#include <vector>

#include "base/export.h"

namespace moruka {

class Interp;

constexpr int kMaxCoordinate = 32767;
MORUKA_API int ClampCoordinate(long double v);
MORUKA_API int ClampSize(long double v);
// The numbers of a coordinate text (the inside of "(…)", or of one pair of
// backquotes, split at top-level commas). False when a part is empty or
// does not evaluate; with `numbersOnly`, also when a part's value is not a
// number (the GUI words take such a part as 0).
bool ReadCoordinates(Interp& in, const std::string& text, std::vector<long double>& out, bool numbersOnly = false);
// A point "(x,y)": exactly two numbers. False on any failure.
MORUKA_API bool ReadPoint(Interp& in, const std::string& text, int& x, int& y);
// Up to four numbers "(x1,y1,x2,y2)"; missing ones 0. Raises the
// coordinate errors itself.
MORUKA_API std::vector<int> ReadRect(Interp& in, const std::string& text);
// A word's point argument: the term as written (the sentence reader leaves
// "(x,y)に" as "x,y"), else the value it evaluates to (a variable holding
// "(x,y)"); neither: "座標の指定エラー". Rectangles are read from the term as
// written by ReadRect, which takes a variable's value itself.
MORUKA_API void ReadPointArgument(Interp& in, const std::string& raw, int& x, int& y);

}  // namespace moruka
