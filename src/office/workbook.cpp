// The workbook: package parts, sheets parsed on first use, cells as written.
#include "office/workbook.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "office/xml_stream.h"

namespace moruka {

namespace {

// Matched as a suffix of a relationship's Type, so any namespace ending in "/officeDocument"
// selects the workbook part.
constexpr const char* kRelDocument = "/officeDocument";
constexpr const char* kMainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

struct Rel {
  std::string id, type, target;
};

bool EndsWith(const std::string& s, const char* tail) { return s.ends_with(tail); }

// Collects every Relationship element in document order, at any depth, and drops those with
// TargetMode="External", since their targets are not parts of the package; missing Id, Type or
// Target attributes stay empty strings.
std::vector<Rel> ReadRels(const std::string& xml) {
  std::vector<Rel> rels;
  XmlReader r(xml);
  XmlToken t;
  while (r.Next(t)) {
    if (t.kind != XmlToken::kStart || LocalName(t.name) != "Relationship") continue;
    Rel rel;
    std::string mode;
    XmlAttribute(t.attrs, "Id", rel.id);
    XmlAttribute(t.attrs, "Type", rel.type);
    XmlAttribute(t.attrs, "Target", rel.target);
    if (XmlAttribute(t.attrs, "TargetMode", mode) && mode == "External") continue;
    rels.push_back(rel);
  }
  return rels;
}

// "A1" -> (0, 0); false when it is no cell name.
bool ParseCellName(const std::string& ref, uint32_t& col, uint32_t& row) {
  // Letters are read only while i < 3, so "ZZZ" is the longest column; lower case is refused
  // because c stays 0. Example: "AB12" gives c = 1*26 + 2 = 28, r = 12, so col 27 and row 11; "A"
  // fails because no digits follow.
  std::size_t i = 0;
  uint32_t c = 0, r = 0;
  while (i < ref.size() && ref[i] >= 'A' && ref[i] <= 'Z' && i < 3) c = c * 26 + (ref[i++] - 'A' + 1);
  if (c == 0 || i == ref.size()) return false;
  for (; i < ref.size(); ++i) {
    // Checking r before the multiply keeps it below about ten times kMaxRow, so it cannot wrap a
    // uint32_t however many digits follow.
    if (ref[i] < '0' || ref[i] > '9' || r > kMaxRow) return false;
    r = r * 10 + (ref[i] - '0');
  }
  if (r == 0 || r > kMaxRow + 1 || c > kMaxColumn + 1) return false;
  col = c - 1;
  row = r - 1;
  return true;
}

// Falls back when the attribute is absent, empty, has anything after the digits, or exceeds 32
// bits; "12" gives 12, "12x" gives fallback.
uint32_t NumberAttr(std::string_view attrs, const char* name, uint32_t fallback) {
  std::string v;
  if (!XmlAttribute(attrs, name, v) || v.empty()) return fallback;
  char* end = nullptr;
  unsigned long n = std::strtoul(v.c_str(), &end, 10);
  return *end || n > 0xFFFFFFFFul ? fallback : static_cast<uint32_t>(n);
}

// The attribute text less one attribute (by local name).
std::string WithoutAttribute(std::string_view attrs, std::string_view localName) {
  // Cutting from s, before the pair's leading whitespace, removes the blank with it: ` r="1"
  // spans="1:3" ht="15"` less spans is ` r="1" ht="15"`. Only an unprefixed name matches, so
  // "x:spans" stays.
  std::string v;
  if (!XmlAttribute(attrs, localName, v)) return std::string(attrs);
  std::size_t p = 0;
  while (p < attrs.size()) {
    std::size_t s = p;
    while (p < attrs.size() && (attrs[p] == ' ' || attrs[p] == '\t' || attrs[p] == '\r' || attrs[p] == '\n')) ++p;
    std::size_t n = p;
    while (p < attrs.size() && attrs[p] != '=' && attrs[p] != ' ') ++p;
    std::string_view name = attrs.substr(n, p - n);
    std::size_t q = attrs.find_first_of("\"'", p);
    if (q == std::string_view::npos) break;
    std::size_t e = attrs.find(attrs[q], q + 1);
    if (e == std::string_view::npos) break;
    p = e + 1;
    if (LocalName(name) == localName && PrefixOf(name).empty())
      return std::string(attrs.substr(0, s)) + std::string(attrs.substr(p));
  }
  return std::string(attrs);
}

// The text of the <t> elements under the current element (an <si> or
// <is>), phonetic runs (rPh) left out.
std::string RichText(XmlReader& r, const XmlToken& start) {
  std::string out;
  if (start.selfClosing) return out;
  // The reader is one level inside the element after its start tag, so the loop runs until that
  // element's end tag brings the depth back.
  std::size_t depth = r.Depth() - 1;
  bool inT = false;
  XmlToken t;
  while (r.Depth() > depth && r.Next(t)) {
    if (t.kind == XmlToken::kStart) {
      std::string_view n = LocalName(t.name);
      if (n == "rPh") {
        r.SkipElement(t);
      } else if (n == "t" && !t.selfClosing) {
        inT = true;
      }
    } else if (t.kind == XmlToken::kEnd) {
      if (LocalName(t.name) == "t") inT = false;
    } else if (inT) {
      // CDATA text is taken as written; other text is XML-decoded. Text outside <t>, such as
      // whitespace between runs, is ignored.
      out += t.cdata ? std::string(t.text) : XmlDecode(t.text);
    }
  }
  return FromXstring(out);
}

struct CellParts {
  std::string type, style, value, formula, inlineText;
  bool hasValue = false, hasFormula = false, hasInline = false;
};

// Throws XmlFault unless the text opens with a start tag. Only direct children of <c> are read
// (depth 2): <v> and <f> text goes to value and formula through `into`, <is> is read as rich text,
// and anything else is skipped whole.
CellParts ParseCell(const std::string& xml) {
  CellParts c;
  XmlReader r(xml);
  XmlToken t;
  if (!r.Next(t) || t.kind != XmlToken::kStart) throw XmlFault("bad cell");
  XmlAttribute(t.attrs, "t", c.type);
  XmlAttribute(t.attrs, "s", c.style);
  if (t.selfClosing) return c;
  std::string* into = nullptr;
  while (r.Depth() > 0 && r.Next(t)) {
    if (t.kind == XmlToken::kStart && r.Depth() == 2) {
      std::string_view n = LocalName(t.name);
      if (n == "v") {
        into = &c.value;
        c.hasValue = true;
      } else if (n == "f") {
        into = &c.formula;
        c.hasFormula = true;
      } else if (n == "is") {
        c.inlineText = RichText(r, t);
        c.hasInline = true;
        continue;
      } else {
        r.SkipElement(t);
        continue;
      }
      // A self-closing <v/> or <f/> still sets its has-flag but collects no text.
      if (t.selfClosing) into = nullptr;
    } else if (t.kind == XmlToken::kEnd) {
      into = nullptr;
    } else if (t.kind == XmlToken::kText && into) {
      *into += t.cdata ? std::string(t.text) : XmlDecode(t.text);
    }
  }
  return c;
}

// The text is a number in its own 15-digit form ("123", "-0.5", not "001").
bool IsOwnNumber(const std::string& text, double& v) {
  // Accepts only text that FifteenDigits reproduces exactly, so "001", "1.50", "1e3", " 1" and
  // "-0" fail and are stored as text, keeping what was typed.
  if (text.empty() || text.size() > 40) return false;
  char* end = nullptr;
  v = std::strtod(text.c_str(), &end);
  return *end == 0 && std::isfinite(v) && FifteenDigits(v) == text;
}

// Civil date of a day count from 1970-01-01.
void CivilFromDays(int64_t z, int& y, unsigned& m, unsigned& d) {
  // Worked example: z = 0 gives era 4, doe 135080, yoe 369, doy 306, mp 10, so d = 1, m = 1 and y
  // = 1969 + 1 = 1970, that is 1970-01-01. Months are counted from March, so January and February
  // add one to the year.
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t yy = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y = static_cast<int>(yy + (m <= 2));
}

// The sheet part of a new workbook: an empty sheetData, which Load expands into an open and a
// close tag.
const char* const kEmptySheet =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
    "<sheetData/></worksheet>";

}  // namespace

// Bijective base 26, written from the last letter: col 27 gives c = 28, letter 'B', then c = 1,
// letter 'A', so "AB"; row 0 becomes "1".
std::string CellName(uint32_t col, uint32_t row) {
  std::string letters;
  for (uint32_t c = col + 1; c > 0; c = (c - 1) / 26)
    letters.insert(letters.begin(), static_cast<char>('A' + (c - 1) % 26));
  return letters + std::to_string(row + 1);
}

std::string FifteenDigits(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.15g", v);
  std::string s(buf);
  // "%.15g" prints negative zero as "-0"; it is shown as "0". Example: 0.1 + 0.2 prints "0.3".
  if (s == "-0") s = "0";
  return s;
}

// 'm' is a month only when no hour or second is seen anywhere in the first section: "mm:ss" gives
// Time, "yyyy-mm-dd hh:mm" gives DateTime, "[Red]0.00" and "General" give Number. Quoted text and
// the character after \, _ or * are skipped.
NumberShape ShapeOfFormat(const std::string& code) {
  bool yearOrDay = false, hourOrSecond = false, month = false;
  for (std::size_t i = 0; i < code.size(); ++i) {
    char c = code[i];
    if (c == '"') {
      std::size_t e = code.find('"', i + 1);
      if (e == std::string::npos) break;
      i = e;
    } else if (c == '\\' || c == '_' || c == '*') {
      ++i;
    } else if (c == '[') {
      std::size_t e = code.find(']', i);
      if (e == std::string::npos) break;
      std::string in = code.substr(i + 1, e - i - 1);
      // A bracket starting with lower-case h, m or s, as "[h]" or "[mm]", is an elapsed time;
      // other brackets such as colours are passed over.
      if (!in.empty() && (in[0] == 'h' || in[0] == 'm' || in[0] == 's')) hourOrSecond = true;  // [h] elapsed
      i = e;
    } else if (c == ';') {
      break;  // the first section decides
    } else {
      // Setting bit 0x20 lowers an ASCII capital, so "YYYY" counts as a year.
      char l = static_cast<char>(c | 0x20);
      yearOrDay = yearOrDay || l == 'y' || l == 'd';
      hourOrSecond = hourOrSecond || l == 'h' || l == 's';
      month = month || l == 'm';
    }
  }
  bool date = yearOrDay || (month && !hourOrSecond);
  if (date && hourOrSecond) return NumberShape::DateTime;
  if (date) return NumberShape::Date;
  if (hourOrSecond) return NumberShape::Time;
  return NumberShape::Number;
}

std::string SerialText(double serial, NumberShape shape, bool date1904) {
  // Values outside the range, negative or not finite are shown as plain numbers instead of dates.
  if (!std::isfinite(serial) || serial < 0 || serial > 2958465.99999) return FifteenDigits(serial);
  // Rounding to whole seconds first carries 23:59:59.6 into the next day. Example: serial 1.5
  // gives 129600 seconds, day 1 and inDay 43200, so "12:00:00" for the time part.
  int64_t seconds = std::llround(serial * 86400.0);
  int64_t day = seconds / 86400 + (date1904 ? 1462 : 0);
  int64_t inDay = seconds % 86400;
  // Serial 1 is 1900-01-01; the spreadsheet's day 60 (1900-02-29) never was.
  int64_t fromEpoch = day < 61 ? day - 25568 : day - 25569;
  int y = 0;
  unsigned m = 0, d = 0;
  CivilFromDays(fromEpoch, y, m, d);
  char buf[40];
  std::string out;
  if (shape != NumberShape::Time) {
    std::snprintf(buf, sizeof buf, "%04d/%02u/%02u", y, m, d);
    out = buf;
  }
  if (shape != NumberShape::Date) {
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", static_cast<int>(inDay / 3600), static_cast<int>(inDay / 60 % 60),
                  static_cast<int>(inDay % 60));
    out += (out.empty() ? "" : " ") + std::string(buf);
  }
  return out;
}

