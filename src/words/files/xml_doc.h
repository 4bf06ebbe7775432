// A small, tolerant XML/HTML document: parsed from text into a node tree,
// searched by backslash key paths and written back as indented text.
// Nodes live in a pool owned by the document, so deep trees are freed
// without recursion; every walk over the tree is iterative.
#pragma once
#include <cstddef>
#include <deque>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace moruka {

// A parse failure, or a document too large to write back.
class XmlError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum : unsigned char { kXmlElement = 1, kXmlAttribute = 2, kXmlText = 3 };

struct XmlNode {
  XmlNode* Parent = nullptr;  // element or text: the element it belongs to
  unsigned char NodeType = 0;
  std::string NodeName;              // element or attribute name
  std::string NodeValue;             // attribute value or text
  std::vector<XmlNode*> Children;    // elements and texts, in document order
  std::vector<XmlNode*> Attributes;  // attributes in order of appearance
};

// Index of the first node whose name equals name with ASCII letters
// compared blind to case (double-byte characters compared whole); -1 if none.
int XmlIndexOfName(const std::vector<XmlNode*>& list, std::string_view name);

class XmlDocument {
 public:
  XmlDocument();
  XmlDocument(const XmlDocument&) = delete;
  XmlDocument& operator=(const XmlDocument&) = delete;

  bool Modified = false;
  std::string Encoding = "Shift_JIS";
  bool HtmlMode = false;
  XmlNode* Root = nullptr;

  // Takes the text (line breaks normalised to CR LF) and parses it.
  void SetDocumentText(std::string_view text);
  // From now on the text is the tree's serialisation; parses that again.
  void MarkModified();
  // The document's lines, each followed by CR LF.
  std::string DocumentText();

  XmlNode* FindNode(XmlNode* node, std::string_view key) const;
  XmlNode* FindOrCreateNode(XmlNode* node, std::string_view key);
  std::vector<XmlNode*> FindAllNodes(XmlNode* root, std::string_view key) const;
  static std::string NodeText(const XmlNode* node);

  // One node written with its subtree; children indented by tabs.
  std::string NodeXml(const XmlNode* node) const;
  // One line per leaf: the element names down to it, joined by backslashes.
  std::string LeafPaths() const;

  XmlNode* NewNode(unsigned char type, std::string name, std::string value, XmlNode* parent);

 private:
  void Parse();
  std::string Serialise() const;

  std::deque<XmlNode> pool_;
  std::string text_;               // the lines joined, each ended by CR LF
  std::size_t limit_ = 64u << 20;  // largest text we agree to write back
};

}  // namespace moruka
