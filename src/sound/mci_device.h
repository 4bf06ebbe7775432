// A device MCI送信 opened: a media file on the music slot, or a decoded wave
// on a channel of its own.
#pragma once
#include <chrono>
#include <cstdint>
#include <string>

#include "sound/sdl_api.h"

namespace moruka {

class SoundState;

struct MciDevice {
  MciDevice(SoundState& sound, const SdlMixer& api) : sound(sound), api(api) {}
  ~MciDevice();
  MciDevice(const MciDevice&) = delete;
  MciDevice& operator=(const MciDevice&) = delete;

  void Play(int64_t from, int64_t to, bool repeat);
  void Stop();
  void Pause();
  void Resume();
  void Seek(int64_t ms);
  bool Playing();
  std::string ModeName();
  int64_t Position();
  void SetVolume(int perMille);
  // The music slot was taken by another player.
  void Halted() { playing = false; }

  SoundState& sound;
  const SdlMixer& api;
  bool sequencer = false;
  Mix_Music* music = nullptr;  // on the music slot
  Mix_Chunk* chunk = nullptr;  // else decoded, played on `channel`
  Mix_Chunk* part = nullptr;   // the stretch of `chunk` being played
  int channel = -1;
  int64_t length = 0;  // milliseconds
  bool playing = false, paused = false;
  int64_t position = 0;  // where a stop or seek left it
  int64_t startedFrom = 0, endAt = 0;
  std::chrono::steady_clock::time_point startedTime;
  std::chrono::steady_clock::duration pausedFor{};
  std::chrono::steady_clock::time_point pausedAt;
};

}  // namespace moruka
