// The streaming XML reader and the escapes of Office parts.
#include "office/xml_stream.h"

#include <cstdint>
#include <cstring>

#include "platform/encoding.h"

namespace moruka {

namespace {

// The four XML whitespace characters; no byte of a multi-byte UTF-8 character is one of them, so
// UTF-8 text is never split here.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Any byte that is not whitespace or a tag delimiter counts, so names are taken as written, with
// prefixes, colons and UTF-8 bytes, and XML's name rules are not checked.
bool IsNameChar(char c) { return !IsSpace(c) && c != '>' && c != '/' && c != '=' && c != '<' && c != '"' && c != '\''; }

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Only valid after an IsHex or decimal-digit check: OR-ing 0x20 lowercases A to F, so 'B' and 'b'
// both give 11.
int HexValue(char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }

// "_xHHHH_" at i.
bool IsXEscape(std::string_view s, std::size_t i) {
  // The escape spans bytes i to i + 6, so a shorter tail is rejected before any index is read.
  if (i + 7 > s.size() || s[i] != '_' || s[i + 1] != 'x' || s[i + 6] != '_') return false;
  for (std::size_t k = 2; k < 6; ++k)
    if (!IsHex(s[i + k])) return false;
  return true;
}

}  // namespace

std::string_view LocalName(std::string_view qname) {
  std::size_t colon = qname.find(':');
  return colon == std::string_view::npos ? qname : qname.substr(colon + 1);
}

// The colon stays in the prefix so it can be compared with "xmlns:" directly: "w:p" gives "w:".
std::string_view PrefixOf(std::string_view qname) {
  std::size_t colon = qname.find(':');
  return colon == std::string_view::npos ? std::string_view() : qname.substr(0, colon + 1);
}

void XmlReader::SkipMarkup() {
  // At "<!" or "<?": comments, CDATA (handled by Next), processing
  // instructions; a DOCTYPE is refused.
  std::string_view rest = xml_.substr(at_);
  // Any other "<!" form, such as "<!ENTITY", ends in "unexpected markup".
  if (rest.starts_with("<!--")) {
    // The search starts after "<!--", so in "<!-->" the opener's dashes cannot also close it.
    std::size_t e = xml_.find("-->", at_ + 4);
    if (e == std::string_view::npos) throw XmlFault("unterminated comment");
    at_ = e + 3;
  } else if (rest.starts_with("<?")) {
    std::size_t e = xml_.find("?>", at_ + 2);
    if (e == std::string_view::npos) throw XmlFault("unterminated processing instruction");
    at_ = e + 2;
  } else if (rest.starts_with("<!DOCTYPE") || rest.starts_with("<!doctype")) {
    throw XmlFault("DOCTYPE not allowed");
  } else {
    throw XmlFault("unexpected markup");
  }
}

// Comments, processing instructions and whitespace outside the root are consumed inside the loop,
// so the caller sees only start, end and text tokens.
bool XmlReader::Next(XmlToken& t) {
  t = XmlToken();
  while (at_ < xml_.size()) {
    if (xml_[at_] != '<') {
      // Text runs to the next "<" or the end of the part; its references stay raw for XmlDecode.
      std::size_t e = xml_.find('<', at_);
      if (e == std::string_view::npos) e = xml_.size();
      t.kind = XmlToken::kText;
      t.text = xml_.substr(at_, e - at_);
      t.begin = at_;
      t.end = at_ = e;
      if (open_.empty()) {
        for (char c : t.text)
          if (!IsSpace(c)) throw XmlFault("text outside the root element");
        continue;
      }
      return true;
    }
    std::string_view rest = xml_.substr(at_);
    // "<![CDATA[" is nine bytes, so text starts at at_ + 9 and excludes "]]>", while begin and end
    // cover the whole section.
    if (rest.starts_with("<![CDATA[")) {
      std::size_t e = xml_.find("]]>", at_ + 9);
      if (e == std::string_view::npos) throw XmlFault("unterminated CDATA");
      if (open_.empty()) throw XmlFault("CDATA outside the root element");
      t.kind = XmlToken::kText;
      t.cdata = true;
      t.text = xml_.substr(at_ + 9, e - at_ - 9);
      t.begin = at_;
      t.end = at_ = e + 3;
      return true;
    }
    // A DOCTYPE throws in SkipMarkup, so no entity declaration can reach XmlDecode.
    if (rest.size() > 1 && (rest[1] == '!' || rest[1] == '?')) {
      SkipMarkup();
      continue;
    }
    t.begin = at_;
    bool closing = rest.size() > 1 && rest[1] == '/';
    std::size_t p = at_ + (closing ? 2 : 1);
    std::size_t nameStart = p;
    while (p < xml_.size() && IsNameChar(xml_[p])) ++p;
    if (p == nameStart) throw XmlFault("bad tag");
    t.name = xml_.substr(nameStart, p - nameStart);
    // The tag ends at the first ">" outside quoted attribute values.
    std::size_t attrsStart = p;
    char quote = 0;
    // A ">" inside a quoted value does not end the tag: in <a t="x>y"> the scan stops at the last
    // ">".
    while (p < xml_.size() && (quote || xml_[p] != '>')) {
      if (quote) {
        if (xml_[p] == quote) quote = 0;
      } else if (xml_[p] == '"' || xml_[p] == '\'') {
        quote = xml_[p];
      } else if (xml_[p] == '<') {
        throw XmlFault("'<' inside a tag");
      }
      ++p;
    }
    if (p >= xml_.size()) throw XmlFault("unterminated tag");
    t.end = at_ = p + 1;
    if (closing) {
      // The end tag must equal the innermost open name byte for byte, prefix included, so
      // <w:p></p> is rejected.
      if (open_.empty() || open_.back() != t.name) throw XmlFault("mismatched end tag");
      open_.pop_back();
      t.kind = XmlToken::kEnd;
      return true;
    }
    // After the root closes, open_ is empty again while sawRoot_ stays set, which tells a second
    // top-level element from the first.
    if (open_.empty() && sawRoot_) throw XmlFault("a second root element");
    sawRoot_ = true;
    t.kind = XmlToken::kStart;
    std::size_t attrsEnd = p;
    // For <w:br/> the name scan stops at "/", so attrs starts and ends there and comes out empty.
    if (attrsEnd > attrsStart && xml_[attrsEnd - 1] == '/') {
      t.selfClosing = true;
      --attrsEnd;
    }
    t.attrs = xml_.substr(attrsStart, attrsEnd - attrsStart);
    // open_ holds views into the part, so the part must outlive the reader; self-closing elements
    // never enter it, as they get no end token.
    if (!t.selfClosing) open_.push_back(t.name);
    return true;
  }
  // Ending with elements still open, or with none at all, throws, so false means a complete
  // document was read.
  if (!open_.empty()) throw XmlFault("unexpected end of the part");
  if (!sawRoot_) throw XmlFault("no root element");
  return false;
}

std::size_t XmlReader::SkipElement(const XmlToken& start) {
  if (start.selfClosing) return start.end;
  // depth is the count before the start tag was pushed; reading stops when the element's own end
  // tag pops it, leaving at_ just past that tag.
  std::size_t depth = open_.size() - 1;
  XmlToken t;
  while (open_.size() > depth && Next(t)) {
  }
  return at_;
}

// Copies the gaps between spans: for "abcdef" and the span (1, 3) the result is "a" + "def".
std::string CutSpans(std::string_view xml, const std::vector<std::pair<std::size_t, std::size_t>>& spans) {
  std::string out;
  std::size_t at = 0;
  for (auto [b, e] : spans) {
    out.append(xml.substr(at, b - at));
    at = e;
  }
  out.append(xml.substr(at));
  return out;
}

// Walks name="value" pairs in order and returns the first match; malformed text met before a match
// throws.
bool XmlAttribute(std::string_view attrs, std::string_view localName, std::string& value) {
  std::size_t p = 0;
  while (p < attrs.size()) {
    while (p < attrs.size() && IsSpace(attrs[p])) ++p;
    std::size_t n = p;
    while (p < attrs.size() && IsNameChar(attrs[p])) ++p;
    std::string_view name = attrs.substr(n, p - n);
    while (p < attrs.size() && IsSpace(attrs[p])) ++p;
    if (name.empty() || p >= attrs.size() || attrs[p] != '=') throw XmlFault("bad attribute");
    ++p;
    while (p < attrs.size() && IsSpace(attrs[p])) ++p;
    if (p >= attrs.size() || (attrs[p] != '"' && attrs[p] != '\'')) throw XmlFault("bad attribute value");
    char q = attrs[p++];
    // The value ends at the next matching quote, so the other quote character may appear inside
    // it.
    std::size_t e = attrs.find(q, p);
    if (e == std::string_view::npos) throw XmlFault("bad attribute value");
    // Namespace declarations such as xmlns:w are passed over, so asking for "w" never returns a
    // namespace URI.
    if (LocalName(name) == localName && PrefixOf(name) != "xmlns:") {
      value = XmlDecode(attrs.substr(p, e - p));
      return true;
    }
    p = e + 1;
  }
  return false;
}

std::string XmlDecode(std::string_view raw) {
  std::string out;
  out.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    char c = raw[i];
    // CR and CRLF both become one LF: "a\r\nb" decodes to "a\nb".
    if (c == '\r') {
      out += '\n';
      if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
      continue;
    }
    if (c != '&') {
      out += c;
      continue;
    }
    std::size_t semi = raw.find(';', i);
    // The ";" must come within 12 bytes of "&", so a stray "&" cannot swallow distant text; in
    // "&#x1F600;" it is 8 bytes away.
    if (semi == std::string_view::npos || semi - i > 12) throw XmlFault("bad reference");
    std::string_view ref = raw.substr(i + 1, semi - i - 1);
    if (ref == "lt") {
      out += '<';
    } else if (ref == "gt") {
      out += '>';
    } else if (ref == "amp") {
      out += '&';
    } else if (ref == "quot") {
      out += '"';
    } else if (ref == "apos") {
      out += '\'';
    } else if (ref.size() > 1 && ref[0] == '#') {
      // Only a lowercase "x" selects hex: "&#X41;" fails because "X" is then read as a decimal
      // digit.
      bool hex = ref[1] == 'x';
      std::string_view digits = ref.substr(hex ? 2 : 1);
      if (digits.empty()) throw XmlFault("bad character reference");
      uint32_t cp = 0;
      for (char d : digits) {
        if (hex ? !IsHex(d) : !(d >= '0' && d <= '9')) throw XmlFault("bad character reference");
        // The limit is checked after each digit, so cp never grows past 0x10FFFF * 16 + 15 and
        // cannot overflow; "&#x41;" yields 0x41, "A".
        cp = cp * (hex ? 16 : 10) + HexValue(d);
        if (cp > 0x10FFFF) throw XmlFault("bad character reference");
      }
      if (cp == 0 || (cp >= 0xD800 && cp <= 0xDFFF)) throw XmlFault("bad character reference");
      AppendUtf8(out, cp);
    } else {
      throw XmlFault("unknown entity");
    }
    // The loop's ++i then steps past the ";".
    i = semi;
  }
  return out;
}

