// Console host: standard streams in UTF-8 instead of windows.
#include "app/console_host.h"

#include <unistd.h>

#include <cstdio>
#include <utility>

#include "base/sjis.h"
#include "base/sjis_literal.h"
#include "platform/encoding.h"
#include "platform/paths.h"

namespace moruka {

namespace {

// CP932 -> UTF-8 with CR LF and a lone CR made LF. The stand-ins of file
// name bytes print as those bytes, so a name shows as it is on disk.
std::string ConsoleText(const std::string& sjis) {
  // Normalises line ends after the conversion. For example, "a\r\nb\rc" becomes "a\nb\nc": a CR
  // before an LF is dropped, and a lone CR becomes an LF.
  std::string utf8 = NativeNameFromSjis(sjis);
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    if (utf8[i] != '\r')
      out += utf8[i];
    else if (i + 1 >= utf8.size() || utf8[i + 1] != '\n')
      out += '\n';
  }
  return out;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

// ASCII blanks removed at both ends.
std::string Trimmed(const std::string& s) {
  // Only ASCII blanks are removed; CR, LF and full-width spaces stay.
  std::size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

bool IsYes(const std::string& line) {
  // AsciiLower makes "Y" and "YES" match as well; はい is compared as CP932 text.
  std::string a = AsciiLower(Trimmed(line));
  return a == "y" || a == "yes" || a == "はい"_sj;
}

bool IsNo(const std::string& line) {
  std::string a = AsciiLower(Trimmed(line));
  return a == "n" || a == "no" || a == "いいえ"_sj;
}

// A whole decimal number without sign in [lo, hi].
bool ParseBounded(const std::string& s, long long lo, long long hi, long long& v) {
  // At most 12 digits, so v stays below 10^12 and cannot overflow; a sign, a blank or an empty
  // text is rejected.
  if (s.empty() || s.size() > 12) return false;
  v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  return v >= lo && v <= hi;
}

// "#RRGGBB" as red + green × 256 + blue × 65536.
bool ParseHashColour(const std::string& s, int64_t& colour) {
  // Red goes in the low byte. For example, "#102030" gives 16 + 32×256 + 48×65536 = 3153936.
  if (s.size() != 7 || s[0] != '#') return false;
  int64_t parts[3];
  for (int i = 0; i < 3; ++i) {
    int hi = HexDigitValue(s[1 + 2 * i]), lo = HexDigitValue(s[2 + 2 * i]);
    if (hi < 0 || lo < 0) return false;
    parts[i] = hi * 16 + lo;
  }
  colour = parts[0] + parts[1] * 256 + parts[2] * 65536;
  return true;
}

// A typed path made absolute and native.
std::string AbsoluteNative(const std::string& sjis) { return AbsolutePath(NativePath(sjis)); }

// True when the file name part of a native path has an extension.
bool HasExtension(const std::string& native) {
  // Any dot in the last component counts, including a leading one such as ".profile".
  std::size_t slash = native.find_last_of('/');
  std::string name = slash == std::string::npos ? native : native.substr(slash + 1);
  return name.find('.') != std::string::npos;
}

}  // namespace

// The reader is chosen by the stream's identity, and it calls PumpEvents while it waits so the
// pump function given here keeps running.
ConsoleHost::ConsoleHost(std::function<void()> pump_events, std::istream& in, std::ostream& out, std::ostream& err)
    : pump_events_(std::move(pump_events)),
      out_(out),
      err_(err),
      reader_(&in == &std::cin ? LineReader::FromFd(0) : LineReader::FromStream(in), [this] { PumpEvents(); }) {}

void ConsoleHost::WriteLine(const std::string& sjis) {
  out_ << ConsoleText(sjis) << '\n';
  // Flushed on each line so script output stays in order with what goes to standard error.
  out_.flush();
}

bool ConsoleHost::ReadLine(std::string& sjis, bool name) {
  std::string utf8;
  // The close count is taken when the read starts. CloseMainWindow raises it, so a read already
  // waiting gives up, while a read started later takes the new count and waits as usual.
  const int closes = closes_;
  if (!reader_.ReadLine(utf8, [&] { return closes_ != closes; })) return false;
  sjis = name ? ScriptPath(utf8) : SjisFromUtf8(utf8);
  return true;
}

void ConsoleHost::ShowMessage(const std::string& text) { WriteLine(text); }

void ConsoleHost::WriteDebugText(const std::string& sjis) {
  // Standard output is flushed first so the script's pending output appears before the debug text.
  out_.flush();
  err_ << ConsoleText(sjis);
  err_.flush();
}

void ConsoleHost::Output(const std::string& text) { WriteLine(text); }

bool ConsoleHost::AskYesNo(const std::string& text, const std::string& /*caption*/) {
  WriteLine(text);
  std::string line;
  // End of input counts as no.
  return ReadLine(line) && IsYes(line);
}

YesNoCancel ConsoleHost::AskYesNoCancel(const std::string& text, const std::string& /*caption*/) {
  WriteLine(text);
  std::string line;
  if (!ReadLine(line)) return YesNoCancel::Cancel;
  if (IsYes(line)) return YesNoCancel::Yes;
  // An answer that is neither yes nor no counts as Cancel, just as end of input does.
  if (IsNo(line)) return YesNoCancel::No;
  return YesNoCancel::Cancel;
}

bool ConsoleHost::AskLine(const std::string& prompt, const std::string& initial, std::string& answer) {
  WriteLine(prompt);
  std::string line;
  if (!ReadLine(line)) return false;
  // Only a truly empty line takes `initial`; a line of blanks is kept as typed.
  answer = line.empty() ? initial : line;
  return true;
}

bool ConsoleHost::ReadChoice(const std::vector<std::string>& choices, std::string& choice, std::string& line,
                             bool& read) {
  for (std::size_t i = 0; i < choices.size(); ++i) WriteLine(std::to_string(i + 1) + ": " + choices[i]);
  read = ReadLine(line);
  if (!read) return false;
  std::string t = Trimmed(line);
  // An exact choice text wins over a number. With the choices "2" and "x", typing 2 picks "2", not
  // "x".
  for (const std::string& c : choices)
    if (t == c) {
      choice = c;
      return true;
    }
  long long n = 0;
  // Numbers are counted from 1, as they are printed.
  if (ParseBounded(t, 1, static_cast<long long>(choices.size()), n)) {
    choice = choices[static_cast<std::size_t>(n - 1)];
    return true;
  }
  return false;
}

bool ConsoleHost::AskList(const std::string& message, const std::vector<std::string>& choices,
                          const std::string& initial, bool editable, std::string& answer) {
  WriteLine(message);
  std::string line;
  bool read = false;
  if (ReadChoice(choices, answer, line, read)) return true;
  if (!read) return false;
  // An empty line picks `initial`; other text is accepted only when the list is editable, and it
  // is kept untrimmed.
  if (line.empty()) {
    answer = initial;
    return true;
  }
  if (!editable) return false;
  answer = line;
  return true;
}

bool ConsoleHost::AskButtons(const std::string& message, const std::vector<std::string>& choices, std::string& answer) {
  WriteLine(message);
  std::string line;
  bool read = false;
  // There is no default here: an empty or unmatched line returns false.
  return ReadChoice(choices, answer, line, read);
}

namespace {

// The security question as a question with its answers listed.
std::string SecurityQuestionLine(const std::string& question) {
  // The size check guards the two-byte compare of the full-width ？.
  bool asks =
      question.size() >= 2 && (question.back() == '?' || question.compare(question.size() - 2, 2, "？"_sj) == 0);
  return question + (asks ? "" : "よろしいですか？"_sj) + " [はい/いいえ/全てはい/全ていいえ]"_sj;
}

// An answer read: the short forms of 二択 count for はい and いいえ; false
// for a line that is none of the answers.
bool ReadSecurityAnswer(const std::string& line, SecurityAnswer& answer) {
  std::string t = Trimmed(line);
  if (IsYes(t))
    answer = SecurityAnswer::Yes;
  else if (IsNo(t))
    answer = SecurityAnswer::No;
  else if (t == "全てはい"_sj)
    answer = SecurityAnswer::AllYes;
  else if (t == "全ていいえ"_sj)
    answer = SecurityAnswer::AllNo;
  else
    return false;
  return true;
}

}  // namespace

SecurityAnswer ConsoleHost::AskSecurity(const std::string& question) {
  // Three tries at an answer it can read, then いいえ.
  for (int attempt = 0; attempt < 3; ++attempt) {
    WriteLine(SecurityQuestionLine(question));
    std::string line;
    // End of input answers no at once and says so on standard error.
    if (!ReadLine(line)) {
      out_.flush();
      err_ << Utf8FromSjis("入力が終わったため、いいえと答えました。"_sj) << '\n';
      err_.flush();
      return SecurityAnswer::No;
    }
    SecurityAnswer answer;
    if (ReadSecurityAnswer(line, answer)) return answer;
  }
  return SecurityAnswer::No;
}

bool ConsoleHost::EditMemo(const std::string& text, std::string& answer, const std::string& caption) {
  if (!caption.empty()) WriteLine(caption);
  WriteLine(text);
  std::string line;
  if (!ReadLine(line)) return false;
  // A first line of "." keeps the text unchanged.
  if (line == ".") {
    answer = text;
    return true;
  }
  answer = line;
  while (ReadLine(line) && line != ".") answer += "\r\n" + line;
  return true;
}

bool ConsoleHost::AskTrimmed(const char* prompt, std::string& answer, bool name) {
  WriteLine(prompt);
  std::string line;
  if (!ReadLine(line, name)) return false;
  answer = Trimmed(line);
  // A blank answer returns false, and the pickers treat that as cancel.
  return !answer.empty();
}

bool ConsoleHost::PickColour(int64_t& colour) {
  std::string t;
  if (!AskTrimmed("色(#RRGGBB)を入力してください。"_sj, t)) return false;
  long long v = 0;
  // Tries #RRGGBB first, then a plain decimal from 0 to 16777215 (0xFFFFFF) in the same byte
  // order, so "255" is pure red.
  if (ParseHashColour(t, colour)) return true;
  if (!ParseBounded(t, 0, 16777215, v)) return false;
  colour = v;
  return true;
}

bool ConsoleHost::PickFont(FontChoice& font) {
  std::string t;
  // Without a resolver, any typed text fails.
  return AskTrimmed("フォント(書体|スタイル|サイズ)を入力してください。"_sj, t) && font_resolver_ &&
         font_resolver_(t, font);
}

bool ConsoleHost::PickOpenFiles(const std::string& /*filter*/, const std::string& /*initial*/,
                                std::vector<std::string>& files) {
  std::string t;
  if (!AskTrimmed("ファイル名を入力してください。"_sj, t, true)) return false;
  std::string native = AbsoluteNative(t);
  // Only an existing file is accepted, and only one file is returned.
  if (!IsFile(native)) return false;
  files = {ScriptPath(native)};
  return true;
}

bool ConsoleHost::PickSaveFile(const std::string& /*filter*/, const std::string& defaultExt,
                               const std::string& /*initial*/, std::string& file) {
  std::string t;
  if (!AskTrimmed("ファイル名を入力してください。"_sj, t, true)) return false;
  std::string native = AbsoluteNative(t);
  // An existing folder is rejected, but a file that does not exist yet is allowed.
  if (IsFolder(native)) return false;
  // The default extension is added only when the name has none, so "out" with "txt" becomes
  // out.txt.
  if (!defaultExt.empty() && !HasExtension(native)) native += "." + NativePath(defaultExt);
  file = ScriptPath(native);
  return true;
}

bool ConsoleHost::PickFolder(const std::string& root, std::string& folder) {
  std::string t;
  if (!AskTrimmed("フォルダ名を入力してください。"_sj, t, true)) return false;
  std::string native = AbsoluteNative(t);
  if (!IsFolder(native)) return false;
  // With a root given, the folder must lie inside it after both are made absolute.
  if (!root.empty() && !PathInside(native, AbsoluteNative(root))) return false;
  // The result ends with a slash; the file system root already has one.
  folder = ScriptPath(native == "/" ? native : native + "/");
  return true;
}

void ConsoleHost::ShowStartupFailure(const std::string& text) {
  out_.flush();
  err_ << ConsoleText(text) << '\n';
  err_.flush();
}

ErrorChoice ConsoleHost::ShowErrorDialog(const std::string& log, bool debug_button) {
  out_.flush();
  std::string text = ConsoleText(log);
  // A newline is added to the log when it lacks one, so the question below starts on its own line.
  if (text.empty() || text.back() != '\n') text += '\n';
  err_ << text;
  err_.flush();
  if (!debug_button) return ErrorChoice::Stop;
  // With -debug: one line chooses; anything else, or the end of input, ends the run.
  WriteDebugText("実行を続ける(c) 終了(q) デバッグする(d)\n"_sj);
  std::string line;
  if (!ReadLine(line)) return ErrorChoice::Stop;
  line = Trim(line);
  if (line == "c") return ErrorChoice::Continue;
  if (line == "d") return ErrorChoice::Debug;
  return ErrorChoice::Stop;
}

// With no pump function, waiting runs no events.
void ConsoleHost::PumpEvents() {
  if (pump_events_) pump_events_();
}

}  // namespace moruka
