// The one interpreter error type and the process-wide error log.
//
// Every failure a script can see is an `EMoru` whose message is already
// formatted "[エラー] file(N行目): message", made and logged by `RaiseError`:
// the log holds every error of the run in order, including errors that were
// later wrapped, caught or ignored. Word routines may raise an `EPlain`
// instead (`RaisePlain`), which the dispatcher wraps with the word's name.
#pragma once
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>

#include "base/export.h"

namespace moruka {

// What both error kinds share: their CP932 message.
class MORUKA_API RunError : public std::exception {
 public:
  explicit RunError(std::string message) : message_(std::move(message)) {}
  const char* what() const noexcept override { return message_.c_str(); }
  const std::string& message() const { return message_; }

 private:
  std::string message_;
};

// A formatted error: `formatted` is a complete log line.
class MORUKA_API EMoru : public RunError {
 public:
  explicit EMoru(std::string formatted, bool failedExpression = false)
      : RunError(std::move(formatted)), failedExpression(failedExpression) {}
  // It already reports the expression that failed: the expressions around
  // it pass it on as it is, so one fault is reported once.
  bool failedExpression;
};

// A failure inside a word routine that is not yet formatted with file and
// line ("plain" errors and runtime faults). The dispatcher wraps it.
class MORUKA_API EPlain : public RunError {
 public:
  explicit EPlain(std::string message) : RunError(std::move(message)) {}
  // True for an invalid floating-point operation, which the run loop logs first.
  bool invalid_operation = false;
};

// Thrown when code run inside a sentence (a label used as a value, a
// function call, もるかする, 取り込む) ended the whole run: an error that
// stopped it, or おわり. It unwinds the sentences around it to the run loop.
// Not a std::exception, so no handler of errors takes it for one.
struct RunStopped {};

// Fills the "%s" and "%d" placeholders of fmt, in order, with args. Text of
// the arguments is never read as a format.
MORUKA_API std::string Fill(std::string_view fmt, std::initializer_list<std::string_view> args);

// Texts inside error messages. A quoted text (an argument, a piece of the
// program, an earlier message) ends before its first line break and after
// `limit` bytes, "…" marking a cut; bytes that are not text show as \xNN.
inline constexpr std::size_t kQuoteLimit = 256;
MORUKA_API std::string QuoteInMessage(std::string_view text, std::size_t limit = kQuoteLimit);
// A whole message as one log line: the same byte rule, a line break shown as
// \r or \n, at most kMessageLimit bytes. Every raised message passes here.
inline constexpr std::size_t kMessageLimit = 4095;
MORUKA_API std::string MessageLine(std::string_view message);
// An earlier message inside a new one: the byte rule of MessageLine, at most
// kEmbeddedLimit bytes, so messages wrapped level by level stay short.
inline constexpr std::size_t kEmbeddedLimit = 512;
MORUKA_API std::string EmbeddedMessage(std::string_view message);

// The process-wide error log (CP932).
MORUKA_API std::string& ErrorLog();
MORUKA_API void AppendToErrorLog(std::string_view line);
MORUKA_API void ClearErrorLog();

}  // namespace moruka

namespace moruka {
// Raises an EMoru made with FormatError of the message (file and line of the
// running program). Every interpreter error goes through here.
[[noreturn]] MORUKA_API void RaiseError(std::string_view message);
// RaiseError for the report of a failed expression (EMoru::failedExpression).
[[noreturn]] MORUKA_API void RaiseExpressionError(std::string_view message);
// Raises the message with its placeholders filled.
[[noreturn]] MORUKA_API void RaiseError(std::string_view fmt, std::initializer_list<std::string_view> args);
// Raises an unformatted error that the word dispatcher wraps ("plain" errors).
[[noreturn]] MORUKA_API void RaisePlain(std::string_view message);
}  // namespace moruka
