// Writing a stand-alone executable: a runtime stub with a container appended.
#pragma once
#include <string>

#include "core/word_api.h"
#include "packaging/container.h"

namespace moruka {

// Writes `outNative` as the stub `stubName` ("moruka", or "moru_exe" without
// debug information) followed by the writer's container, with the stub's
// bundle section pointed at the container; executable (0777 less the
// umask). Written whole through a temporary, so an old file stays until the
// new one is complete. A failure raises the read-or-write message naming
// the file that failed: the stub, a packed source, or `shownOut`.
void WriteExecutable(Interp& in, const std::string& stubName, const std::string& outNative, const std::string& shownOut,
                     TFileMixWriter& writer);

}  // namespace moruka
