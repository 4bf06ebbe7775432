// The Office parts: any bytes as a sheet, shared strings and styles, or as
// a document's main part either read or are refused with XmlFault; reading
// cells, setting one, saving, and the document's edits never fail otherwise.
#include <cstddef>
#include <cstdint>
#include <string>

#include "office/document.h"
#include "office/workbook.h"
#include "office/xml_stream.h"

namespace {

void Sheet(const std::string& xml, const std::string& part) {
  using moruka::Package;
  moruka::Workbook fresh;
  Package pkg = fresh.Saved();
  // A sheet whose cells reach the shared strings and the styles.
  pkg.Set("xl/worksheets/sheet1.xml",
          "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" s=\"1\"><v>5</v></c>"
          "<c r=\"C1\" s=\"2\"><v>45322.5</v></c></row></sheetData></worksheet>");
  pkg.Set(part, xml);
  pkg.Set("xl/_rels/workbook.xml.rels",
          "<Relationships>"
          "<Relationship Id=\"rId1\" Type=\"x/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
          "<Relationship Id=\"rId2\" Type=\"x/sharedStrings\" Target=\"sharedStrings.xml\"/>"
          "<Relationship Id=\"rId3\" Type=\"x/styles\" Target=\"styles.xml\"/></Relationships>");
  try {
    moruka::Workbook book(pkg);
    for (uint32_t y = 0; y < 4; ++y)
      for (uint32_t x = 0; x < 4; ++x) (void)book.Get(x, y);
    book.Set(1, 1, "=A1");
    (void)book.Saved();
    (void)book.Csv();
  } catch (const moruka::XmlFault&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string xml(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 4) {
    case 0:
      Sheet(xml, "xl/worksheets/sheet1.xml");
      break;
    case 1:
      Sheet(xml, "xl/sharedStrings.xml");
      break;
    case 2:
      Sheet(xml, "xl/styles.xml");
      break;
    default:
      try {
        moruka::Package pkg;
        pkg.Set("word/document.xml", xml);
        moruka::Document doc(pkg);
        std::string why;
        doc.Append("a\r\nb");
        (void)doc.SetBookmark("m", "x", why);
        (void)doc.Text();
      } catch (const moruka::XmlFault&) {
      }
  }
  return 0;
}
