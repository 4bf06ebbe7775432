// A workbook of the spreadsheet words: an xlsx/xlsm package kept whole,
// with the sheets a word reads parsed into rows of cells as they were
// written. Saving copies every part it did not change as it came and
// rewrites only the cell data of the sheets that changed (their untouched
// cells as read). Texts here are UTF-8; the words convert at their edge.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "office/package.h"

namespace moruka {

inline constexpr uint32_t kMaxColumn = 16383;  // XFD
inline constexpr uint32_t kMaxRow = 1048575;

// "A1" for (0, 0).
std::string CellName(uint32_t col, uint32_t row);

// How a stored number is shown: as a number, a date, a time or both.
enum class NumberShape : unsigned char { Number, Date, Time, DateTime };
// The shape a number format code gives (quoted text and [colours] aside).
NumberShape ShapeOfFormat(const std::string& code);
// A serial day number as "yyyy/mm/dd", "hh:nn:ss" or both.
std::string SerialText(double serial, NumberShape shape, bool date1904);
// A number in 15 significant digits, as the spreadsheet shows it.
std::string FifteenDigits(double v);

class Workbook {
 public:
  // A new workbook with one empty sheet "Sheet1".
  Workbook();
  // Reads a package (already read from its file). Throws XmlFault when a
  // part it needs is damaged.
  explicit Workbook(Package package);
  // A workbook holding a CSV text (UTF-8) on "Sheet1".
  static std::unique_ptr<Workbook> FromCsv(const std::string& utf8);

  // The cell's value as shown (UTF-8); empty for an empty cell.
  std::string Get(uint32_t col, uint32_t row);
  // Sets a value: a number when the text is its own 15-digit form, a
  // formula when it starts with "=", else text. The cell keeps its style.
  void Set(uint32_t col, uint32_t row, const std::string& utf8);
  // The package as it is to be saved (changed sheets written back).
  const Package& Saved();
  // The active sheet from A1 to its last used cell, as CSV lines (UTF-8).
  std::string Csv();

 private:
  struct Row {
    std::string raw;  // the row's XML as read; empty for a new row
    bool changed = false;
    std::map<uint32_t, std::string> cells;  // column -> the cell's XML
  };
  struct Sheet {
    std::string name, part;
    bool loaded = false, changed = false;
    std::string head, tail;  // the part around the rows of sheetData
    std::string prefix;      // the namespace prefix of its elements ("x:")
    std::map<uint32_t, Row> rows;
  };

  void ReadWorkbookPart();
  Sheet& Active();
  void Load(Sheet& s);
  std::string SheetXml(const Sheet& s) const;
  void LoadSharedStrings();
  void LoadStyles();
  std::string ValueOf(const std::string& cellXml);
  void MarkRecalculation();

  Package package_;
  std::string workbookPart_ = "xl/workbook.xml";
  std::vector<Sheet> sheets_;
  std::size_t active_ = 0;
  bool date1904_ = false;
  bool stringsLoaded_ = false, stylesLoaded_ = false;
  std::string stringsPart_, stylesPart_, calcChainPart_;
  std::vector<std::string> strings_;
  std::vector<NumberShape> styleShapes_;  // by the cell's s index
};

}  // namespace moruka