// Builds the smallest package that ReadWorkbookPart accepts (content types, root and workbook
// relationships, the workbook and one sheet), then parses it by the same path as a read file.
Workbook::Workbook() {
  package_.parts = {
      {"[Content_Types].xml",
       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
       "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
       "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
       "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
       "<Override PartName=\"/xl/workbook.xml\" "
       "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
       "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
       "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
       "</Types>"},
      {"_rels/.rels",
       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
       "<Relationship Id=\"rId1\" "
       "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
       "Target=\"xl/workbook.xml\"/></Relationships>"},
      {"xl/workbook.xml",
       std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<workbook xmlns=\"") + kMainNs +
           "\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
           "<sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
      {"xl/_rels/workbook.xml.rels",
       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
       "<Relationship Id=\"rId1\" "
       "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
       "Target=\"worksheets/sheet1.xml\"/></Relationships>"},
      {"xl/worksheets/sheet1.xml", kEmptySheet},
  };
  ReadWorkbookPart();
}

Workbook::Workbook(Package package) : package_(std::move(package)) { ReadWorkbookPart(); }

void Workbook::ReadWorkbookPart() {
  // Without a root relationship of the office-document type, workbookPart_ keeps its default
  // "xl/workbook.xml"; with several, the last wins.
  if (PackagePart* root = package_.Find("_rels/.rels"))
    for (const Rel& rel : ReadRels(root->data))
      if (EndsWith(rel.type, kRelDocument)) workbookPart_ = ResolvePartName("", rel.target);
  PackagePart* wb = package_.Find(workbookPart_);
  // Throws when the workbook part is missing; the workbook's own relationships part may be
  // missing, leaving no sheets to link, which ends in the "no sheets" fault below.
  if (!wb) throw XmlFault("no workbook part");
  std::vector<Rel> rels;
  if (PackagePart* p = package_.Find(RelsPartOf(workbookPart_))) rels = ReadRels(p->data);
  for (const Rel& rel : rels) {
    std::string target = ResolvePartName(workbookPart_, rel.target);
    if (EndsWith(rel.type, "/sharedStrings")) stringsPart_ = target;
    if (EndsWith(rel.type, "/styles")) stylesPart_ = target;
    if (EndsWith(rel.type, "/calcChain")) calcChainPart_ = target;
  }
  XmlReader r(wb->data);
  XmlToken t;
  std::string v;
  while (r.Next(t)) {
    if (t.kind != XmlToken::kStart) continue;
    std::string_view n = LocalName(t.name);
    if (n == "sheet") {
      Sheet s;
      std::string id;
      XmlAttribute(t.attrs, "name", s.name);
      XmlAttribute(t.attrs, "id", id);
      // A sheet links to its part by relationship Id; an unknown Id leaves s.part empty and
      // throws, since external relationships were dropped by ReadRels.
      for (const Rel& rel : rels)
        if (rel.id == id) s.part = ResolvePartName(workbookPart_, rel.target);
      if (s.part.empty() || !package_.Find(s.part)) throw XmlFault("a sheet without its part");
      sheets_.push_back(std::move(s));
    } else if (n == "workbookView") {
      active_ = NumberAttr(t.attrs, "activeTab", 0);
    } else if (n == "workbookPr" && XmlAttribute(t.attrs, "date1904", v)) {
      date1904_ = v == "1" || v == "true";
    }
  }
  if (sheets_.empty()) throw XmlFault("no sheets");
  // activeTab is clamped so Active can index sheets_ without a check.
  if (active_ >= sheets_.size()) active_ = 0;
}

