// The XML words: each parses its document argument afresh, reads or changes
// the tree, and returns texts or the rewritten document.
#include "base/sjis.h"
#include "core/dictionary.h"
#include "core/word_api.h"
#include "words/files/xml_doc.h"
#include "words/word_families.h"

namespace moruka {

namespace {

constexpr std::string_view kCrLf = "\r\n";

// Parses the document text and runs body on it (the document marked as
// changed when the word writes it back), turning document failures into the
// word's own error.
template <class F>
void WithDocument(const std::string& text, bool modified, F&& body) {
  // The document exists only inside this call. An XmlError becomes the word's error; other
  // exceptions pass through.
  try {
    XmlDocument d;
    d.SetDocumentText(text);
    // Marking the document modified first serialises and reparses it, so body sees the tree as it
    // will be written, and DocumentText then reflects body's edits.
    if (modified) d.MarkModified();
    body(d);
  } catch (const XmlError& e) {
    RaisePlain(e.what());
  }
}

void XmlGetText(Interp& in, THashNode& w) {
  Args a(in, w);
  std::string key = a.Text(1);
  std::string text = a.Text(0);
  WithDocument(text, false, [&](XmlDocument& d) {
    std::string out;
    // Each matched node adds its direct text on its own line, and a node without text adds an
    // empty line. Trim drops the final break.
    for (const XmlNode* n : d.FindAllNodes(d.Root, key)) {
      out += XmlDocument::NodeText(n);
      out.append(kCrLf);
    }
    SetResultText(in, Trim(out));
  });
}

void XmlSetText(Interp& in, THashNode& w) {
  Args a(in, w);
  std::string value = a.Text(2);
  std::string key = a.Text(1);
  std::string text = a.Text(0);
  WithDocument(text, true, [&](XmlDocument& d) {
    XmlNode* node = d.FindOrCreateNode(d.Root, key);
    XmlNode* first = nullptr;
    // Only the first text child is replaced and later texts stay. Without one, a text is appended;
    // a missing path has already been created by FindOrCreateNode.
    for (XmlNode* c : node->Children)
      if (c->NodeType == kXmlText) {
        first = c;
        break;
      }
    if (first)
      first->NodeValue = value;
    else
      node->Children.push_back(d.NewNode(kXmlText, std::string(), value, node));
    SetResultText(in, d.DocumentText());
  });
}

void XmlGetAttributes(Interp& in, THashNode& w) {
  Args a(in, w);
  std::string key = a.Text(1);
  std::string text = a.Text(0);
  WithDocument(text, false, [&](XmlDocument& d) {
    std::string out;
    // FindNode follows first matches only, so a missing path gives an empty result. Each attribute
    // becomes a name=value line ending in CR LF, and the whole is not trimmed.
    if (const XmlNode* node = d.FindNode(d.Root, key)) {
      for (const XmlNode* a : node->Attributes) {
        out += a->NodeName;
        out += '=';
        out += a->NodeValue;
        out.append(kCrLf);
      }
    }
    SetResultText(in, std::move(out));
  });
}

void XmlSetAttributes(Interp& in, THashNode& w) {
  Args a(in, w);
  std::string lines_text = a.Text(2);
  std::string key = a.Text(1);
  std::string text = a.Text(0);
  WithDocument(text, true, [&](XmlDocument& d) {
    XmlNode* node = d.FindOrCreateNode(d.Root, key);
    // The old attributes are all dropped before the lines are applied.
    node->Attributes.clear();
    std::vector<std::string> lines;
    SplitLines(lines_text, lines);
    for (const std::string& line : lines) {
      std::size_t eq = line.find('=');
      // A line without '=' becomes a name with an empty value.
      std::string name = line.substr(0, eq);
      std::string value = eq == std::string::npos ? std::string() : line.substr(eq + 1);
      // A repeated name, compared without ASCII case, overwrites the earlier value and keeps its
      // first spelling and place.
      int i = XmlIndexOfName(node->Attributes, name);
      if (i >= 0)
        node->Attributes[i]->NodeValue = std::move(value);
      else
        node->Attributes.push_back(d.NewNode(kXmlAttribute, std::move(name), std::move(value), nullptr));
    }
    SetResultText(in, d.DocumentText());
  });
}

void XmlCut(Interp& in, THashNode& w) {
  Args a(in, w);
  std::string key = a.Text(1);
  std::string text = a.Text(0);
  WithDocument(text, true, [&](XmlDocument& d) {
    const XmlNode* node = d.FindNode(d.Root, key);
    // The first match is written with its subtree; no match gives empty text.
    SetResultText(in, node ? d.NodeXml(node) : std::string());
  });
}

void XmlPaths(Interp& in, THashNode& w) {
  std::string text = Args(in, w).Text(0);
  WithDocument(text, true, [&](XmlDocument& d) { SetResultText(in, d.LeafPaths()); });
}

}  // namespace

namespace {
// Maps each script word name to its handler above.
const WordDef kWords[] = {
    {"XMLテキストデータ取得"_sj, XmlGetText},
    {"XMLテキストデータ設定"_sj, XmlSetText},
    {"XML属性データ取得"_sj, XmlGetAttributes},
    {"XML属性データ設定"_sj, XmlSetAttributes},
    {"XML切り出し"_sj, XmlCut},
    {"XMLパス形式で取得"_sj, XmlPaths},
};
}  // namespace

const WordFamily kXmlFamily{"xml", kWords, kNoState, kActsOutside};

}  // namespace moruka
