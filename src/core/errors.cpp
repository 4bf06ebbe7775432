// The interpreter error, the error log, warnings and run-error handling.
#include "core/errors.h"

#include <cstdio>
#include <vector>

#include "base/sjis.h"
#include "base/sjis_literal.h"
#include "core/interp.h"
#include "platform/encoding.h"

namespace moruka {

namespace {
// The log keeps its last megabyte, so ignore mode cannot grow it without bound.
constexpr std::size_t kLogLimit = 1 << 20;
std::string g_log;
}  // namespace

std::string& ErrorLog() { return g_log; }

void AppendToErrorLog(std::string_view line) {
  g_log.append(line);
  g_log.append("\r\n");
  if (g_log.size() > kLogLimit) {
    std::size_t cut = g_log.size() - kLogLimit;
    std::size_t nl = g_log.find("\r\n", cut);
    g_log.erase(0, nl == std::string::npos ? cut : nl + 2);
  }
}

void ClearErrorLog() { g_log.clear(); }

namespace {

const char kCutMark[] = "\x81\x63";  // "…"

// The character at text[i] as a message shows it: itself when it is text,
// else "\xNN" for each byte (and "\r", "\n" for line breaks).
std::string_view ShownChar(std::string_view text, std::size_t i, std::size_t& len, char (&buf)[5]) {
  len = CharLen(text, i);
  unsigned char c = static_cast<unsigned char>(text[i]);
  if (len == 2 || (c >= 0x20 && c < 0x7F) || c == '\t' || (c >= 0xA1 && c <= 0xDF)) return text.substr(i, len);
  if (c == '\r' || c == '\n') return c == '\r' ? "\\r" : "\\n";
  std::snprintf(buf, sizeof buf, "\\x%02X", c);
  return std::string_view(buf, 4);
}

std::string Shown(std::string_view text, std::size_t limit, bool cutAtBreak) {
  std::string out;
  char buf[5];
  bool cut = false;
  for (std::size_t i = 0, len = 0; i < text.size(); i += len) {
    if (cutAtBreak && (text[i] == '\r' || text[i] == '\n')) {
      cut = true;
      break;
    }
    std::string_view piece = ShownChar(text, i, len, buf);
    if (out.size() + piece.size() > limit) {
      cut = true;
      break;
    }
    out.append(piece);
  }
  if (cut) out += kCutMark;
  return out;
}

// fmt with its "%s" and "%d" filled, in order, from [it, end).
template <typename It>
std::string FillFrom(std::string_view fmt, It it, It end) {
  std::string out;
  for (std::size_t i = 0; i < fmt.size(); ++i) {
    if (fmt[i] == '%' && i + 1 < fmt.size() && (fmt[i + 1] == 's' || fmt[i + 1] == 'd') && it != end) {
      out.append(*it++);
      ++i;
    } else {
      out += fmt[i];
    }
  }
  return out;
}

}  // namespace

std::string QuoteInMessage(std::string_view text, std::size_t limit) { return Shown(text, limit, true); }

std::string MessageLine(std::string_view message) { return Shown(message, kMessageLimit, false); }

std::string EmbeddedMessage(std::string_view message) { return Shown(message, kEmbeddedLimit, false); }

std::string Fill(std::string_view fmt, std::initializer_list<std::string_view> args) {
  return FillFrom(fmt, args.begin(), args.end());
}

namespace {
[[noreturn]] void Raise(std::string_view raw, bool failedExpression) {
  std::string message = MessageLine(raw);
  Interp* in = Interp::Current();
  std::string line = in ? in->FormatError(message) : "[エラー] (0行目): "_sj + message;
  AppendToErrorLog(line);
  throw EMoru(std::move(line), failedExpression);
}
}  // namespace

void RaiseError(std::string_view raw) { Raise(raw, false); }
void RaiseExpressionError(std::string_view raw) { Raise(raw, true); }

// The arguments are texts the message quotes.
void RaiseError(std::string_view fmt, std::initializer_list<std::string_view> args) {
  std::vector<std::string> quoted;
  quoted.reserve(args.size());
  for (std::string_view a : args) quoted.push_back(QuoteInMessage(a));
  RaiseError(FillFrom(fmt, quoted.begin(), quoted.end()));
}

void RaisePlain(std::string_view message) { throw EPlain(std::string(message)); }

// ---- the interpreter's side ----

std::string Interp::FormatError(std::string_view message) {
  int line = LineNumber();
  std::string ln = IntText(line);
  if (vErrLine) vErrLine->Value = ln;
  std::string out = "[エラー] "_sj;
  out += FileNamePart(ProgramFile);
  out += "(" + ln + "行目): "_sj;
  out += message;
  return out;
}

std::string Interp::WarningLine(std::string_view message) {
  return "[注　意] "_sj + FileNamePart(ProgramFile) + "(" + IntText(LineNumber()) + "行目): "_sj + MessageLine(message);
}

void Interp::RunWarning(int line, std::string_view message) {
  if (!WarnMode) return;
  std::string text =
      "[注　意] "_sj + FileNamePart(ProgramFile) + "(" + IntText(line) + "行目): "_sj + MessageLine(message);
  if (!warned_.insert(text).second) return;
  if (host_.IsConsole()) {
    host_.ShowNotice(text);
  } else {
    std::fprintf(stderr, "%s\n", Utf8FromSjis(text).c_str());
    std::fflush(stderr);
  }
}

void Interp::Warn(std::string_view message) {
  AppendToErrorLog(WarningLine(message));
  if (DebugMode) ShowErrorDialog();
}

void Interp::HandleRunError(const std::string& message) {
  if (vErrMsg) vErrMsg->Value = message;
  // An error inside the error handler does not enter it again: it would
  // repeat for ever at the handler's first step. It goes to the dialog.
  if (ErrorHandler && !InErrorHandler) {
    ErrorResume = Cursor;
    Cursor = ErrorHandler->Target;
    InErrorHandler = true;
    return;
  }
  if (ErrorWarn || InErrorHandler) {
    if (Trim(ErrorLog()).empty()) {
      AppendToErrorLog(FormatError(message) + "\r\n特定できないシステムエラーです(ToT)"_sj);
    }
    ShowErrorDialog();
  }
}

void Interp::ShowErrorDialog() {
  ErrorChoice choice = host_.ShowErrorDialog(ErrorLog(), DebugMode);
  if (choice == ErrorChoice::Continue) return;
  if (choice == ErrorChoice::Debug) {
    // The debugger at the error's line: it continues the run, or ends it (status 1).
    if (Debugger && Debugger->OpenNow(true, std::string())) ExitStatus = 1;
    return;
  }
  ExitStatus = 1;
  RequestStop();
  RequestClose();
}

}  // namespace moruka
