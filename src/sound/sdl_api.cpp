#include "sound/sdl_api.h"

#include <cstring>

namespace moruka {

namespace {

constexpr const char* kSdlNames[] = {
#define MORUKA_NAME(f) #f,
    MORUKA_SDL_FUNCTIONS(MORUKA_NAME)};
constexpr const char* kMixerNames[] = {MORUKA_MIXER_FUNCTIONS(MORUKA_NAME)
#undef MORUKA_NAME
};

}  // namespace

bool OpenSdlMixer(SharedLibrary& sdl, SharedLibrary& mixer, SdlMixer& api, std::string& reason) {
  if (!sdl.Open(kSdlSoname, kSdlNames, reason) || !mixer.Open(kSdlMixerSoname, kMixerNames, reason)) return false;
  std::size_t i = 0;
  const SharedLibrary* from = &sdl;
  // dlsym hands out object pointers; POSIX lets them be copied into function pointers.
  auto fill = [&](auto& slot) {
    void* p = from->Function(i++);
    std::memcpy(&slot, &p, sizeof p);
  };
#define MORUKA_FILL(f) fill(api.f);
  MORUKA_SDL_FUNCTIONS(MORUKA_FILL)
  from = &mixer;
  i = 0;
  MORUKA_MIXER_FUNCTIONS(MORUKA_FILL)
#undef MORUKA_FILL
  return true;
}

}  // namespace moruka
