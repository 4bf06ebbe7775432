// The interpreter error, the error log, warnings and run-error handling.
#include "core/errors.h"

#include "core/interp.h"
#include "core/sjis.h"
#include "core/sjis_literal.h"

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


std::string Fill(std::string_view fmt, std::initializer_list<std::string_view> args) {
  std::string out;
  auto it = args.begin();
  for (std::size_t i = 0; i < fmt.size(); ++i) {
    if (fmt[i] == '%' && i + 1 < fmt.size() && (fmt[i + 1] == 's' || fmt[i + 1] == 'd') && it != args.end()) {
      out.append(*it++);
      ++i;
    } else {
      out += fmt[i];
    }
  }
  return out;
}

void RaiseError(std::string_view message) {
  Interp* in = Interp::Current();
  std::string line = in ? in->FormatError(message) : "[エラー] (0行目): "_sj + std::string(message);
  AppendToErrorLog(line);
  throw EMoru(std::move(line));
}

void RaiseError(std::string_view fmt, std::initializer_list<std::string_view> args) { RaiseError(Fill(fmt, args)); }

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

void Interp::Warn(std::string_view message) {
  std::string line = "[注　意] "_sj + FileNamePart(ProgramFile) + "(" + IntText(LineNumber()) + "行目): "_sj;
  line += message;
  AppendToErrorLog(line);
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
  if (choice == ErrorChoice::Debug) return;  // the debug window is not built yet; continue
  ExitStatus = 1;
  RequestStop();
  RequestClose();
}

}  // namespace moruka
