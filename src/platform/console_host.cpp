// Console host: standard streams in UTF-8 instead of windows.
#include "platform/console_host.h"

#include <utility>

#include "platform/encoding.h"

namespace moruka {

namespace {

// CP932 -> UTF-8 with every CR LF turned into LF.
std::string ConsoleText(const std::string& sjis) {
  std::string utf8 = Utf8FromSjis(sjis);
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    // Only a CR directly before an LF is dropped; a lone CR passes through.
    if (utf8[i] == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') continue;
    out += utf8[i];
  }
  return out;
}

// Only A-Z are folded, so the Japanese answers compare byte for byte.
std::string AsciiLower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// Standard input is UTF-8 whatever the execution character set is.
bool Is(const std::string& s, const char8_t* utf8) { return s == reinterpret_cast<const char*>(utf8); }

bool IsYes(const std::string& line) {
  std::string a = AsciiLower(line);
  // The whole line must match exactly: no spaces are trimmed, so "yes " is neither yes nor no.
  return a == "y" || a == "yes" || Is(a, u8"はい") || a == "1";
}

bool IsNo(const std::string& line) {
  std::string a = AsciiLower(line);
  return a == "n" || a == "no" || Is(a, u8"いいえ") || a == "0";
}

}  // namespace

ConsoleHost::ConsoleHost(std::function<void()> pump_events, std::istream& in, std::ostream& out,
                         std::ostream& err)
    : pump_events_(std::move(pump_events)), in_(in), out_(out), err_(err) {}

void ConsoleHost::WriteLine(const std::string& sjis) {
  out_ << ConsoleText(sjis) << '\n';
  out_.flush();
}

bool ConsoleHost::ReadLine(std::string& utf8) {
  if (!std::getline(in_, utf8)) return false;
  // Drops the CR of a CR LF line end so such input still matches the answers.
  if (!utf8.empty() && utf8.back() == '\r') utf8.pop_back();
  return true;
}

void ConsoleHost::ShowMessage(const std::string& text) { WriteLine(text); }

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
  // End of input, and any answer that is neither yes nor no, cancel.
  if (!ReadLine(line)) return YesNoCancel::Cancel;
  if (IsYes(line)) return YesNoCancel::Yes;
  if (IsNo(line)) return YesNoCancel::No;
  return YesNoCancel::Cancel;
}

// The answer is a button's label; y/yes/はい and n/no/いいえ also name the
// first two buttons. End of input, or any other answer, closes the dialog.
int ConsoleHost::ChooseButton(const std::string& text, const std::vector<std::string>& buttons,
                              const std::string& /*caption*/) {
  WriteLine(text);
  std::string line;
  if (!ReadLine(line)) return -1;
  // Labels are CP932, so the line is converted before comparing, while the yes and no words are
  // checked on the UTF-8 line.
  std::string answer = SjisFromUtf8(line);
  for (std::size_t i = 0; i < buttons.size(); ++i)
    if (answer == buttons[i]) return static_cast<int>(i);
  // A label match wins first: with buttons OK, Cancel and n, the answer n picks index 2, not 1.
  if (buttons.size() >= 2 && IsYes(line)) return 0;
  if (buttons.size() >= 2 && IsNo(line)) return 1;
  return -1;
}

bool ConsoleHost::AskLine(const std::string& prompt, const std::string& /*initial*/, std::string& answer) {
  WriteLine(prompt);
  std::string line;
  if (!ReadLine(line)) return false;
  // The initial text is never shown; an empty line is an accepted, empty answer.
  answer = SjisFromUtf8(line);
  return true;
}

ErrorChoice ConsoleHost::ShowErrorDialog(const std::string& log, bool /*debug_button*/) {
  // Flushing standard output first keeps earlier messages ahead of the log on standard error.
  out_.flush();
  std::string text = ConsoleText(log);
  if (text.empty() || text.back() != '\n') text += '\n';
  err_ << text;
  err_.flush();
  // Stop is returned whatever debug_button says.
  return ErrorChoice::Stop;
}

void ConsoleHost::PumpEvents() {
  // Does nothing when no pump function was handed in.
  if (pump_events_) pump_events_();
}

}  // namespace moruka
