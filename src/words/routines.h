// The routines of the command ids, one registration function per family.
#pragma once
#include "core/interp.h"

namespace moruka {

inline constexpr const char* kMorukaVersion = "0.1.0";
inline constexpr const char* kMorukaDate = "2026/12/12";

// Fills every routine that is built; ids left empty report the broken link.
void RegisterAllRoutines(RoutineTable& t);

void RegisterCoreRoutines(RoutineTable& t);     // dictionary, control flow, errors, includes
void RegisterOutputRoutines(RoutineTable& t);   // 言う, 表示
void RegisterDialogRoutines(RoutineTable& t);   // 尋ねる, 二択, 三択
void RegisterTextRoutines(RoutineTable& t);     // text words (text_words.cpp)
void RegisterPatternRoutines(RoutineTable& t);  // wildcards and regular expressions (pattern_words.cpp)
void RegisterNumberRoutines(RoutineTable& t);   // numbers, dates and times (number_words.cpp)
void RegisterTableRoutines(RoutineTable& t);    // arrays, dictionaries, CSV tables (table_words.cpp)
void RegisterFileRoutines(RoutineTable& t);     // files and folders (file_words.cpp)
void RegisterXmlRoutines(RoutineTable& t);      // XML documents (xml_words.cpp)
void RegisterIniRoutines(RoutineTable& t);      // INI files (ini_words.cpp)
void RegisterRegistryRoutines(RoutineTable& t); // the settings registry (registry_words.cpp)

}  // namespace moruka