Workbook::Sheet& Workbook::Active() {
  // Sheets are parsed on first use only; a sheet never made active is never loaded and is saved as
  // it came.
  Sheet& s = sheets_[active_];
  if (!s.loaded) Load(s);
  return s;
}

void Workbook::Load(Sheet& s) {
  const std::string& xml = package_.Find(s.part)->data;
  XmlReader r(xml);
  XmlToken t;
  bool found = false;
  while (!found && r.Next(t)) found = t.kind == XmlToken::kStart && LocalName(t.name) == "sheetData";
  if (!found) throw XmlFault("a sheet without sheetData");
  s.prefix = std::string(PrefixOf(t.name));
  // A self-closing <sheetData/> is split into an open and a close tag so that rows can later go
  // between head and tail.
  if (t.selfClosing) {
    s.head = xml.substr(0, t.begin) + "<" + std::string(t.name) + ">";
    s.tail = "</" + std::string(t.name) + ">" + xml.substr(t.end);
  } else {
    s.head = xml.substr(0, t.end);
    std::size_t depth = r.Depth();
    uint32_t rowNo = 0;
    bool first = true;
    std::size_t tailAt = xml.size();
    while (r.Next(t)) {
      if (t.kind == XmlToken::kEnd && r.Depth() < depth) {
        tailAt = t.begin;
        break;
      }
      if (t.kind != XmlToken::kStart) continue;
      if (LocalName(t.name) != "row") {
        r.SkipElement(t);
        continue;
      }
      // Without an r attribute a row follows the previous one: rowNo is zero-based, so the next
      // one-based number is rowNo + 2. Example: two rows without r become 0 and 1. r="0" wraps to
      // a huge value and is refused by the range check.
      rowNo = NumberAttr(t.attrs, "r", first ? 1 : rowNo + 2) - 1;
      first = false;
      if (rowNo > kMaxRow) throw XmlFault("row number out of range");
      // A repeated row number reuses the same Row: cells merge by column and raw holds the later
      // row's text.
      Row& row = s.rows[rowNo];
      std::size_t rowBegin = t.begin;
      uint32_t col = 0;
      bool firstCell = true;
      if (!t.selfClosing) {
        std::size_t rowDepth = r.Depth();
        while (r.Next(t) && r.Depth() >= rowDepth) {
          if (t.kind != XmlToken::kStart) continue;
          if (LocalName(t.name) != "c") {
            r.SkipElement(t);
            continue;
          }
          std::size_t b = t.begin;
          std::string ref;
          uint32_t c = 0, rr = 0;
          // A cell without a parseable r takes the column after the previous cell, or column 0
          // when it comes first in its row.
          if (XmlAttribute(t.attrs, "r", ref) && ParseCellName(ref, c, rr))
            col = c;
          else if (!firstCell)
            ++col;
          firstCell = false;
          if (col > kMaxColumn) throw XmlFault("column out of range");
          std::size_t e = r.SkipElement(t);
          std::string cell = xml.substr(b, e - b);
          // The r attribute is inserted right after "<" and the tag name: `<c t="s">` at column 0
          // of row index 2 becomes `<c r="A3" t="s">`, so a rebuilt row still places each cell.
          if (ref.empty()) cell.insert(1 + t.name.size(), " r=\"" + CellName(col, rowNo) + "\"");
          row.cells[col] = std::move(cell);
        }
      }
      // t is the row's end tag here, or the row's own start tag when self-closing, so raw spans
      // the whole row verbatim.
      row.raw = xml.substr(rowBegin, t.end - rowBegin);
    }
    // tailAt is where the end tag of sheetData begins, so the tail starts with "</sheetData>"; if
    // no end tag is seen, the tail is empty.
    s.tail = xml.substr(tailAt);
  }
  s.loaded = true;
}

