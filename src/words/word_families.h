// The word families of the words library, for the application's list
// (src/app/families.cpp), and the runtime's version.
#pragma once
#include "core/word_api.h"

namespace moruka {

// The language version scripts see (もるかバージョン, もるか最終更新日, the
// mailer's name) and this runtime's own release (--version shows both).
inline constexpr const char* kMorukaVersion = "1.82d";
inline constexpr const char* kMorukaDate = "2003/11/18";
inline constexpr const char* kRuntimeRelease = "0.1.0";

extern const WordFamily kWaitIncludeFamily;  // 待つ, 取り込む
extern const WordFamily kOutputFamily;       // 言う, 表示
extern const WordFamily kDialogFamily;       // 尋ねる, 二択, 三択
extern const WordFamily kTextFamily;         // text words (text_words.cpp)
extern const WordFamily kPatternFamily;      // wildcards and regular expressions
extern const WordFamily kNumberFamily;       // numbers, dates and times
extern const WordFamily kTableFamily;        // arrays, dictionaries, CSV tables
extern const WordFamily kFileFamily;
extern const WordFamily kClipboardFamily;      // the clipboard text
extern const WordFamily kProcessFamily;        // other programs, shared memory (process_words.cpp)
extern const WordFamily kDllFamily;            // functions of shared libraries as words (dll/dll_words.cpp)
extern const WordFamily kNetworkFamily;        // network and machine facts (network_words.cpp)
extern const WordFamily kNeighbourhoodFamily;  // domains, computers and shares (neighbourhood_words.cpp)
extern const WordFamily kDebuggerFamily;       // the debugger's words (debugger_words.cpp)
extern const WordFamily kDebugFamily;          // looking inside a running script (debug_words.cpp)
extern const WordFamily kFileHandleFamily;     // files opened by handle (file_handles.cpp)
extern const WordFamily kXmlFamily;            // XML documents
extern const WordFamily kIniFamily;            // INI files
extern const WordFamily kRegistryFamily;       // the settings registry
extern const WordFamily kPackFamily;           // containers, enciphered files, executables (packaging/pack_words.cpp)

}  // namespace moruka
