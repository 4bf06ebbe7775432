// The XML/HTML document: tolerant parser, key-path searches and the writer.
#include "words/files/xml_doc.h"

#include "base/sjis.h"
#include "base/sjis_literal.h"

namespace moruka {

namespace {

constexpr std::string_view kCrLf = "\r\n";
// Written before the tree only in XML mode. Parse accepts only an encoding of "Shift_JIS", so this
// fixed text lets the written output parse again.
constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>";

inline bool IsXmlBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Equality after every byte A-Z became a-z (second bytes included).
bool ByteLowerEqual(std::string_view a, std::string_view lowered) {
  if (a.size() != lowered.size()) return false;
  // lowered must already be lowered by the caller. Only the bytes of a are folded here.
  for (std::size_t i = 0; i < a.size(); ++i)
    if (AsciiLowerByte(a[i]) != lowered[i]) return false;
  return true;
}

// Splits off the first name of a key path at a backslash (character-wise:
// a second byte may be 0x5C). rest becomes what follows the backslash.
std::string_view NextName(std::string_view& rest) {
  // For "a\b\c" the first call yields "a" and leaves "b\c". A leading backslash, or two in a row,
  // yields an empty name, and each caller treats that in its own way.
  std::size_t i = 0;
  while (i < rest.size()) {
    if (rest[i] == '\\') {
      std::string_view name = rest.substr(0, i);
      rest.remove_prefix(i + 1);
      return name;
    }
    i += CharLen(rest, i);
  }
  // With no backslash left, the whole rest is the last name and rest becomes empty, which ends the
  // callers' loops.
  std::string_view name = rest;
  rest = std::string_view();
  return name;
}

// Every line break of s becomes CR LF and a last line without one gets it.
std::string NormaliseLines(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 2);
  // A CR LF pair, a lone CR and a lone LF each count as one break, so "a\r\n\nb" becomes
  // "a\r\n\r\nb\r\n". Empty input stays empty because the loop never runs.
  std::size_t i = 0;
  while (i < s.size()) {
    std::size_t j = s.find_first_of("\r\n", i);
    if (j == std::string_view::npos) {
      out.append(s.substr(i));
      out.append(kCrLf);
      break;
    }
    out.append(s.substr(i, j - i));
    out.append(kCrLf);
    // Both bytes of a CR LF pair are skipped so it is not read as two breaks.
    i = (s[j] == '\r' && j + 1 < s.size() && s[j + 1] == '\n') ? j + 2 : j + 1;
  }
  return out;
}

struct Attr {
  std::string name, value;
};

// A tag as read. name keeps a leading '/' for a closing tag, plus any trailing "?" or "/" that
// ReadAttributes glues on, and Parse interprets both.
struct Tag {
  std::string name;
  std::vector<Attr> attrs;
};

// A cursor over the whole text. Parse reads s_ and pos_ directly, and ReadTag leaves pos_ just
// past the tag's '>' or at the end of the text.
class Parser {
 public:
  explicit Parser(std::string_view s) : s_(s) {}

  void SkipBlanks() {
    while (pos_ < s_.size() && IsXmlBlank(s_[pos_])) ++pos_;
  }

  // The cursor is at '<'.
  void ReadTag(Tag& tag) {
    tag.name.clear();
    tag.attrs.clear();
    ++pos_;
    // Only a space or '>' ends the name, so "<br/>" gives the name "br/", and a tab or line break
    // after the name stays part of it.
    std::size_t e = s_.find_first_of(" >", pos_);
    if (e == std::string_view::npos) e = s_.size();
    tag.name.assign(s_.substr(pos_, e - pos_));
    pos_ = e;
    if (pos_ >= s_.size()) return;
    if (s_[pos_] == '>') {
      ++pos_;
      return;
    }
    // Declarations such as "<!DOCTYPE html>" are skipped to the next '>' without reading
    // attributes; Parse then drops every name starting with '!'.
    if (!tag.name.empty() && tag.name[0] == '!') {
      std::size_t g = s_.find('>', pos_);
      pos_ = g == std::string_view::npos ? s_.size() : g + 1;
      return;
    }
    ReadAttributes(tag);
  }

