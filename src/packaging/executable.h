// Writing a stand-alone executable: a runtime stub with a container appended.
#pragma once
#include <string>

#include "core/word_api.h"
#include "packaging/container.h"

namespace moruka {

// Writes `outNative` as the stub (an open descriptor) followed by the
// writer's container, with the stub's bundle section pointed at the
// container; executable (0777 less the umask). Written whole through a
// temporary, so an old file stays until the new one is complete. On failure
// `failed` may name the file that could not be read.
bool WriteExecutable(const std::string& outNative, int stub, TFileMixWriter& writer, std::string& failed);

// A stand-alone stub ("moruka" or "moru_exe", CP932 path): beside the
// runtime in the build tree (tools/bin/), or where make install puts it
// (../lib/moruka/ from the installed runtime).
std::string StubPath(Interp& in, const std::string& name);

}  // namespace moruka
