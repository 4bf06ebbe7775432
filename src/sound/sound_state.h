// The run's sound: SDL's audio subsystem and SDL_mixer, opened at the first
// sound word. Channel 0 is the wave player (one wave at a time), channel 1
// the beep, the others belong to MCI devices; the music slot plays one
// media file or one MML tune.
#pragma once
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/word_api.h"
#include "sound/sdl_api.h"
#include "sound/synth.h"

namespace moruka {

// The modes 演奏状態 names, in its order.
enum class PlayerMode { kNotReady, kStopped, kPlaying, kRecording, kSeeking, kPaused, kOpen };

inline constexpr int kRate = 44100;
inline constexpr int kWaveChannel = 0;
inline constexpr int kBeepChannel = 1;
inline constexpr int kChannels = 16;

// An MML tune on the music slot: the synthesiser runs on the audio thread;
// the interpreter only reads `finished`.
struct TunePlayer {
  TunePlayer(mml::Tune tune, bool loop) : synth(std::move(tune), kRate), loop(loop) {}
  synth::Synth synth;
  const bool loop;
  std::atomic<bool> finished{false};
};

struct MciDevice;

class SoundState : public FamilyState {
 public:
  explicit SoundState(Interp& in) : in_(in) {}
  ~SoundState() override;
  void Finish() override;

  // The library and an open device, or null (the reason kept in Reason()).
  const SdlMixer* Api();
  const std::string& Reason() const { return reason_; }

  // The wave player: a failure is silent.
  void PlayWave(const std::string& native, bool loop);
  void StopWave();
  // The music slot. False with the reason when the file cannot play.
  bool PlayMusicFile(const std::string& native, bool loop, std::string& reason);
  bool PlayTune(mml::Tune tune, bool loop);
  void StopMusic();
  PlayerMode Mode();
  void Beep();

  // MCI devices by alias (lower case).
  std::map<std::string, std::unique_ptr<MciDevice>> devices;
  bool MusicSlotTaken();
  // An MCI device takes the music slot (stopping what plays there) or leaves it.
  void TakeMusicSlot(MciDevice* owner);
  void LeaveMusicSlot(MciDevice* owner);
  int FreeChannel() const;
  void CloseDevice(MciDevice& d);

 private:
  bool OnceSoundPlaying();
  void FreeMusic();

  Interp& in_;
  bool tried_ = false;
  bool open_ = false;
  std::string reason_;
  SharedLibrary sdl_, mixer_;
  SdlMixer api_{};
  Mix_Chunk* wave_ = nullptr;
  bool waveLoops_ = false;
  Mix_Chunk* beep_ = nullptr;
  std::vector<int16_t> beepSamples_;
  Mix_Music* music_ = nullptr;
  bool musicLoops_ = false;
  std::unique_ptr<TunePlayer> tune_;
  MciDevice* musicOwner_ = nullptr;  // the MCI device on the music slot
};

SoundState& Sound(Interp& in);

}  // namespace moruka