void Workbook::LoadSharedStrings() {
  // The flag is set first, so a missing strings part is not looked for again and every "s" cell
  // then finds an empty table.
  stringsLoaded_ = true;
  PackagePart* p = stringsPart_.empty() ? nullptr : package_.Find(stringsPart_);
  if (!p) return;
  XmlReader r(p->data);
  XmlToken t;
  while (r.Next(t))
    if (t.kind == XmlToken::kStart && LocalName(t.name) == "si") strings_.push_back(RichText(r, t));
}

void Workbook::LoadStyles() {
  stylesLoaded_ = true;
  PackagePart* p = stylesPart_.empty() ? nullptr : package_.Find(stylesPart_);
  if (!p) return;
  // numFmt ids declared in the styles part, with their shapes; a declared id overrides the
  // built-in ranges below.
  std::map<uint32_t, NumberShape> custom;
  XmlReader r(p->data);
  XmlToken t;
  bool inXfs = false;
  while (r.Next(t)) {
    if (t.kind == XmlToken::kEnd && LocalName(t.name) == "cellXfs") inXfs = false;
    if (t.kind != XmlToken::kStart) continue;
    std::string_view n = LocalName(t.name);
    if (n == "numFmt") {
      std::string code;
      XmlAttribute(t.attrs, "formatCode", code);
      custom[NumberAttr(t.attrs, "numFmtId", 0)] = ShapeOfFormat(code);
    } else if (n == "cellXfs") {
      inXfs = !t.selfClosing;
    } else if (n == "xf" && inXfs) {
      // xf elements are counted only inside cellXfs, so styleShapes_ index n is the n-th cell
      // format, the number a cell's s attribute holds.
      uint32_t id = NumberAttr(t.attrs, "numFmtId", 0);
      NumberShape shape = NumberShape::Number;
      if (auto it = custom.find(id); it != custom.end())
        shape = it->second;
      else if ((id >= 14 && id <= 17) || (id >= 27 && id <= 31) || (id >= 34 && id <= 36) || (id >= 50 && id <= 58))
        shape = NumberShape::Date;
      else if ((id >= 18 && id <= 21) || (id >= 32 && id <= 33) || (id >= 45 && id <= 47))
        shape = NumberShape::Time;
      else if (id == 22)
        shape = NumberShape::DateTime;
      styleShapes_.push_back(shape);
    }
  }
}

