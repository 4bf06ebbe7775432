// The editor link's macros.
#include "debugger/editor_link.h"

#include "base/sjis.h"
#include "base/sjis_literal.h"
#include "core/interp.h"
#include "debugger/debugger.h"

namespace moruka {

namespace {

// The pause and break macros do nothing unless the run has a program with nonempty source text.
bool ProgramLoaded(Interp& in) { return in.HasProgram() && !in.SourceText.empty(); }

}  // namespace

std::unique_ptr<DdeServing> StartEditorLink(Interp& in, DdeEndpoint& dde) {
  // The callback holds `in` and `dde` by reference, so both must outlive the returned serving.
  return dde.ServeTopic(in, "command", [&in, &dde](const std::string& macro) { RunEditorMacro(in, dde, macro); });
}

bool SendRowToEditor(Interp& in, DdeEndpoint& dde) {
  return dde.Send(in, "razozov", "command", "row " + IntText(in.LineNumber()));
}

void RunEditorMacro(Interp& in, DdeEndpoint& dde, const std::string& macro) {
  std::string joined;
  // CR and LF are removed rather than turned into spaces, so "pause\r\n" becomes "pause".
  for (char c : macro)
    if (c != '\r' && c != '\n') joined += c;
  const std::string t = Trim(joined);
  const std::size_t space = t.find(' ');
  const std::string command = Trim(t.substr(0, space));
  const std::string argument = space == std::string::npos ? std::string() : Trim(t.substr(space + 1));
  if (command == "line") {
    // Any argument other than "razozov" makes "line" do nothing.
    if (argument.empty())
      in.host().ShowMessage("実行ライン:"_sj + IntText(in.LineNumber()));
    else if (argument == "razozov")
      SendRowToEditor(in, dde);
  } else if (command == "pause") {
    // Opens the debugger face as an asked stop with no picked word, and only when a debugger is
    // installed.
    if (ProgramLoaded(in) && in.Debugger) in.Debugger->OpenNow(false, std::string());
  } else if (command == "break") {
    if (!ProgramLoaded(in)) return;
    if (argument == "razozov") SendRowToEditor(in, dde);
    // Sends the row first if asked, then closes the run the normal way; a refusal by the exit
    // handler is ignored here.
    CloseRunNow(in);
  }
}

}  // namespace moruka