  std::string_view s_;
  std::size_t pos_ = 0;

 private:
  // Reads name=value pairs until '>' or the end of the text, leaving pos_ past the '>'.
  void ReadAttributes(Tag& tag) {
    for (;;) {
      SkipBlanks();
      if (pos_ >= s_.size()) return;
      if (s_[pos_] == '>') {
        ++pos_;
        return;
      }
      std::size_t e = s_.find_first_of("=>", pos_);
      if (e == std::string_view::npos) e = s_.size();
      std::string_view token = s_.substr(pos_, e - pos_);
      pos_ = e;
      // A token with no '=' before '>' may only be the "?" or "/" that ends "<?xml ...?>" or "<img
      // ... />". It is glued to the name, so "?xml" becomes "?xml?", which Parse checks for. Any
      // other such token, like a bare attribute name, throws.
      if (pos_ >= s_.size() || s_[pos_] == '>') {
        if (token != "?" && token != "/")
          throw XmlError("アトリビュートの読み込みで,不正な文字列\""_sj + std::string(token) + "\"があります。"_sj);
        tag.name.append(token);
        continue;
      }
      ++pos_;  // '='
      SkipBlanks();
      Attr a;
      a.name.assign(token);
      // A quoted value runs to the next '"' with no escapes, so it may hold spaces, '>' and line
      // breaks.
      if (pos_ < s_.size() && s_[pos_] == '"') {
        std::size_t q = s_.find('"', pos_ + 1);
        if (q == std::string_view::npos)
          throw XmlError("アトリビュート \""_sj + a.name + "\"の値が\"で終わっていません。"_sj);
        a.value.assign(s_.substr(pos_ + 1, q - pos_ - 1));
        pos_ = q + 1;
      } else {
        // An unquoted value ends at a space, '/', '>' or '?', and that byte is left for the next
        // round.
        std::size_t v = s_.find_first_of(" />?", pos_);
        if (v == std::string_view::npos) v = s_.size();
        a.value.assign(s_.substr(pos_, v - pos_));
        pos_ = v;
      }
      tag.attrs.push_back(std::move(a));
    }
  }
};

// Writes nodes as indented lines: every line written at nesting level L
// starts with L tabs, and every line break comes out as CR LF.
class Writer {
 public:
  // limit caps the output size: Check throws XmlError before out_ would grow past it.
  explicit Writer(std::size_t limit) : limit_(limit) {}

  // Indentation is written just before the first byte of each line. An empty string therefore
  // writes nothing, and text after the last break leaves the line open.
  void Emit(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
      if (at_line_start_) Indent();
      std::size_t j = s.find_first_of("\r\n", i);
      if (j == std::string_view::npos) {
        Put(s.substr(i));
        return;
      }
      Put(s.substr(i, j - i));
      Put(kCrLf);
      at_line_start_ = true;
      i = (s[j] == '\r' && j + 1 < s.size() && s[j + 1] == '\n') ? j + 2 : j + 1;
    }
  }

  // On an empty line the tabs are written too, so a blank line at level L holds L tabs.
  void LineBreak() {
    if (at_line_start_) Indent();
    Put(kCrLf);
    at_line_start_ = true;
  }

  // The node and its subtree, starting at the current level.
  void Node(const XmlNode* top) {
    // Each frame holds an open element and the index of its next child to write.
    struct Frame {
      const XmlNode* node;
      std::size_t next;
    };
    std::vector<Frame> stack;
    if (Open(top)) stack.push_back({top, 0});
    while (!stack.empty()) {
      Frame& f = stack.back();
      if (f.next < f.node->Children.size()) {
        const XmlNode* c = f.node->Children[f.next++];
        if (Open(c)) {
          stack.push_back({c, 0});
        } else if (!at_line_start_) {
          LineBreak();
        }
      } else {
        // Lowering the level before the closing tag lines that tag up with its opening tag.
        --level_;
        Emit("</");
        Emit(f.node->NodeName);
        Emit(">");
        LineBreak();
        stack.pop_back();
      }
    }
  }