std::string Workbook::ValueOf(const std::string& cellXml) {
  CellParts c = ParseCell(cellXml);
  // Inline text wins over any <v>; a cell with no value shows its formula with "=" in front, or
  // nothing.
  if (c.hasInline) return c.inlineText;
  if (!c.hasValue || c.value.empty()) return c.hasFormula ? "=" + c.formula : std::string();
  if (c.type == "s") {
    if (!stringsLoaded_) LoadSharedStrings();
    char* end = nullptr;
    unsigned long i = std::strtoul(c.value.c_str(), &end, 10);
    // Only a whole decimal index inside the table is accepted; anything else throws XmlFault.
    if (*end || i >= strings_.size()) throw XmlFault("shared string out of range");
    return strings_[i];
  }
  if (c.type == "b") return c.value == "1" || c.value == "true" ? "True" : "False";
  if (c.type == "str" || c.type == "e") return FromXstring(c.value);
  if (c.type == "d") return c.value;
  char* end = nullptr;
  double v = std::strtod(c.value.c_str(), &end);
  // A cell without t whose value is not a number is shown exactly as stored.
  if (*end || c.value.empty()) return c.value;
  if (!stylesLoaded_) LoadStyles();
  // A missing s means style 0; an index past the known formats shows a plain number. Example:
  // "45000" with an xf of numFmtId 14 is Date, so SerialText prints a date.
  uint32_t s = c.style.empty() ? 0 : static_cast<uint32_t>(std::strtoul(c.style.c_str(), nullptr, 10));
  NumberShape shape = s < styleShapes_.size() ? styleShapes_[s] : NumberShape::Number;
  return shape == NumberShape::Number ? FifteenDigits(v) : SerialText(v, shape, date1904_);
}

