// A document of the word-processor words: a docx/docm package kept whole,
// its main part edited in place (new runs and paragraphs spliced between
// the bytes as read). Texts here are UTF-8; the words convert at their edge.
#pragma once
#include <string>

#include "office/package.h"

namespace moruka {

class Document {
 public:
  // A new document with one empty paragraph.
  Document();
  // Reads a package. Throws XmlFault when its main part is damaged.
  explicit Document(Package package);

  // The body's text as the word processor gives it: paragraphs end in CR,
  // a cell in CR 7 and a row in CR 7, tab 9, line break 11, page break 12.
  // Text boxes, ruby text, field codes and deleted text are left out.
  std::string Text() const;
  // Appends text to the last paragraph; each line break starts a new one.
  void Append(const std::string& utf8);
  // Replaces what a bookmark holds, keeping the bookmark around the new
  // text, in the format of the first run it held; paragraphs it spans are
  // joined. False with `why` (UTF-8) when there is no such bookmark, or its
  // ends do not lie in paragraphs of one container (the body, one cell).
  bool SetBookmark(const std::string& name, const std::string& utf8, std::string& why);
  const Package& Saved();

 private:
  Package package_;
  std::string part_ = "word/document.xml";
  std::string xml_;
};

}  // namespace moruka
