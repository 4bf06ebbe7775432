// A small streaming reader and writer for the UTF-8 XML parts of Office
// packages. The reader walks one part token by token without building a
// tree, and reports where each token lies, so an editor can splice new XML
// between untouched bytes. It refuses what a package never needs and an
// attacker would: a DOCTYPE (and so every entity but the predefined ones).
#pragma once
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace moruka {

// A malformed part; the text says what was wrong (ASCII).
class XmlFault : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct XmlToken {
  enum Kind { kStart, kEnd, kText } kind = kText;
  std::string_view name;   // qualified name (start and end)
  std::string_view attrs;  // the start tag's attribute text, raw
  std::string_view text;   // text as written (entities not decoded), or CDATA's inside
  bool selfClosing = false;
  bool cdata = false;
  std::size_t begin = 0, end = 0;  // the token's bytes in the part
};

class XmlReader {
 public:
  explicit XmlReader(std::string_view xml) : xml_(xml) {}
  // The next token; false at the end of the part. A self-closing element
  // comes as one start token (selfClosing) and no end token. Throws XmlFault.
  bool Next(XmlToken& t);
  // Open elements around the position after the last token.
  std::size_t Depth() const { return open_.size(); }
  // Skips the rest of the element whose start token was just read; returns
  // where the element ends.
  std::size_t SkipElement(const XmlToken& start);

 private:
  void SkipMarkup();
  std::string_view xml_;
  std::size_t at_ = 0;
  std::vector<std::string_view> open_;
  bool sawRoot_ = false;
};

// The name without its namespace prefix.
std::string_view LocalName(std::string_view qname);
// The prefix with its colon ("w:"), or empty.
std::string_view PrefixOf(std::string_view qname);
// An attribute of a start tag by local name, decoded; false when absent.
bool XmlAttribute(std::string_view attrs, std::string_view localName, std::string& value);
// Text or an attribute value with its references decoded and line ends
// made LF, as XML reads it. Throws XmlFault on an unknown reference.
std::string XmlDecode(std::string_view raw);
// Escapes text for element content (quotes too when `attribute`).
void XmlEscapeTo(std::string& out, std::string_view utf8, bool attribute = false);

// The [begin, end) spans of the elements at any depth for which `match`
// (local name, raw attributes) is true; nested matches are inside their
// outer span.
template <class Match>
std::vector<std::pair<std::size_t, std::size_t>> FindElements(std::string_view xml, Match match) {
  std::vector<std::pair<std::size_t, std::size_t>> spans;
  XmlReader r(xml);
  XmlToken t;
  while (r.Next(t))
    if (t.kind == XmlToken::kStart && match(LocalName(t.name), t.attrs)) spans.push_back({t.begin, r.SkipElement(t)});
  return spans;
}
// The xml less the given spans (sorted, not overlapping).
std::string CutSpans(std::string_view xml, const std::vector<std::pair<std::size_t, std::size_t>>& spans);

// The spreadsheet's escape for what XML cannot hold: a control character
// (and CR, which XML reading turns into LF) as _xHHHH_, and a literal
// "_xHHHH_" guarded as _x005F_xHHHH_.
std::string ToXstring(std::string_view utf8);
std::string FromXstring(std::string_view text);

}  // namespace moruka