std::string Workbook::Get(uint32_t col, uint32_t row) {
  Sheet& s = Active();
  auto r = s.rows.find(row);
  if (r == s.rows.end()) return std::string();
  auto c = r->second.cells.find(col);
  return c == r->second.cells.end() ? std::string() : ValueOf(c->second);
}

void Workbook::Set(uint32_t col, uint32_t row, const std::string& utf8) {
  Sheet& s = Active();
  Row& r = s.rows[row];
  std::string style;
  // Only the s attribute of the old cell carries over; its type, formula and value are replaced.
  if (auto old = r.cells.find(col); old != r.cells.end()) style = ParseCell(old->second).style;
  const std::string c = s.prefix + "c";
  std::string xml = "<" + c + " r=\"" + CellName(col, row) + "\"";
  if (!style.empty()) {
    xml += " s=\"";
    XmlEscapeTo(xml, style, true);
    xml += "\"";
  }
  double v = 0;
  // An empty value still leaves a cell element, holding only r and s.
  if (utf8.empty()) {
    xml += "/>";
  } else if (utf8[0] == '=') {
    xml += "><" + s.prefix + "f>";
    XmlEscapeTo(xml, ToXstring(utf8.substr(1)));
    xml += "</" + s.prefix + "f></" + c + ">";
  } else if (IsOwnNumber(utf8, v)) {
    // The text goes in as typed, which IsOwnNumber has shown equals its 15-digit form.
    xml += "><" + s.prefix + "v>" + utf8 + "</" + s.prefix + "v></" + c + ">";
  } else {
    std::string text = ToXstring(utf8);
    // Leading or trailing spaces, tabs and newlines would be dropped by readers without
    // xml:space="preserve".
    bool keepSpaces = text.front() == ' ' || text.back() == ' ' || text.find_first_of("\t\n") != std::string::npos;
    xml += " t=\"inlineStr\"><" + s.prefix + "is><" + s.prefix + "t" + (keepSpaces ? " xml:space=\"preserve\">" : ">");
    XmlEscapeTo(xml, text);
    xml += "</" + s.prefix + "t></" + s.prefix + "is></" + c + ">";
  }
  r.cells[col] = std::move(xml);
  // Both flags are needed: the row flag makes SheetXml rebuild this row, the sheet flag makes
  // Saved write this sheet.
  r.changed = true;
  s.changed = true;
}

