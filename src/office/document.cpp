// The document: text read from the main part, edits spliced into it.
#include "office/document.h"

#include <vector>

#include "office/xml_stream.h"

namespace moruka {

namespace {

// Compares only the local name, so an element matches whatever prefix the document binds.
bool Is(std::string_view qname, const char* local) { return LocalName(qname) == local; }

// Runs of the text: tabs as tab elements, line breaks (CR LF, CR, LF) as
// break elements; other control characters are left out (XML cannot hold them).
std::string RunsOf(const std::string& p, const std::string& utf8, const std::string& rPr = std::string()) {
  // Empty text gives no run at all rather than an empty run.
  if (utf8.empty()) return std::string();
  // Everything becomes one run, with the given run format first so it applies to all of it; plain
  // characters gather in `text` and are flushed into a t element before each tab or break and at
  // the end.
  std::string out = "<" + p + "r>" + rPr, text;
  auto flush = [&] {
    if (text.empty()) return;
    // The preserve flag keeps leading and trailing spaces.
    out += "<" + p + "t xml:space=\"preserve\">";
    XmlEscapeTo(out, text);
    out += "</" + p + "t>";
    text.clear();
  };
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (c == '\t' || c == '\r' || c == '\n') {
      flush();
      out += "<" + p + (c == '\t' ? "tab/>" : "br/>");
      // CR LF counts as one break, so "a\r\nb" gives t(a), br, t(b).
      if (c == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') ++i;
    } else if (c >= 0x20 && c != 0x7F) {
      text += static_cast<char>(c);
    }
  }
  flush();
  return out + "</" + p + "r>";
}

// The text split at its line breaks.
std::vector<std::string> Lines(const std::string& utf8) {
  // Starts with one empty line, so empty input yields one empty line and n breaks yield n+1 lines:
  // "a\r\n\nb" gives "a", "", "b".
  std::vector<std::string> lines(1);
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    if (utf8[i] == '\r' || utf8[i] == '\n') {
      if (utf8[i] == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') ++i;
      lines.emplace_back();
    } else {
      lines.back() += utf8[i];
    }
  }
  return lines;
}

}  // namespace

// A minimal package: content types, a root relationship to word/document.xml, and a body with one
// empty paragraph and empty section properties.
Document::Document() {
  package_.parts = {
      {"[Content_Types].xml",
       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
       "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
       "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
       "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
       "<Override PartName=\"/word/document.xml\" "
       "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
       "</Types>"},
      {"_rels/.rels",
       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
       "<Relationship Id=\"rId1\" "
       "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
       "Target=\"word/document.xml\"/></Relationships>"},
  };
  xml_ =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
      "<w:body><w:p/><w:sectPr/></w:body></w:document>";
}

Document::Document(Package package) : package_(std::move(package)) {
  // Each officeDocument relationship overwrites part_, so the last one wins; without one, part_
  // keeps the value it had.
  if (PackagePart* root = package_.Find("_rels/.rels")) {
    XmlReader r(root->data);
    XmlToken t;
    std::string type, target;
    while (r.Next(t))
      if (t.kind == XmlToken::kStart && Is(t.name, "Relationship") && XmlAttribute(t.attrs, "Type", type) &&
          type.ends_with("/officeDocument") && XmlAttribute(t.attrs, "Target", target))
        part_ = ResolvePartName("", target);
  }
  PackagePart* main = package_.Find(part_);
  // A package whose main part is absent cannot be read at all.
  if (!main) throw XmlFault("no document part");
  xml_ = main->data;
  Text();  // a damaged part is found now, not at the first word that reads it
}

// Rebuilds the body's text in the word processor's codes: paragraph end CR, cell end 0x07, row end
// CR 0x07, and control codes for breaks and special hyphens; text outside t elements is ignored,
// CDATA is kept raw and other text is decoded.
std::string Document::Text() const {
  std::string out;
  XmlReader r(xml_);
  XmlToken t;
  bool inText = false, inBody = false;
  while (r.Next(t)) {
    if (t.kind == XmlToken::kText) {
      if (inText) out += t.cdata ? std::string(t.text) : XmlDecode(t.text);
      continue;
    }
    std::string_view n = LocalName(t.name);
    if (t.kind == XmlToken::kEnd) {
      if (n == "t") inText = false;
      if (n == "p") out += '\r';
      if (n == "tc") out += '\x07';
      // A two-cell row with "a" and "b" gives "a\r\x07b\r\x07\r\x07": each cell's paragraph adds
      // CR, the cell 0x07, the row CR 0x07.
      if (n == "tr") out += "\r\x07";
      if (n == "body") inBody = false;
      continue;
    }
    if (n == "body") inBody = true;
    if (!inBody) continue;
    if (n == "txbxContent" || n == "rt" || n == "Fallback" || n == "pPr" || n == "rPr" || n == "sectPr" || n == "del" ||
        n == "instrText" || n == "delText") {
      // Skipping the whole subtree drops text boxes, ruby text, fallbacks, properties, deleted
      // text and field codes.
      r.SkipElement(t);
    } else if (n == "t") {
      inText = !t.selfClosing;
    } else if (n == "p" && t.selfClosing) {
      // A self-closing paragraph has no end token, so its CR is added here.
      out += '\r';
    } else if (n == "tab") {
      out += '\t';
    } else if (n == "br") {
      std::string type;
      XmlAttribute(t.attrs, "type", type);
      // A page break is 0x0c, a column break 0x0e, any other break 0x0b.
      out += type == "page" ? '\x0c' : type == "column" ? '\x0e' : '\x0b';
    } else if (n == "cr") {
      out += '\x0b';
    } else if (n == "noBreakHyphen") {
      out += '\x1e';
    } else if (n == "softHyphen") {
      out += '\x1f';
    }
  }
  return out;
}

void Document::Append(const std::string& utf8) {
  // The body's last paragraph, and where a new one would go (before the
  // section properties, which end the body).
  XmlReader r(xml_);
  XmlToken t;
  std::string prefix = "w:";
  // bodyDepth zero means the body is not reached yet; newAt is where new paragraphs go.
  std::size_t bodyDepth = 0, lastBegin = std::string::npos, lastEnd = 0, newAt = std::string::npos;
  bool lastSelfClosing = false;
  while (r.Next(t)) {
    if (t.kind == XmlToken::kStart && !bodyDepth && Is(t.name, "body")) {
      bodyDepth = r.Depth();
      // New markup reuses the body's prefix.
      prefix = PrefixOf(t.name);
      continue;
    }
    if (!bodyDepth) continue;
    // The body's own end: with no section properties, new paragraphs go just before it.
    if (t.kind == XmlToken::kEnd && r.Depth() < bodyDepth) {
      if (newAt == std::string::npos) newAt = t.begin;
      break;
    }
    if (t.kind != XmlToken::kStart) continue;
    // Skipping each child means only the body's direct children are seen, so paragraphs inside
    // tables never count as the last one.
    std::size_t end = r.SkipElement(t);
    if (Is(t.name, "p")) {
      lastBegin = t.begin;
      lastEnd = end;
      lastSelfClosing = t.selfClosing;
    } else if (Is(t.name, "sectPr") && newAt == std::string::npos) {
      newAt = t.begin;
    }
  }
  if (!bodyDepth || newAt == std::string::npos) throw XmlFault("a document without a body");
  std::vector<std::string> lines = Lines(utf8);
  std::string more;
  // Lines after the first become new paragraphs; the first line joins the last paragraph.
  for (std::size_t i = 1; i < lines.size(); ++i)
    more += "<" + prefix + "p>" + RunsOf(prefix, lines[i]) + "</" + prefix + "p>";
  std::string first = RunsOf(prefix, lines[0]);
  if (lastBegin == std::string::npos) {
    xml_.insert(newAt, "<" + prefix + "p>" + first + "</" + prefix + "p>" + more);
  } else if (lastSelfClosing) {
    xml_.replace(lastBegin, lastEnd - lastBegin, "<" + prefix + "p>" + first + "</" + prefix + "p>" + more);
  } else {
    // `more` goes in first, after the paragraph, so lastEnd still marks that paragraph's end; the
    // first line's runs then go before its closing tag, which rfind finds as the last '<' before
    // lastEnd.
    xml_.insert(lastEnd, more);
    xml_.insert(xml_.rfind('<', lastEnd - 1), first);
  }
}

bool Document::SetBookmark(const std::string& name, const std::string& utf8, std::string& why) {
  XmlReader r(xml_);
  XmlToken t;
  // Element names enclosing the reader, kept to check what holds each mark.
  std::vector<std::string_view> open;  // the elements around the position
  std::string id, v, prefix;
  std::size_t startEnd = 0, depth = 0;
  bool found = false;
  while (!found && r.Next(t)) {
    if (t.kind == XmlToken::kEnd) open.pop_back();
    if (t.kind != XmlToken::kStart) continue;
    if (Is(t.name, "bookmarkStart") && XmlAttribute(t.attrs, "name", v) && v == name) {
      XmlAttribute(t.attrs, "id", id);
      prefix = PrefixOf(t.name);
      // startEnd is just past the start mark; the new runs go there.
      startEnd = r.SkipElement(t);
      depth = r.Depth();
      found = true;
    } else if (!t.selfClosing) {
      open.push_back(t.name);
    }
  }
  if (!found) {
    why = "no bookmark";
    return false;
  }
  // Everything up to the bookmark's end goes, as the word processor's range
  // text does (paragraphs it spans are joined), except the marks of other
  // bookmarks and comments, which stay. The end must lie in a paragraph of
  // the same container (body or cell) as the start.
  bool inParagraph = !open.empty() && Is(open.back(), "p");
  std::string kept, rPr;
  bool formatTaken = false;
  std::size_t endBegin = std::string::npos, runDepth = 0;
  while (inParagraph && r.Next(t)) {
    if (r.Depth() + 1 < depth) break;  // left the container
    if (t.kind == XmlToken::kEnd) {
      open.pop_back();
      if (r.Depth() < runDepth) runDepth = 0;
      continue;
    }
    if (t.kind != XmlToken::kStart) continue;
    std::string_view n = LocalName(t.name);
    // The matching end counts only at the start's depth and directly in a paragraph; anywhere else
    // endBegin stays unset and the call fails.
    if (n == "bookmarkEnd" && XmlAttribute(t.attrs, "id", v) && v == id) {
      if (r.Depth() == depth && Is(open.back(), "p")) endBegin = t.begin;
      break;
    }
    // These marks are copied verbatim and put back after the new runs.
    if (n == "bookmarkStart" || n == "bookmarkEnd" || n.starts_with("commentRange") || n.starts_with("perm")) {
      std::size_t e = r.SkipElement(t);
      kept += xml_.substr(t.begin, e - t.begin);
      continue;
    }
    // The format of the first run: the rPr directly inside it.
    if (!formatTaken && runDepth && n == "rPr" && r.Depth() == runDepth + (t.selfClosing ? 0 : 1)) {
      rPr = xml_.substr(t.begin, r.SkipElement(t) - t.begin);
      formatTaken = true;
      continue;
    }
    // Only the first non-empty run is searched for a format.
    if (n == "r" && !runDepth) {
      if (!formatTaken && runDepth == 0 && !rPr.size() && !t.selfClosing) runDepth = r.Depth();
    } else if (runDepth && r.Depth() <= runDepth + 1) {
      formatTaken = true;  // the first run's first child was no rPr
    }
    if (!t.selfClosing) open.push_back(t.name);
  }
  if (endBegin == std::string::npos) {
    why = "bookmark not within one paragraph";
    return false;
  }
  // The text between the marks goes, joining any paragraphs it spans; the new run, with the first
  // run's format, and the kept marks take its place.
  xml_ = xml_.substr(0, startEnd) + RunsOf(prefix, utf8, rPr) + kept + xml_.substr(endBegin);
  return true;
}

// The edited XML is written back into its part before the package is returned.
const Package& Document::Saved() {
  package_.Set(part_, xml_);
  return package_;
}

}  // namespace moruka
