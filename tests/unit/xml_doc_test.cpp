// The XML document: tree shape after parsing, key-path searches, the
// written form, parse errors, and hostile input (deep nesting, huge texts,
// garbage) that must end in a result or an error, never a crash.
#include "words/files/xml_doc.h"

#include <gtest/gtest.h>

#include <string>

#include "base/sjis_literal.h"

using namespace moruka;

namespace {

// The tree as one line: elements as name(children), texts quoted,
// attributes as [name=value].
std::string Shape(const XmlNode* n) {
  if (n->NodeType == kXmlText) return "'" + n->NodeValue + "'";
  std::string s = n->NodeName;
  for (const XmlNode* a : n->Attributes) s += "[" + a->NodeName + "=" + a->NodeValue + "]";
  if (!n->Children.empty()) {
    s += "(";
    for (std::size_t i = 0; i < n->Children.size(); ++i) {
      if (i) s += " ";
      s += Shape(n->Children[i]);
    }
    s += ")";
  }
  return s;
}

std::string Parsed(const std::string& text) {
  XmlDocument d;
  d.SetDocumentText(text);
  return (d.HtmlMode ? "H:" : "X:") + Shape(d.Root);
}

std::string ErrorOf(const std::string& text) {
  try {
    XmlDocument d;
    d.SetDocumentText(text);
  } catch (const XmlError& e) {
    return e.what();
  }
  return "(no error)";
}

TEST(XmlDoc, ParsesTrees) {
  struct Case {
    const char* text;
    const char* shape;
  } cases[] = {
      {"", "H:XMLDocument"},
      {"<P>Hi<BR>there</P>", "H:XMLDocument(p('Hi' br 'there'))"},
      {"<?xml version=\"1.0\"?><Item>1</Item><Item>2</Item>", "X:XMLDocument(Item('1') Item('2'))"},
      {"<a><b>x</a>y", "H:XMLDocument(a(b('x' 'y')))"},
      {"<td nowrap class=\"x\">", "H:XMLDocument(td[nowrap class=x])"},
      {"<a href = \"x\">", "H:XMLDocument(a[href =x])"},
      {"<!-- a > b -->", "H:XMLDocument('b -->')"},
      {"<br /><img src=a.png/><x/>t", "H:XMLDocument(br img[src=a.png] x 't')"},
      {"<?xml version=\"1.0\"?><A><B/></A>", "X:XMLDocument(A(B))"},
      {"<?xml version=\"1.0\"?><a><?b?>c</a>", "X:XMLDocument(a(?b?('c')))"},
      {"  text only  ", "H:XMLDocument('text only')"},
      {"<a x=1 y=\"2 3\">", "H:XMLDocument(a[x=1][y=2 3])"},
      {"<a x=1 x=2>", "H:XMLDocument(a[x=1][x=2])"},
      {"<>x</>", "H:XMLDocument('x')"},
      // An unfinished tag ends with the text (its name keeps the final line break).
      {"<a", "H:XMLDocument(a\r\n)"},
      {"<表>本</表>"_sj, "H:XMLDocument(表('本'))"_sj},
  };
  for (const Case& c : cases) EXPECT_EQ(Parsed(c.text), c.shape) << c.text;
}

TEST(XmlDoc, ParseErrors) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"<a href=x/y>", "アトリビュートの読み込みで,不正な文字列\"/y\"があります。"_sj},
      {"<a b>", "アトリビュートの読み込みで,不正な文字列\"b\"があります。"_sj},
      {"<a x=\"1>", "アトリビュート \"x\"の値が\"で終わっていません。"_sj},
      {"<?xml version=\"1.0\" encoding=\"shift_jis\"?>", "Shift_JIS以外の文字は処理できません。"_sj},
      {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><a/>", "Shift_JIS以外の文字は処理できません。"_sj},
      {"<?xml version=\"1.0\"?></XMLDocument>", "タグが対応していません。<XMLDocument>"_sj},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.text), c.message) << c.text;
  EXPECT_EQ(ErrorOf("<?XML version=\"1.0\" encoding=\"Shift_JIS\"?><a/>"), "(no error)");
  // In HTML mode the closing name is lowered and never names the root.
  EXPECT_EQ(ErrorOf("</XMLDocument>"), "(no error)");
}

TEST(XmlDoc, KeyPaths) {
  XmlDocument d;
  d.SetDocumentText("<?xml version=\"1.0\"?><R><A n=\"1\">x</A><a n=\"2\">y</a><表><c>z</c></表></R>"_sj);
  ASSERT_NE(d.FindNode(d.Root, "r\\A"), nullptr);
  EXPECT_EQ(d.FindNode(d.Root, "r\\a")->Attributes[0]->NodeValue, "1");
  EXPECT_EQ(d.FindNode(d.Root, "r\\a\\"), d.FindNode(d.Root, "r\\a"));
  EXPECT_EQ(d.FindNode(d.Root, "r\\b"), nullptr);
  EXPECT_EQ(d.FindNode(d.Root, ""), d.Root);
  // 表 ends in byte 0x5C: it is not a separator.
  ASSERT_NE(d.FindNode(d.Root, "R\\表\\c"_sj), nullptr);
  EXPECT_EQ(XmlDocument::NodeText(d.FindNode(d.Root, "R\\表\\c"_sj)), "z");

  std::vector<XmlNode*> all = d.FindAllNodes(d.Root, "r\\a");
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(XmlDocument::NodeText(all[0]), "x");
  EXPECT_EQ(XmlDocument::NodeText(all[1]), "y");
  EXPECT_EQ(d.FindAllNodes(d.Root, "").size(), 1u);
  EXPECT_TRUE(d.FindAllNodes(d.Root, "q\\a").empty());

  XmlNode* made = d.FindOrCreateNode(d.Root, "R\\New\\Sub");
  EXPECT_EQ(made->NodeName, "Sub");
  EXPECT_EQ(made->Parent->NodeName, "New");
  EXPECT_EQ(d.FindOrCreateNode(d.Root, "r\\new\\sub"), made);
  // Two backslashes end the walk; an empty key is the root.
  EXPECT_EQ(d.FindOrCreateNode(d.Root, "R\\\\x")->NodeName, "R");
  EXPECT_EQ(d.FindOrCreateNode(d.Root, ""), d.Root);
}

