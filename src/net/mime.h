// Internet messages without sockets: the writer of メール送信 (header texts,
// dot-stuffed data) and the reader of メール受信 (headers, parts, transfer
// encodings, charsets), and the names attachments are saved under. No Qt
// here, so unit tests and fuzz targets take these alone. Texts are CP932.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace moruka {

// ---- writing ----

// An address a command line may carry: not empty, no control character,
// space, "<" or ">" (any of them would end the command or inject another).
bool MailAddressValid(std::string_view address);

// A header text (subject, display name, file name): '"' becomes "”", CR, LF
// and tab become spaces, then words with non-ASCII characters are encoded
// as ISO-2022-JP B words of at most 75 bytes, separated by spaces.
std::string MailHeaderText(std::string_view sjis);

// "Name: value" folded before a space wherever a line would pass 76 bytes;
// ends in CR LF.
std::string FoldedHeader(std::string_view name, std::string_view value);

// The date as a message's Date header wants it ("Mon, 14 Dec 2026 03:33:02 +0900").
std::string MailDate(long long epochSeconds);

// Bytes made ready for SMTP's DATA as they stream: every lone CR or LF
// becomes CR LF and a "." opening a line is doubled.
class DotStuffer {
 public:
  void Add(std::string_view bytes, std::string& out);
  // Whatever ends the data: CR LF when the last line is open, then ".".
  std::string Finish();

 private:
  bool lineStart_ = true;
  bool afterCr_ = false;
};

// BASE64 lines of 76 characters: `Add` takes any bytes, `Finish` the rest.
class Base64Lines {
 public:
  void Add(std::string_view bytes, std::string& out);
  void Finish(std::string& out);

 private:
  std::string pending_;
};

// ---- reading ----

struct MailAttachment {
  std::string name;  // as the message names it, decoded, CP932
  std::string bytes;
};

struct ReceivedMail {
  std::string from, to, replyTo, subject, date;  // decoded, CP932
  std::string body;                              // the text parts, CP932
  std::vector<MailAttachment> attachments;
};

// Reads a whole message (lines ending in CR LF or LF). Never fails: what
// cannot be read is left out.
ReceivedMail ReadMail(std::string_view raw);

// A header value with its encoded words ("=?charset?B|Q?…?=") decoded, in
// CP932; control characters become spaces.
std::string DecodeHeaderText(std::string_view value);

// Bytes of a charset as CP932 (ISO-2022-JP as the text codes read it;
// characters without a CP932 form become "?").
std::string CharsetToSjis(std::string_view bytes, std::string_view charset);

// "yyyy/mm/dd hh:mm:ss" in local time from a Date header; empty when unreadable.
std::string MailDateText(std::string_view header);

// The name an attachment is saved under: after the space rule, what follows
// the last "/" or "\", without control characters; "", "." and ".." become
// "_"; cut (keeping the extension) so its file-system form fits 255 bytes.
std::string SafeAttachmentName(std::string_view name);
// A name cut (keeping its extension) so its file-system form fits 255 bytes.
std::string FitFileName(const std::string& name);

}  // namespace moruka
