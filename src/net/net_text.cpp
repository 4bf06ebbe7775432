// Addresses, form bodies and reply lines of the network words, without Qt.
#include "net/net_text.h"

namespace moruka {

namespace {

// Space and every byte below it count as bad, as do DEL and the angle brackets; bytes of 0x80 and
// up pass.
bool BadHostByte(unsigned char c) { return c <= 0x20 || c == 0x7f || c == '<' || c == '>'; }

bool ParsePort(std::string_view text, int& port) {
  // Five digits at most keeps v within 99999, so it cannot overflow; a sign is refused.
  if (text.empty() || text.size() > 5) return false;
  int v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  // Port 0 is refused; port is written only on success.
  if (v < 1 || v > 65535) return false;
  port = v;
  return true;
}

// Splits `text` into lines at CR LF, CR or LF.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  // Running to the size itself pushes the last line even when empty, so "a\r\nb\n" gives "a", "b"
  // and "".
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != '\r' && text[i] != '\n') continue;
    out.push_back(text.substr(start, i - start));
    // CR LF counts as one line break; a lone CR or LF is one each.
    if (i + 1 < text.size() && text[i] == '\r' && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  return out;
}

}  // namespace

bool SplitHostPort(std::string_view text, int defaultPort, Endpoint& out) {
  std::string_view host = text, port;
  // Bracketed hosts may carry a port only as ":port" right after "]"; "[]" fails through the
  // empty-host test.
  if (!text.empty() && text[0] == '[') {
    const std::size_t close = text.find(']');
    if (close == std::string_view::npos) return false;
    host = text.substr(1, close - 1);
    std::string_view after = text.substr(close + 1);
    if (!after.empty()) {
      if (after[0] != ':') return false;
      port = after.substr(1);
      if (port.empty()) return false;
    }
  } else if (const std::size_t colon = text.find(':');
             colon != std::string_view::npos && text.find(':', colon + 1) == std::string_view::npos) {
    host = text.substr(0, colon);
    port = text.substr(colon + 1);
    if (port.empty()) return false;
  }
  if (host.empty()) return false;
  for (unsigned char c : host)
    if (BadHostByte(c)) return false;
  int number = defaultPort;
  if (!port.empty() && !ParsePort(port, number)) return false;
  // out is written only when everything passed.
  out.host = std::string(host);
  out.port = number;
  return true;
}

std::string PercentEncode(std::string_view bytes) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size());
  for (unsigned char c : bytes) {
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                            c == '.' || c == '_' || c == '~';
    // A space becomes "%20", not "+"; e.g. "a b~" gives "a%20b~".
    if (unreserved) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string FormBody(std::string_view lines) {
  std::string body;
  for (std::string_view line : Lines(lines)) {
    if (line.empty()) continue;
    if (!body.empty()) body += '&';
    // Split at the first "=", so "k=v=w" gives "k=v%3Dw"; a line without "=" is encoded whole and
    // gets no "=".
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
      body += PercentEncode(line);
      continue;
    }
    body += PercentEncode(line.substr(0, eq));
    body += '=';
    body += PercentEncode(line.substr(eq + 1));
  }
  return body;
}

std::string MaskUrlPassword(std::string_view url) {
  const std::size_t scheme = url.find("://");
  if (scheme == std::string_view::npos) return std::string(url);
  const std::size_t start = scheme + 3;
  // The authority ends at the first "/", "?" or "#" after the scheme.
  const std::size_t end = url.find_first_of("/?#", start);
  const std::string_view authority = url.substr(start, end == std::string_view::npos ? url.npos : end - start);
  // The last "@" is taken, so an "@" inside the password stays within the masked part.
  const std::size_t at = authority.rfind('@');
  if (at == std::string_view::npos) return std::string(url);
  const std::size_t colon = authority.find(':');
  // A user name without a password leaves the URL as it is.
  if (colon == std::string_view::npos || colon > at) return std::string(url);
  std::string out(url.substr(0, start + colon + 1));
  out += "***";
  out += url.substr(start + at);
  return out;
}

bool ReplyReader::NextLine(std::string& line) {
  // broken_ is never cleared, so after a limit is passed no further lines are given.
  if (broken_) return false;
  const std::size_t lf = pending_.find('\n');
  if (lf == std::string::npos) {
    // Without an LF yet, over 64 KiB waiting already counts as broken.
    if (pending_.size() > kMaxLine) broken_ = true;
    return false;
  }
  if (lf > kMaxLine) {
    broken_ = true;
    return false;
  }
  std::size_t end = lf;
  if (end > 0 && pending_[end - 1] == '\r') --end;
  line.assign(pending_, 0, end);
  pending_.erase(0, lf + 1);
  return true;
}

bool ReplyReader::NextReply(std::vector<std::string>& lines) {
  std::string line;
  while (NextLine(line)) {
    // Each line counts two more bytes for its line break toward the 1 MiB limit.
    replyBytes_ += line.size() + 2;
    if (replyBytes_ > kMaxReply) {
      broken_ = true;
      return false;
    }
    // reply_ keeps lines across calls, so a multi-line reply survives waiting for more bytes.
    reply_.push_back(std::move(line));
    const std::string& first = reply_.front();
    const std::string& last = reply_.back();
    const int code = ReplyCode(first);
    // A numbered reply ends at the line with its code and a space; other
    // replies (POP3's +OK and -ERR) are one line.
    const bool multiLine = code >= 0 && first.size() > 3 && first[3] == '-';
    // The first line can never close a multi-line reply; e.g. "220-a", "220-b", "220 c" give three
    // lines. Lines with "+OK" have code -1, so they end at once.
    const bool done =
        !multiLine || (reply_.size() > 1 && ReplyCode(last) == code && (last.size() == 3 || last[3] == ' '));
    if (!done) continue;
    lines = std::move(reply_);
    reply_.clear();
    replyBytes_ = 0;
    return true;
  }
  return false;
}

std::string ReplyReader::TakeRest() {
  // The string is cleared after the move, since a moved-from string has no stated contents.
  std::string rest = std::move(pending_);
  pending_.clear();
  return rest;
}

int ReplyCode(std::string_view line) {
  if (line.size() < 3) return -1;
  for (std::size_t i = 0; i < 3; ++i)
    if (line[i] < '0' || line[i] > '9') return -1;
  // e.g. "2500" gives -1, while "250" alone gives 250.
  if (line.size() > 3 && line[3] != ' ' && line[3] != '-') return -1;
  return (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
}

}  // namespace moruka
