/*
 * Parses one MCI-style command string into a Request. The text is split into blank-separated
 * tokens, with double-quoted parts kept whole. The first token picks the verb. Every verb except
 * open then takes the device or alias as its second token, and a reader for that verb checks the
 * words that remain. Keywords and those targets are compared in ASCII lowercase, while open keeps
 * the bytes of its target as given. The result is kNone, kBadParameter for a malformed argument,
 * kUnsupported for a known but unhandled feature, or kUnknownCommand.
 */
#include "sound/mci.h"

#include <vector>

#include "base/sjis.h"

namespace moruka::mci {

namespace {

// Splits at ASCII blanks; a double-quoted part is one token.
std::vector<std::string> Tokens(std::string_view text) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) ++i;
    if (i >= text.size()) break;
    std::string token;
    if (text[i] == '"') {
      // An unclosed quote runs to the end of the text; i may then pass the size, which simply ends
      // the outer loop. An empty pair of quotes yields an empty token.
      std::size_t end = text.find('"', i + 1);
      if (end == std::string_view::npos) end = text.size();
      token = std::string(text.substr(i + 1, end - i - 1));
      i = end + 1;
    } else {
      while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '\r' && text[i] != '\n') {
        // CharLen keeps each double-byte character together in the token.
        std::size_t n = CharLen(text, i);
        token.append(text.substr(i, n));
        i += n;
      }
    }
    out.push_back(std::move(token));
  }
  return out;
}

bool Millis(const std::string& t, int64_t& out) {
  // At most 12 digits keeps v below 10^12, far inside int64_t; signs, units and empty text are
  // refused.
  if (t.empty() || t.size() > 12) return false;
  int64_t v = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  out = v;
  return true;
}

class Reader {
 public:
  explicit Reader(std::vector<std::string> tokens) : t_(std::move(tokens)) {}
  bool More() const { return i_ < t_.size(); }
  // An exhausted reader yields "", which equals no keyword, so a missing argument falls into the
  // kBadParameter branches.
  std::string Word() { return More() ? AsciiLower(t_[i_++]) : std::string(); }
  std::string Raw() { return More() ? t_[i_++] : std::string(); }

 private:
  std::vector<std::string> t_;
  std::size_t i_ = 0;
};

Failure ReadOpen(Reader& r, Request& q) {
  // Raw keeps the target's case, since it may be a file name; only the comparison with "cdaudio"
  // is done in lowercase.
  q.target = r.Raw();
  if (q.target.empty()) return Failure::kBadParameter;
  if (AsciiLower(q.target) == "cdaudio") return Failure::kUnsupported;
  while (r.More()) {
    std::string w = r.Word();
    if (w == "type") {
      q.type = r.Word();
      if (q.type == "cdaudio" || q.type == "avivideo" || q.type == "digitalvideo") return Failure::kUnsupported;
      if (q.type != "waveaudio" && q.type != "sequencer" && q.type != "mpegvideo") return Failure::kBadParameter;
    } else if (w == "alias") {
      q.alias = r.Word();
      if (q.alias.empty()) return Failure::kBadParameter;
    } else if (w == "wait") {
      q.wait = true;
    } else if (w != "notify" && w != "shareable") {
      return Failure::kBadParameter;
    }
  }
  return Failure::kNone;
}

Failure ReadPlay(Reader& r, Request& q) {
  while (r.More()) {
    std::string w = r.Word();
    if (w == "from" || w == "to") {
      // The number goes into q.from or q.to, whichever keyword came first; a missing or
      // non-numeric word is refused.
      if (!Millis(r.Word(), w == "from" ? q.from : q.to)) return Failure::kBadParameter;
    } else if (w == "repeat") {
      q.repeat = true;
    } else if (w == "wait") {
      q.wait = true;
    } else if (w == "fullscreen" || w == "window") {
      return Failure::kUnsupported;
    } else if (w != "notify") {
      return Failure::kBadParameter;
    }
  }
  return Failure::kNone;
}

// The rest of a command: only "wait" and "notify" may follow.
Failure ReadFlags(Reader& r, Request& q) {
  while (r.More()) {
    std::string w = r.Word();
    if (w == "wait")
      q.wait = true;
    else if (w != "notify")
      return Failure::kBadParameter;
  }
  return Failure::kNone;
}

Failure ReadRest(Reader& r, Request& q) {
  switch (q.verb) {
    case Verb::kOpen:
      return ReadOpen(r, q);
    case Verb::kPlay:
      return ReadPlay(r, q);
    case Verb::kSeek: {
      // The seek target is start, end (kept as the kSeekStart and kSeekEnd markers in q.to) or a
      // millisecond count.
      if (r.Word() != "to") return Failure::kBadParameter;
      std::string w = r.Word();
      if (w == "start")
        q.to = kSeekStart;
      else if (w == "end")
        q.to = kSeekEnd;
      else if (!Millis(w, q.to))
        return Failure::kBadParameter;
      return ReadFlags(r, q);
    }
    case Verb::kStatus: {
      std::string w = r.Word();
      if (w == "mode")
        q.item = Status::kMode;
      else if (w == "length")
        q.item = Status::kLength;
      else if (w == "position")
        q.item = Status::kPosition;
      else if (w == "ready")
        q.item = Status::kReady;
      else
        return Failure::kBadParameter;
      return ReadFlags(r, q);
    }
    case Verb::kSet: {
      // Needs the exact sequence "time format"; only the millisecond format is accepted, and
      // nothing is stored for it.
      if (r.Word() != "time" || r.Word() != "format") return Failure::kBadParameter;
      std::string w = r.Word();
      if (w != "milliseconds" && w != "ms") return Failure::kBadParameter;
      return ReadFlags(r, q);
    }
    case Verb::kSetAudio: {
      if (r.Word() != "volume" || r.Word() != "to") return Failure::kBadParameter;
      int64_t v = 0;
      // The volume is parsed as a digit string and must lie in 0..1000.
      if (!Millis(r.Word(), v) || v > 1000) return Failure::kBadParameter;
      q.volume = static_cast<int>(v);
      return ReadFlags(r, q);
    }
    default:
      return ReadFlags(r, q);
  }
}

}  // namespace

Failure Parse(std::string_view text, Request& out) {
  // Resetting first keeps fields of an earlier parse from leaking into this one.
  out = Request{};
  Reader r(Tokens(text));
  const std::string verb = r.Word();
  static const struct {
    const char* name;
    Verb verb;
  } kVerbs[] = {{"open", Verb::kOpen},        {"play", Verb::kPlay},     {"stop", Verb::kStop},
                {"pause", Verb::kPause},      {"resume", Verb::kResume}, {"seek", Verb::kSeek},
                {"close", Verb::kClose},      {"status", Verb::kStatus}, {"set", Verb::kSet},
                {"setaudio", Verb::kSetAudio}};
  for (const auto& v : kVerbs)
    if (verb == v.name) {
      out.verb = v.verb;
      // Open reads its own target in ReadOpen to keep its case; every other verb takes the
      // lowercased next word.
      if (out.verb != Verb::kOpen) {
        out.target = r.Word();
        if (out.target.empty()) return Failure::kBadParameter;
      }
      return ReadRest(r, out);
    }
  // These verbs are recognized only to report them as unsupported rather than unknown.
  if (verb == "record" || verb == "save" || verb == "window" || verb == "put" || verb == "where" || verb == "capture")
    return Failure::kUnsupported;
  return Failure::kUnknownCommand;
}

}  // namespace moruka::mci
