/*
 * Turns a CP932 key string into a list of key actions without typing anything. The reader's
 * constructor first records the byte position of every "}" that begins a character, then pairs
 * each "(" with its ")", stepping over brace items. Read then walks the string once: Items gathers
 * the modifier signs before each item, and Item chooses between Enter, a group, a brace item or a
 * plain character. Brace, AddChar and Add turn what is found into KeyAction entries in input
 * order, and input that names no typable key adds no action.
 */
#include "gui/families/key_strings.h"

#include <algorithm>

#include "base/sjis.h"
#include "platform/encoding.h"

namespace moruka {

namespace {

// The key table's names (any case) and the X keysyms they press.
struct KeyName {
  std::string_view name;
  const char* keysym;
};
// Names are looked up in order after uppercasing, so "esc", "Esc" and "ESCAPE" all give Escape;
// several short forms share one keysym.
constexpr KeyName kKeyNames[] = {{"CAPSLOCK", "Caps_Lock"},
                                 {"NUMLOCK", "Num_Lock"},
                                 {"SCROLLOCK", "Scroll_Lock"},
                                 {"ESCAPE", "Escape"},
                                 {"ESC", "Escape"},
                                 {"ENTER", "Return"},
                                 {"HELP", "Help"},
                                 {"PRTSC", "Print"},
                                 {"TAB", "Tab"},
                                 {"BREAK", "Break"},
                                 {"CLEAR", "Clear"},
                                 {"BACKSPACE", "BackSpace"},
                                 {"BS", "BackSpace"},
                                 {"BKSP", "BackSpace"},
                                 {"DELETE", "Delete"},
                                 {"DEL", "Delete"},
                                 {"INSERT", "Insert"},
                                 {"LEFT", "Left"},
                                 {"RIGHT", "Right"},
                                 {"UP", "Up"},
                                 {"DOWN", "Down"},
                                 {"PGUP", "Prior"},
                                 {"PGDN", "Next"},
                                 {"HOME", "Home"},
                                 {"END", "End"},
                                 {"IME", "Zenkaku_Hankaku"}};

// An empty text is not all digits, so a trailing space with nothing after it is not read as a
// count.
bool AllDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The keysym of a key-table name, or the empty text.
std::string NamedKey(std::string_view name) {
  std::string up;
  for (char c : name) up += AsciiUpperByte(c);
  for (const KeyName& k : kKeyNames)
    if (up == k.name) return k.keysym;
  // An F followed by one or two digits whose value is 1 to 16 returns the uppercased name itself
  // as the keysym: "f12" gives "F12", while "F0" and "F17" give nothing.
  if (up.size() >= 2 && up.size() <= 3 && up[0] == 'F' && AllDigits(up.substr(1))) {
    const int n = std::stoi(up.substr(1));
    if (n >= 1 && n <= 16) return up;
  }
  return {};
}

// The result is 0 for any character that is not a modifier sign, and Items uses that to stop
// collecting.
unsigned Modifier(char c) {
  switch (c) {
    case '+':
      return kShiftHeld;
    case '^':
      return kCtrlHeld;
    case '%':
      return kAltHeld;
    default:
      return 0;
  }
}

// Reads a key string in one pass after two scans that find every "}" and
// the ")" closing each "(", so hostile nesting costs linear time.
class KeyReader {
 public:
  // Stepping by CharLen keeps the second byte of a double-byte character from being taken for "}".
  // braces_ must be filled before MatchGroups runs, because MatchGroups uses BraceEnd.
  explicit KeyReader(std::string_view s) : s_(s), close_(s.size(), kNone) {
    for (std::size_t i = 0; i < s_.size(); i += CharLen(s_, i))
      if (s_[i] == '}') braces_.push_back(i);
    MatchGroups();
  }

  std::vector<KeyAction> Read() {
    Items(0, s_.size(), 0, 0);
    return std::move(out_);
  }

 private:
  static constexpr std::size_t kNone = std::string_view::npos;
  // Deeper groups are typed as their characters: no stack grows with the input.
  static constexpr int kMaxDepth = 32;

  // One past the "}" ending the brace item that starts at i; kNone when unclosed.
  std::size_t BraceEnd(std::size_t i) const {
    // An item starting "{}}" is the brace character itself, and it ends after the second "}".
    if (i + 2 < s_.size() && s_[i + 1] == '}' && s_[i + 2] == '}') return i + 3;
    // Otherwise the item ends at the first "}" after i: for "{ENTER 3}" at 0 the "}" is at 8, so
    // the result is 9.
    auto next = std::upper_bound(braces_.begin(), braces_.end(), i);
    return next == braces_.end() ? kNone : *next + 1;
  }

