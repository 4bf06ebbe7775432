// The families of the words library, in registration order. The program adds
// the GUI families of src/gui to these (main.cpp); the fuzz sandbox takes the
// compute-only ones.
#include "app/families.h"

#include "archive/archive_family.h"
#include "core/control_words.h"
#include "office/office_family.h"
#include "sound/sound_family.h"
#include "words/word_families.h"

namespace moruka {

namespace {
const WordFamily* const kStandard[] = {
    &kCoreFamily,          &kWaitIncludeFamily, &kOutputFamily,    &kDialogFamily,     &kTextFamily,   &kPatternFamily,
    &kNumberFamily,        &kTableFamily,       &kFileFamily,      &kFileHandleFamily, &kXmlFamily,    &kIniFamily,
    &kRegistryFamily,      &kPackFamily,        &kClipboardFamily, &kProcessFamily,    &kDllFamily,    &kNetworkFamily,
    &kNeighbourhoodFamily, &kDebugFamily,       &kDebuggerFamily,  &kArchiveFamily,    &kOfficeFamily, &kSoundFamily,
};
}  // namespace

std::span<const WordFamily* const> StandardFamilies() { return kStandard; }

}  // namespace moruka
