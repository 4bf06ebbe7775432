// The Office parts' XML reader and escapes, and the shapes of numbers.
#include <gtest/gtest.h>

#include "office/workbook.h"
#include "office/xml_stream.h"

namespace moruka {
namespace {

std::string Tokens(std::string_view xml) {
  XmlReader r(xml);
  XmlToken t;
  std::string out;
  while (r.Next(t)) {
    if (t.kind == XmlToken::kStart) out += "<" + std::string(t.name) + (t.selfClosing ? "/" : "") + ">";
    if (t.kind == XmlToken::kEnd) out += "</" + std::string(t.name) + ">";
    if (t.kind == XmlToken::kText) out += t.cdata ? std::string(t.text) : XmlDecode(t.text);
  }
  return out;
}

TEST(OfficeXml, ReadsTokensAndRefusesWhatPackagesNeverHold) {
  EXPECT_EQ(Tokens("<?xml version=\"1.0\"?><!-- c --><a x=\"1>2\"><b/>t&amp;&#x41;&#66;<![CDATA[<&>]]></a>"),
            "<a><b/>t&AB<&></a>");
  EXPECT_EQ(Tokens("<a>x\r\ny\rz</a>"), "<a>x\ny\nz</a>");
  const char* bad[] = {
      "<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>",  // a DOCTYPE, entities
      "<a>&e;</a>",                                  // an unknown entity
      "<a><b></a>",                                  // mismatched
      "<a>",                                         // unterminated
      "<a/><b/>",                                    // two roots
      "<a>&#0;</a>",                                 // no such character
      "",                                            // nothing
  };
  for (const char* xml : bad) EXPECT_THROW(Tokens(xml), XmlFault) << xml;
}

TEST(OfficeXml, AttributesByLocalName) {
  std::string v;
  EXPECT_TRUE(XmlAttribute(" r:id=\"rId1\" name='a&lt;b'", "id", v));
  EXPECT_EQ(v, "rId1");
  EXPECT_TRUE(XmlAttribute(" r:id=\"rId1\" name='a&lt;b'", "name", v));
  EXPECT_EQ(v, "a<b");
  EXPECT_FALSE(XmlAttribute(" xmlns:x=\"u\"", "x", v));
}

TEST(OfficeXml, SpreadsheetEscapesRoundTrip) {
  struct Case {
    const char* text;
    const char* escaped;
  } cases[] = {
      {"a\r\nb", "a_x000D_\nb"},  {"\x01", "_x0001_"}, {"_x0041_", "_x005F_x0041_"},
      {"tab\there", "tab\there"}, {"plain", "plain"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ToXstring(c.text), c.escaped);
    EXPECT_EQ(FromXstring(c.escaped), c.text);
  }
  EXPECT_EQ(FromXstring("_x0041_"), "A");
}

TEST(OfficeXml, NumberShapesAndSerials) {
  EXPECT_EQ(ShapeOfFormat("yyyy/mm/dd"), NumberShape::Date);
  EXPECT_EQ(ShapeOfFormat("mm:ss"), NumberShape::Time);
  EXPECT_EQ(ShapeOfFormat("[h]:mm"), NumberShape::Time);
  EXPECT_EQ(ShapeOfFormat("yyyy/m/d h:mm"), NumberShape::DateTime);
  EXPECT_EQ(ShapeOfFormat("\"day\" 0.00"), NumberShape::Number);
  EXPECT_EQ(ShapeOfFormat("[Red]0.00"), NumberShape::Number);
  EXPECT_EQ(SerialText(45322, NumberShape::Date, false), "2024/01/31");
  EXPECT_EQ(SerialText(45322.378472222, NumberShape::DateTime, false), "2024/01/31 09:05:00");
  EXPECT_EQ(SerialText(1, NumberShape::Date, false), "1900/01/01");
  EXPECT_EQ(SerialText(0, NumberShape::Date, true), "1904/01/01");
  EXPECT_EQ(FifteenDigits(0.1 + 0.2), "0.3");
  EXPECT_EQ(CellName(16383, 1048575), "XFD1048576");
  EXPECT_EQ(CellName(26, 0), "AA1");
}

}  // namespace
}  // namespace moruka