  void MatchGroups() {
    std::vector<std::size_t> open;
    for (std::size_t i = 0; i < s_.size();) {
      // Brace items are stepped over whole, so parentheses inside them are not paired. A ")" with
      // no open "(" is ignored, and an unmatched "(" keeps kNone in close_.
      if (s_[i] == '{' && BraceEnd(i) != kNone) {
        i = BraceEnd(i);
        continue;
      }
      if (s_[i] == '(') {
        open.push_back(i);
      } else if (s_[i] == ')' && !open.empty()) {
        close_[open.back()] = i;
        open.pop_back();
      }
      i += CharLen(s_, i);
    }
  }

  void Items(std::size_t i, std::size_t end, unsigned held, int depth) {
    while (i < end) {
      unsigned mods = held;
      // Modifiers apply to the next item only, because each loop starts again from the enclosing
      // group's held set. Signs at the end with no item after them add nothing.
      for (; i < end && Modifier(s_[i]); ++i) mods |= Modifier(s_[i]);
      if (i < end) i = Item(i, end, mods, depth);
    }
  }

  // Reads the item at i; returns where the next one starts.
  std::size_t Item(std::size_t i, std::size_t end, unsigned mods, int depth) {
    const char c = s_[i];
    if (c == '~') {
      Add(mods, "Return", true, 1);
      return i + 1;
    }
    // kNone is never below end, so an unclosed "(" falls through and is typed as the character. A
    // "(" reached at depth kMaxDepth is typed the same way. Example: "^(ab)" types a and b, each
    // with Ctrl held.
    if (c == '(' && close_[i] < end && depth < kMaxDepth) {
      Items(i + 1, close_[i], mods, depth + 1);
      return close_[i] + 1;
    }
    if (c == '{') {
      const std::size_t e = BraceEnd(i);
      // e <= end keeps a brace item from reaching past the ")" that closes the current group; when
      // it would, the "{" is typed as itself.
      if (e != kNone && e <= end) {
        Brace(s_.substr(i + 1, e - i - 2), mods);
        return e;
      }
    }
    const std::size_t len = CharLen(s_, i);
    AddChar(s_.substr(i, len), mods, 1);
    // CR LF is one Enter.
    if (c == '\r' && i + 1 < end && s_[i + 1] == '\n') return i + 2;
    return i + len;
  }

  // The inside of "{…}": a name or one character, then maybe " count".
  void Brace(std::string_view inner, unsigned mods) {
    int count = 1;
    // The count follows the last space, so "{DOWN 5}" gives DOWN five times. Digits are
    // accumulated with kMaxKeyCount as a ceiling at every step, so a long digit run cannot
    // overflow: "{a 99999}" gives a count of 1000.
    const std::size_t space = inner.rfind(' ');
    if (space != std::string_view::npos && AllDigits(inner.substr(space + 1))) {
      count = 0;
      for (char d : inner.substr(space + 1)) count = std::min(kMaxKeyCount, count * 10 + (d - '0'));
      inner = inner.substr(0, space);
    }
    // A count of 0 types nothing, and so does a text that was only a space and digits, or "{}".
    if (count == 0 || inner.empty()) return;
    // A known name wins. Otherwise the text must be exactly one character, possibly double-byte,
    // and any other unknown name is dropped.
    if (std::string named = NamedKey(inner); !named.empty())
      Add(mods, std::move(named), true, count);
    else if (CharLen(inner, 0) == inner.size())
      AddChar(inner, mods, count);
  }

  void AddChar(std::string_view ch, unsigned mods, int count) {
    const auto b = static_cast<unsigned char>(ch[0]);
    // CR and LF become Return, and tab becomes Tab. Other control bytes and DEL are dropped, and a
    // character whose UTF-8 conversion is empty adds nothing.
    if (ch == "\r" || ch == "\n") return Add(mods, "Return", true, count);
    if (ch == "\t") return Add(mods, "Tab", true, count);
    if (ch.size() == 1 && (b < 0x20 || b == 0x7F)) return;
    if (std::string u = Utf8FromSjis(ch); !u.empty()) Add(mods, std::move(u), false, count);
  }

  void Add(unsigned mods, std::string key, bool named, int count) {
    out_.push_back(KeyAction{mods, std::move(key), named, count});
  }

  // s_ is a view, so the string must outlive the reader; ReadKeyString uses the reader only inside
  // its own call.
  std::string_view s_;
  std::vector<std::size_t> braces_;  // every "}" outside double-byte characters
  std::vector<std::size_t> close_;   // the ")" closing the "(" at each position
  std::vector<KeyAction> out_;
};

}  // namespace

// A fresh reader is built for each string and Read is called once on it, since Read moves out_
// away.
std::vector<KeyAction> ReadKeyString(std::string_view keys) { return KeyReader(keys).Read(); }

}  // namespace moruka