std::string Workbook::SheetXml(const Sheet& s) const {
  std::string rows;
  uint32_t minCol = kMaxColumn, maxCol = 0;
  for (const auto& [n, row] : s.rows) {
    if (!row.changed) {
      // Unchanged rows are copied byte for byte, cells included.
      rows += row.raw;
    } else {
      // The row's own attributes kept, less "spans", which may no longer hold.
      std::string tag = "<" + s.prefix + "row r=\"" + std::to_string(n + 1) + "\"";
      if (!row.raw.empty()) {
        XmlReader r(row.raw);
        XmlToken t;
        r.Next(t);
        // A rebuilt row keeps its original start tag and attributes less spans; a new row gets
        // only r. Cells follow in column order from the map.
        tag = "<" + std::string(t.name) + WithoutAttribute(t.attrs, "spans");
      }
      rows += tag + ">";
      for (const auto& [col, cell] : row.cells) rows += cell;
      rows += "</" + s.prefix + "row>";
    }
    if (!row.cells.empty()) {
      minCol = std::min(minCol, row.cells.begin()->first);
      maxCol = std::max(maxCol, row.cells.rbegin()->first);
    }
  }
  // The sheet's dimension (before its rows) follows the cells.
  std::string head = s.head;
  // The dimension ref uses the smallest and largest used column and the first and last row key,
  // even if that row has no cells; only the first dimension element is replaced, and none is added
  // when absent.
  if (!s.rows.empty() && minCol <= maxCol) {
    XmlReader r(head);
    XmlToken t;
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    try {
      while (r.Next(t))
        if (t.kind == XmlToken::kStart && LocalName(t.name) == "dimension")
          spans.push_back({t.begin, r.SkipElement(t)});
    } catch (const XmlFault&) {
      // The head ends inside open elements: the reader stops there.
    }
    if (!spans.empty()) {
      std::string dim = "<" + s.prefix + "dimension ref=\"" + CellName(minCol, s.rows.begin()->first) + ":" +
                        CellName(maxCol, s.rows.rbegin()->first) + "\"/>";
      head = head.substr(0, spans[0].first) + dim + head.substr(spans[0].second);
    }
  }
  return head + rows + s.tail;
}

void Workbook::MarkRecalculation() {
  // The cached results of formulas may be stale: the reader recalculates on
  // load, and the calculation chain (an optional cache) is dropped.
  PackagePart* wb = package_.Find(workbookPart_);
  // Any existing fullCalcOnLoad is removed before "1" is added, so repeated saves leave one
  // attribute.
  std::string& xml = wb->data;
  static const char* const kAfterCalcPr[] = {"oleSize",        "customWorkbookViews", "pivotCaches",
                                             "smartTagPr",     "smartTagTypes",       "webPublishing",
                                             "fileRecoveryPr", "webPublishObjects",   "extLst"};
  XmlReader r(xml);
  XmlToken t;
  std::size_t insertAt = std::string::npos;
  std::string prefix;
  while (r.Next(t)) {
    if (t.kind == XmlToken::kStart && r.Depth() == 1 && !t.selfClosing) prefix = PrefixOf(t.name);
    // Only direct children of the root are examined, each skipped whole; a self-closing child
    // reads one level shallower than an open one.
    if (t.kind == XmlToken::kStart && r.Depth() == (t.selfClosing ? 1u : 2u)) {
      std::string_view n = LocalName(t.name);
      if (n == "calcPr") {
        std::string attrs = WithoutAttribute(t.attrs, "fullCalcOnLoad");
        xml = xml.substr(0, t.begin) + "<" + std::string(t.name) + attrs + " fullCalcOnLoad=\"1\"" +
              (t.selfClosing ? "/>" : ">") + xml.substr(t.end);
        insertAt = std::string::npos;
        break;
      }
      // Remembers the first child that must come after calcPr, so a new calcPr is inserted before
      // it, or before the root's end tag if none is seen.
      for (const char* after : kAfterCalcPr)
        if (n == after && insertAt == std::string::npos) insertAt = t.begin;
      r.SkipElement(t);
    } else if (t.kind == XmlToken::kEnd && r.Depth() == 0) {
      if (insertAt == std::string::npos) insertAt = t.begin;
      // The new calcPr takes the root's namespace prefix so it lands in the same namespace as the
      // workbook.
      xml.insert(insertAt, "<" + prefix + "calcPr fullCalcOnLoad=\"1\"/>");
      break;
    }
  }
  if (calcChainPart_.empty()) return;
  // Removing the calcChain part also needs its relationship and its content-type override removed,
  // or the package would name a part it lacks.
  package_.Remove(calcChainPart_);
  if (PackagePart* rels = package_.Find(RelsPartOf(workbookPart_)))
    rels->data = CutSpans(rels->data, FindElements(rels->data, [](std::string_view n, std::string_view a) {
                            std::string type;
                            return n == "Relationship" && XmlAttribute(a, "Type", type) && type.ends_with("/calcChain");
                          }));
  if (PackagePart* types = package_.Find("[Content_Types].xml")) {
    std::string name = "/" + calcChainPart_;
    types->data = CutSpans(types->data, FindElements(types->data, [&](std::string_view n, std::string_view a) {
                             std::string part;
                             return n == "Override" && XmlAttribute(a, "PartName", part) && part == name;
                           }));
  }
  calcChainPart_.clear();
}

