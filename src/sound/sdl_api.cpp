/*
 * Loads SDL and SDL_mixer and fills each SdlMixer pointer by name. It uses the same X-macro lists
 * as the struct, so the names and the members follow one order.
 */
#include "sound/sdl_api.h"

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
  // SDL_mixer is opened only after SDL has opened; `reason` comes from whichever open failed.
  if (!sdl.Open(kSdlSoname, kSdlNames, reason) || !mixer.Open(kSdlMixerSoname, kMixerNames, reason)) return false;
  FunctionFiller fillSdl(sdl), fillMixer(mixer);
#define MORUKA_FILL(f) fillSdl(api.f);
  MORUKA_SDL_FUNCTIONS(MORUKA_FILL)
#undef MORUKA_FILL
#define MORUKA_FILL(f) fillMixer(api.f);
  MORUKA_MIXER_FUNCTIONS(MORUKA_FILL)
#undef MORUKA_FILL
  return true;
}

}  // namespace moruka