  std::string Take() { return std::move(out_); }

 private:
  // Writes the start of a node; true when its children follow one level deeper.
  bool Open(const XmlNode* n) {
    // A text node is written as its value on a line of its own.
    if (n->NodeType != kXmlElement) {
      Emit(n->NodeValue);
      LineBreak();
      return false;
    }
    Emit("<");
    Emit(n->NodeName);
    for (const XmlNode* a : n->Attributes) {
      Emit(" ");
      Emit(a->NodeName);
      Emit("=\"");
      Emit(a->NodeValue);
      Emit("\"");
    }
    // A childless element closes itself, as in <a x="1"/>.
    if (n->Children.empty()) {
      Emit("/>");
      LineBreak();
      return false;
    }
    // An element holding one text is written on one line as <a>text</a>, with no break after it;
    // the caller ends the line.
    if (n->Children.size() == 1 && n->Children[0]->NodeType == kXmlText) {
      Emit(">");
      Emit(n->Children[0]->NodeValue);
      Emit("</");
      Emit(n->NodeName);
      Emit(">");
      return false;
    }
    Emit(">");
    LineBreak();
    ++level_;
    return true;
  }

  void Indent() {
    at_line_start_ = false;
    Check(level_);
    out_.append(level_, '\t');
  }

  void Put(std::string_view s) {
    Check(s.size());
    out_.append(s);
  }

  // more > limit_ is tested first so that limit_ - more cannot wrap, and the subtraction keeps
  // out_.size() + more from overflowing.
  void Check(std::size_t more) {
    if (more > limit_ || out_.size() > limit_ - more)
      throw XmlError("XMLの入れ子が深すぎるか大きすぎて、文書を書き出せません。"_sj);
  }

  std::string out_;
  std::size_t level_ = 0;
  bool at_line_start_ = true;
  std::size_t limit_;
};

}  // namespace

int XmlIndexOfName(const std::vector<XmlNode*>& list, std::string_view name) {
  for (std::size_t i = 0; i < list.size(); ++i)
    if (SameAsciiNoCase(list[i]->NodeName, name)) return static_cast<int>(i);
  return -1;
}

// Root is a made-up element whose children are the document's top-level nodes. Serialise writes
// only those children, never Root itself.
XmlDocument::XmlDocument() { Root = NewNode(kXmlElement, "XMLDocument", std::string(), nullptr); }

XmlNode* XmlDocument::NewNode(unsigned char type, std::string name, std::string value, XmlNode* parent) {
  // A deque keeps earlier nodes at their addresses as new ones are added, so the pointers in
  // Children and Attributes stay valid until Parse clears the pool.
  XmlNode& n = pool_.emplace_back();
  n.NodeType = type;
  n.NodeName = std::move(name);
  n.NodeValue = std::move(value);
  n.Parent = parent;
  return &n;
}

void XmlDocument::SetDocumentText(std::string_view text) {
  text_ = NormaliseLines(text);
  // Indentation can make the written text far longer than the one read
  // (a chain of nested elements grows quadratically); beyond this, refuse.
  std::size_t cap = std::size_t(1) << 40;
  // For example, a 1000-byte text may be written back up to 64 MiB plus 16000 bytes. The cap/16
  // test keeps size * 16 from overflowing; above it the margin stays at 2^40.
  limit_ = (64u << 20) + (text_.size() < cap / 16 ? text_.size() * 16 : cap);
  Parse();
}

void XmlDocument::MarkModified() {
  // Reparsing replaces every node, so XmlNode pointers taken before this call dangle afterwards.
  Modified = true;
  text_ = Serialise();
  Parse();
}

