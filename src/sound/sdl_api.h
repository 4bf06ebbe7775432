// The functions of SDL and SDL_mixer the sound words use, looked up at the
// first sound word (the program does not link them: linked, they would map
// SDL, FluidSynth and their window-system libraries at every start).
#pragma once
#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <string>

#include "platform/shared_library.h"

namespace moruka {

inline constexpr const char* kSdlSoname = "libSDL2-2.0.so.0";
inline constexpr const char* kSdlMixerSoname = "libSDL2_mixer-2.0.so.0";

#define MORUKA_SDL_FUNCTIONS(X) \
  X(SDL_SetHint)                \
  X(SDL_InitSubSystem)          \
  X(SDL_QuitSubSystem)          \
  X(SDL_GetError)

#define MORUKA_MIXER_FUNCTIONS(X) \
  X(Mix_OpenAudioDevice)          \
  X(Mix_CloseAudio)               \
  X(Mix_AllocateChannels)         \
  X(Mix_LoadWAV)                  \
  X(Mix_QuickLoad_RAW)            \
  X(Mix_FreeChunk)                \
  X(Mix_PlayChannel)              \
  X(Mix_HaltChannel)              \
  X(Mix_Playing)                  \
  X(Mix_Pause)                    \
  X(Mix_Resume)                   \
  X(Mix_Volume)                   \
  X(Mix_LoadMUS)                  \
  X(Mix_FreeMusic)                \
  X(Mix_PlayMusic)                \
  X(Mix_HaltMusic)                \
  X(Mix_PlayingMusic)             \
  X(Mix_PauseMusic)               \
  X(Mix_ResumeMusic)              \
  X(Mix_PausedMusic)              \
  X(Mix_VolumeMusic)              \
  X(Mix_SetMusicPosition)         \
  X(Mix_GetMusicPosition)         \
  X(Mix_MusicDuration)            \
  X(Mix_HookMusic)                \
  X(Mix_HookMusicFinished)        \
  X(Mix_SetSoundFonts)

struct SdlMixer {
#define MORUKA_MEMBER(f) decltype(&::f) f;
  MORUKA_SDL_FUNCTIONS(MORUKA_MEMBER)
  MORUKA_MIXER_FUNCTIONS(MORUKA_MEMBER)
#undef MORUKA_MEMBER
};

// Opens SDL and SDL_mixer and fills `api`; false with `reason` when a
// library or one of its functions is missing.
bool OpenSdlMixer(SharedLibrary& sdl, SharedLibrary& mixer, SdlMixer& api, std::string& reason);

}  // namespace moruka