TEST(XmlDoc, WritesIndentedText) {
  XmlDocument d;
  d.SetDocumentText("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><a x=\"1\"><b>t</b><c/></a>");
  d.MarkModified();
  EXPECT_EQ(d.DocumentText(),
            "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<a x=\"1\">\r\n\t<b>t</b>\r\n\t<c/>\r\n</a>\r\n\r\n");
  EXPECT_EQ(d.NodeXml(d.FindNode(d.Root, "a\\b")), "<b>t</b>");
  EXPECT_EQ(d.NodeXml(d.FindNode(d.Root, "a\\c")), "<c/>\r\n");

  XmlDocument h;
  // The text's second line gains a tab when written for the second parse
  // and one more when written again.
  h.SetDocumentText("<r><a>x\ry</a></r>");
  h.MarkModified();
  EXPECT_EQ(h.DocumentText(), "<r>\r\n\t<a>x\r\n\t\ty</a>\r\n</r>\r\n\r\n");
  EXPECT_EQ(h.LeafPaths(), "r\\a\\\r\n");

  XmlDocument t;
  t.SetDocumentText("<p>a<b/>c</p>");
  t.MarkModified();
  EXPECT_EQ(t.DocumentText(), "<p>\r\n\ta\r\n\t<b/>\r\n\tc\r\n</p>\r\n\r\n");
  EXPECT_EQ(t.LeafPaths(), "p\\\r\np\\b\r\np\\\r\n");
}

std::string Repeat(const std::string& s, std::size_t n) {
  std::string out;
  out.reserve(s.size() * n);
  for (std::size_t i = 0; i < n; ++i) out += s;
  return out;
}

TEST(XmlDoc, DeepNestingIsIterative) {
  const std::size_t depth = 100000;
  std::string text = Repeat("<a>", depth) + "v" + Repeat("</a>", depth / 2);
  XmlDocument d;
  d.SetDocumentText(text);
  std::string key = Repeat("a\\", depth);
  XmlNode* leaf = d.FindNode(d.Root, key);
  ASSERT_NE(leaf, nullptr);
  EXPECT_EQ(XmlDocument::NodeText(leaf), "v");
  EXPECT_EQ(d.FindAllNodes(d.Root, key).size(), 1u);
  EXPECT_EQ(d.FindOrCreateNode(d.Root, key + "b")->Parent, leaf);
  // Its tabbed form would take billions of bytes: refused, not attempted.
  EXPECT_THROW(d.MarkModified(), XmlError);
  EXPECT_THROW(d.NodeXml(d.Root), XmlError);
  // The leaf listing is linear in the depth.
  EXPECT_EQ(d.LeafPaths().size(), 2 * (2 * depth + 2) + 1);  // the text and the added "b"
}

TEST(XmlDoc, ModerateNestingWritesEveryLevel) {
  const std::size_t depth = 3000;
  XmlDocument d;
  d.SetDocumentText(Repeat("<a>", depth));
  d.MarkModified();
  std::string out = d.DocumentText();
  // Level k (0-based) writes "<a>" and "</a>" lines with k tabs; the
  // innermost element is "<a/>"; one empty line closes the document.
  std::size_t expect = 0;
  for (std::size_t k = 0; k + 1 < depth; ++k) expect += 2 * k + 5 + 6;
  expect += (depth - 1) + 6 + 2;
  EXPECT_EQ(out.size(), expect);
  EXPECT_EQ(out.substr(0, 10), "<a>\r\n\t<a>\r");
}

TEST(XmlDoc, HugeAndBrokenInputs) {
  std::string big = "<r x=\"" + Repeat("表"_sj, 2000000) + "\">" + Repeat("text ", 1000000) + "</r>";
  XmlDocument d;
  d.SetDocumentText(big);
  EXPECT_EQ(d.FindNode(d.Root, "r")->Attributes[0]->NodeValue.size(), 4000000u);
  d.MarkModified();
  EXPECT_EQ(d.DocumentText().size(), big.size() - 1 + 2);  // trimmed blank, one CR LF
  // Garbage and lone lead bytes end as texts or elements, never beyond the text.
  const char* junk[] = {"<",      "<<<>>>", "\x81", "<\x81", "<a \x81", "<a x=\x81", "<a x=\"\x81\">\x81<\x81/>",
                        ">>a<</", "<!",     "<! ",  "<?xml", "<?xml ",  "\r\n\r\n"};
  for (const char* j : junk) {
    XmlDocument g;
    try {
      g.SetDocumentText(j);
      g.MarkModified();
      g.DocumentText();
      g.LeafPaths();
    } catch (const XmlError&) {
    }
  }
  EXPECT_EQ(Parsed("<!"), "H:XMLDocument");
  EXPECT_EQ(Parsed("<a x=\x81"), "H:XMLDocument(a[x=\x81\r\n])");
}

}  // namespace