std::string XmlDocument::DocumentText() {
  // While Modified is set, every call serialises the current tree, so edits made after
  // MarkModified still appear.
  if (Modified) text_ = Serialise();
  return text_;
}

std::string XmlDocument::Serialise() const {
  Writer w(limit_);
  if (!HtmlMode) {
    w.Emit(kDeclaration);
    w.LineBreak();
  }
  // Each top-level node gets one more break. After a multi-line node this makes a blank line;
  // after a one-line element it just ends that line.
  for (const XmlNode* c : Root->Children) {
    w.Node(c);
    w.LineBreak();
  }
  return w.Take();
}

std::string XmlDocument::NodeXml(const XmlNode* node) const {
  Writer w(limit_);
  w.Node(node);
  return w.Take();
}

void XmlDocument::Parse() {
  // Clearing the pool frees all nodes at once, without walking the tree.
  pool_.clear();
  Root = NewNode(kXmlElement, "XMLDocument", std::string(), nullptr);
  Parser p(text_);
  Tag tag;

  // Only a leading declaration selects XML mode.
  p.SkipBlanks();
  std::size_t mark = p.pos_;
  bool xml = false;
  if (p.pos_ < p.s_.size() && p.s_[p.pos_] == '<') {
    p.ReadTag(tag);
    std::string lowered(tag.name);
    for (char& c : lowered) c = AsciiLowerByte(c);
    // For example, "<?xml version="1.0"?>" is read as the name "?xml" plus the glued "?".
    xml = lowered == "?xml?";
  }
  if (xml) {
    for (const Attr& a : tag.attrs)
      if (SameAsciiNoCase(a.name, "encoding")) {
        // With no encoding attribute, Encoding keeps its value ("Shift_JIS" on a new document) and
        // passes the check.
        Encoding = a.value;
        break;
      }
    if (Encoding != "Shift_JIS") throw XmlError("Shift_JIS以外の文字は処理できません。"_sj);
  } else {
    // HtmlMode stays set for later reparses. Serialise then writes no declaration, so the reparsed
    // text is again taken as HTML.
    HtmlMode = true;
    // In HTML mode the first tag is read again by the main loop.
    p.pos_ = mark;
  }

  XmlNode* cur = Root;
  std::string_view s = p.s_;
  p.SkipBlanks();
  while (p.pos_ < s.size()) {
    // Text up to the next '<' becomes a trimmed text child of the innermost open element.
    if (s[p.pos_] != '<') {
      std::size_t e = s.find('<', p.pos_);
      if (e == std::string_view::npos) e = s.size();
      XmlNode* t = NewNode(kXmlText, std::string(), Trim(s.substr(p.pos_, e - p.pos_)), cur);
      cur->Children.push_back(t);
      p.pos_ = e;
      p.SkipBlanks();
      continue;
    }
    p.ReadTag(tag);
    p.SkipBlanks();
    std::string& name = tag.name;
    if (name.empty() || name[0] == '!') continue;
    if (name[0] == '/') {
      std::string closing = HtmlMode ? AsciiLower(name.substr(1)) : name.substr(1);
      // A closing tag that does not match the innermost open element is ignored. A match on Root's
      // own name at the top throws, because Root has no parent.
      if (closing == cur->NodeName) {
        if (!cur->Parent) throw XmlError("タグが対応していません。<"_sj + closing + ">");
        cur = cur->Parent;
      }
      continue;
    }
    bool empty = false;
    if (HtmlMode) {
      name = AsciiLower(name);
      // These four HTML elements never take children, even without "/>".
      empty = name == "br" || name == "hr" || name == "meta" || name == "img";
    }
    // A trailing '/', from "<br/>" or from a spaced " />" glued on by ReadAttributes, marks an
    // element with no children.
    if (!empty && name.back() == '/') {
      name.pop_back();
      empty = true;
    }
    XmlNode* el = NewNode(kXmlElement, std::move(name), std::string(), cur);
    for (Attr& a : tag.attrs)
      el->Attributes.push_back(NewNode(kXmlAttribute, std::move(a.name), std::move(a.value), nullptr));
    cur->Children.push_back(el);
    // Elements still open at the end of the text are kept as built so far.
    if (!empty) cur = el;
  }
}