// Appends without clearing out; the apostrophe is copied as is, so attribute values written with
// this must be enclosed in double quotes.
void XmlEscapeTo(std::string& out, std::string_view utf8, bool attribute) {
  for (char c : utf8) {
    switch (c) {
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '&':
        out += "&amp;";
        break;
      case '"':
        out += attribute ? "&quot;" : "\"";
        break;
      // XML attribute-value normalization turns literal newlines and tabs into spaces, so
      // attributes carry them as character references.
      case '\n':
        out += attribute ? "&#10;" : "\n";
        break;
      case '\t':
        out += attribute ? "&#9;" : "\t";
        break;
      default:
        out += c;
    }
  }
}

std::string ToXstring(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  static const char kHex[] = "0123456789ABCDEF";
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    // Guarding adds "_x005F" and falls through to copy the "_": "_x0041_" becomes "_x005F_x0041_",
    // which FromXstring turns back into "_x0041_".
    if (IsXEscape(utf8, i)) {
      out += "_x005F";
    } else if ((c < 0x20 && c != '\t' && c != '\n') || c == 0x7F) {
      out += "_x00";
      out += kHex[c >> 4];
      out += kHex[c & 15];
      out += '_';
      continue;
    }
    out += static_cast<char>(c);
  }
  return out;
}

std::string FromXstring(std::string_view text) {
  if (text.find("_x") == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (IsXEscape(text, i)) {
      uint32_t cp = 0;
      for (std::size_t k = 2; k < 6; ++k) cp = cp * 16 + HexValue(text[i + k]);
      // A "_x0000_" or a surrogate stays literal; otherwise i += 6 and the loop's ++i move past
      // all seven bytes.
      if (cp != 0 && !(cp >= 0xD800 && cp <= 0xDFFF)) {
        AppendUtf8(out, cp);
        i += 6;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

}  // namespace moruka
