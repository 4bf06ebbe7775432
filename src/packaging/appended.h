// Finding a container carried by an executable, and placing one there.
//
// An ELF runtime is linked with a reserved non-allocated section
// ".moruka.bundle". The builder appends the container after the stub's last
// byte and points that section's header at it; `strip` keeps such a section
// (and moves it along), where it would drop plain appended data. Readers try
// the section first, then any data after the ELF end (so `cat moruka c.fmx`
// works too); for PE files, data after the last section. Every read of a
// header is bounds-checked against the file.
#pragma once
#include <cstdint>
#include <string>

#include "base/export.h"

namespace moruka {

inline constexpr const char* kBundleSection = ".moruka.bundle";

enum class Appended { None, Found, Damaged };

// Where the carried data lies in the file (native path): offset and size.
// Damaged: the bundle section claims bytes past the end of the file.
Appended FindAppendedData(const std::string& native, std::uint64_t& offset, std::uint64_t& size);

// True when the running program carries a container: it is a stand-alone
// executable, which lives wherever the user saved it (a download folder),
// so it takes no plug-in from its own folder. Looked at once.
MORUKA_API bool RunningAsStandalone();

// The carried data itself (as a whole); false when there is none (or it is damaged).
bool ExtractAppendedData(const std::string& native, std::string& out);

// The end of an ELF file's contents: the furthest of its header, both header
// tables, every segment and every section but SHT_NOBITS. 0 when `bytes`
// (the file's start, or all of it) is no ELF file this reader understands.
std::uint64_t ElfEnd(int fd, std::uint64_t fileSize);

// In a file open for writing that holds an ELF stub of `stubSize` bytes
// followed by a container of `size` bytes: points the bundle section at the
// container. False when the stub has no such section.
bool PointBundleSection(int fd, std::uint64_t stubSize, std::uint64_t size);

}  // namespace moruka