const Package& Workbook::Saved() {
  bool any = false;
  // Changed flags are never cleared, so every call rewrites the changed sheets from their rows and
  // marks recalculation again.
  for (Sheet& s : sheets_) {
    if (!s.changed) continue;
    package_.Find(s.part)->data = SheetXml(s);
    any = true;
  }
  if (any) MarkRecalculation();
  return package_;
}

std::string Workbook::Csv() {
  Sheet& s = Active();
  // The grid runs from A1 to the last row and column holding a non-empty shown value; every line
  // has lastCol + 1 fields. Example: only B2 = "x" gives ",\r\n" then ",x\r\n".
  uint32_t lastRow = 0, lastCol = 0;
  bool any = false;
  for (auto& [n, row] : s.rows)
    for (auto& [col, cell] : row.cells)
      if (!ValueOf(cell).empty()) {
        any = true;
        lastRow = std::max(lastRow, n);
        lastCol = std::max(lastCol, col);
      }
  std::string out;
  if (!any) return out;
  for (uint32_t y = 0; y <= lastRow; ++y) {
    for (uint32_t x = 0; x <= lastCol; ++x) {
      if (x) out += ',';
      std::string v = Get(x, y);
      // A field is quoted only when it holds a comma, quote, CR or LF, with inner quotes doubled.
      if (v.find_first_of(",\"\r\n") == std::string::npos) {
        out += v;
        continue;
      }
      out += '"';
      for (char c : v) out += c == '"' ? std::string("\"\"") : std::string(1, c);
      out += '"';
    }
    out += "\r\n";
  }
  return out;
}

std::unique_ptr<Workbook> Workbook::FromCsv(const std::string& utf8) {
  auto book = std::make_unique<Workbook>();
  uint32_t row = 0, col = 0;
  std::string field;
  bool quoted = false, any = false;
  // Empty fields create no cell, and fields beyond the sheet's limits are dropped. Each value goes
  // through Set, so "=A1" becomes a formula and "12" a number.
  auto put = [&] {
    if (!field.empty() && col <= kMaxColumn && row <= kMaxRow) book->Set(col, row, field);
    field.clear();
  };
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    char c = utf8[i];
    any = true;
    if (quoted) {
      if (c == '"' && i + 1 < utf8.size() && utf8[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"') {
      // A quote opens quoting anywhere in a field, so `a"b,c"` reads as the one field "ab,c".
      quoted = true;
    } else if (c == ',') {
      put();
      ++col;
    } else if (c == '\r' || c == '\n') {
      // CRLF, CR alone and LF alone each end one record.
      if (c == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') ++i;
      put();
      col = 0;
      ++row;
      any = false;
    } else {
      field += c;
    }
  }
  // A last field with no line end after it is still stored; after a final line end nothing is left
  // to store.
  if (any) put();
  return book;
}

}  // namespace moruka
