// LibreOffice (soffice on PATH) for what our own Office code does not do:
// macros, printing and the formats outside the OOXML subset. soffice runs
// headless with a private profile in the run folder, so the user's own
// LibreOffice settings are untouched and nothing asks about macros.
#pragma once
#include <string>

#include "core/word_api.h"

namespace moruka {

// "LibreOffice (soffice) が見つかりません。"
extern const char* const kNoSoffice;

// True when soffice is on PATH.
bool HasSoffice();
// Converts a file (native) to the format of `extension` (".xlsx", ".xls"…)
// into the run folder; the new file's native path. False with `why` (CP932).
bool SofficeConvert(Interp& in, const std::string& native, const std::string& extension, std::string& out,
                    std::string& why);
// Runs a Basic macro on the document (native path): looked up in the
// document, then in the profile's libraries; the document is stored again.
bool SofficeRunMacro(Interp& in, const std::string& native, const std::string& macro, std::string& why);
// Prints the document: to the default printer, or into the PDF that
// MORUKA_PRINT_PDF names (also when there is no printer).
bool SofficePrint(Interp& in, const std::string& native, std::string& why);

}  // namespace moruka
