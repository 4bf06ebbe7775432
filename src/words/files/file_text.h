// Text files as a run reads and writes them: CP932 bytes as they are, or
// UTF-8 converted at the file's edge when the run asks for it
// (--files=utf8, or a first line "' moruka: files=utf8"; the program gives
// the run the start option kFilesOption).
#pragma once
#include <string>
#include <string_view>

#include "core/word_api.h"

namespace moruka {

// The start option that makes the run's text files UTF-8: ("--files", "utf8").
inline constexpr std::string_view kFilesOption = "--files";
// True for a script whose first line (after a "#!" line) asks for UTF-8 files.
bool AsksForUtf8Files(std::string_view script);

// The runtime's text of a whole file's bytes. A UTF-8 file's byte-order
// mark is dropped and remembered under the file's native path.
std::string TextFromFile(Interp& in, const std::string& native, std::string bytes);
// The bytes that write `text` as the whole file `native`: with the mark the
// file had when this run read it.
std::string BytesForFile(Interp& in, const std::string& native, std::string_view text);
// The bytes that add `text` to a file, or a line read from one: no mark;
// `atStart` drops a mark from bytes read at the file's start.
std::string BytesToAdd(Interp& in, std::string_view text);
std::string TextFromPiece(Interp& in, std::string bytes, bool atStart);

}  // namespace moruka