XmlNode* XmlDocument::FindNode(XmlNode* node, std::string_view key) const {
  XmlNode* cur = node;
  std::string_view rest = key;
  // Each name picks the first child with that name, so later same-named siblings are never
  // reached. A missing step gives nullptr, and an empty key returns node itself.
  while (cur && !rest.empty()) {
    std::string_view name = NextName(rest);
    int i = XmlIndexOfName(cur->Children, name);
    cur = i < 0 ? nullptr : cur->Children[i];
  }
  return cur;
}

XmlNode* XmlDocument::FindOrCreateNode(XmlNode* node, std::string_view key) {
  XmlNode* cur = node;
  std::string_view rest = key;
  while (!rest.empty()) {
    std::string_view name = NextName(rest);
    // An empty name, from a trailing backslash or two in a row, stops the walk at the node reached
    // so far.
    if (name.empty()) break;
    int i = XmlIndexOfName(cur->Children, name);
    if (i >= 0) {
      cur = cur->Children[i];
    } else {
      // Missing steps are appended as new last children, so the result is never null.
      XmlNode* n = NewNode(kXmlElement, std::string(name), std::string(), cur);
      cur->Children.push_back(n);
      cur = n;
    }
  }
  return cur;
}

std::vector<XmlNode*> XmlDocument::FindAllNodes(XmlNode* root, std::string_view key) const {
  std::vector<XmlNode*> cur{root}, next;
  std::string_view rest = key;
  // The search goes level by level and keeps every matching child of every current node. For "a\b"
  // with two <a> elements, each holding one <b>, both <b> come back. An empty key returns just
  // root.
  while (!rest.empty() && !cur.empty()) {
    std::string name(NextName(rest));
    // The step name is lowered once here, and ByteLowerEqual lowers each candidate byte by byte,
    // second bytes included.
    for (char& c : name) c = AsciiLowerByte(c);
    next.clear();
    for (XmlNode* n : cur)
      for (XmlNode* c : n->Children)
        if (ByteLowerEqual(c->NodeName, name)) next.push_back(c);
    cur.swap(next);
  }
  return cur;
}

std::string XmlDocument::NodeText(const XmlNode* node) {
  std::string out;
  // Only direct text children count, joined with nothing between them.
  for (const XmlNode* c : node->Children)
    if (c->NodeType == kXmlText) out += c->NodeValue;
  return out;
}

std::string XmlDocument::LeafPaths() const {
  struct Frame {
    const XmlNode* node;
    std::size_t next;
    // prefix_len is the prefix length before this node's name was added; it is restored when the
    // frame is popped.
    std::size_t prefix_len;
  };
  std::string out, prefix;
  std::vector<Frame> stack;
  stack.push_back({Root, 0, 0});
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.next >= f.node->Children.size()) {
      prefix.resize(f.prefix_len);
      stack.pop_back();
      continue;
    }
    const XmlNode* c = f.node->Children[f.next++];
    // Any childless node is a leaf, text nodes included, and a text's empty name gives a line
    // ending in a backslash. For example, <a><b>x</b><c/></a> yields "a\b\" and "a\c".
    if (c->Children.empty()) {
      if (out.size() + prefix.size() + c->NodeName.size() > limit_)
        throw XmlError("XMLの入れ子が深すぎるか大きすぎて、文書を書き出せません。"_sj);
      out += prefix;
      out += c->NodeName;
      out.append(kCrLf);
    } else {
      std::size_t len = prefix.size();
      prefix += c->NodeName;
      prefix += '\\';
      stack.push_back({c, 0, len});
    }
  }
  return out;
}

}  // namespace moruka
