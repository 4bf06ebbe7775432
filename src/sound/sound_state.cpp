/*
 * Owns the run's audio. Api opens SDL and the mixer on its first call, trying once and falling
 * back to the dummy driver. Other methods either go through Api or return early when nothing is
 * open. The music slot holds a loaded file, an MML tune rendered by a hook on the audio thread, or
 * an MCI device recorded as its owner; StopMusic clears all three and tells that device it was
 * halted. Mode polls the slot and frees whatever has ended, and Finish stops looping sound and
 * waits out sound that plays once.
 */
#include "sound/sound_state.h"

#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "sound/mci_device.h"

namespace moruka {

namespace {

constexpr const char* kDefaultSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
// A 150 ms tone at 880 Hz, with 5 ms fades at both ends.
constexpr double kBeepSeconds = 0.150, kBeepFadeSeconds = 0.005, kBeepHz = 880;

// SDL_mixer's music hook, on the audio thread: renders the next block and
// records the end in an atomic; the interpreter acts on it.
void RenderTune(void* data, Uint8* stream, int len) {
  auto* player = static_cast<TunePlayer*>(data);
  if (player->finished.load(std::memory_order_relaxed)) return;  // the stream is already silent
  // `len` is in bytes; at 16-bit stereo a frame is 4 bytes.
  player->synth.Render(reinterpret_cast<int16_t*>(stream), static_cast<std::size_t>(len) / 4);
  if (!player->synth.Finished()) return;
  if (player->loop)
    player->synth.Rewind();
  else
    player->finished.store(true, std::memory_order_release);
}

// FluidSynth plays a MIDI file cut short as silence: such a file is refused
// here. A whole file is a header chunk and then chunks that all fit.
bool MidiCutShort(const std::string& native) {
  std::FILE* f = std::fopen(native.c_str(), "rb");
  if (!f) return false;
  unsigned char head[14];
  std::size_t got = std::fread(head, 1, 14, f);
  if (got < 4 || std::memcmp(head, "MThd", 4) != 0) {  // not a standard MIDI file: SDL decides
    std::fclose(f);
    return false;
  }
  bool cut = got < 14;
  // The track count is the big-endian 16-bit value at header bytes 10 and 11.
  long tracks = cut ? 0 : (head[10] << 8) | head[11];
  for (long found = 0; !cut && found < tracks; ++found) {
    unsigned char chunk[8];
    long size = 0, here = 0;
    if (std::fread(chunk, 1, 8, f) != 8) {
      cut = true;
    } else {
      // Each chunk's length is a big-endian 32-bit value in its bytes 4 to 7.
      size = (long(chunk[4]) << 24) | (chunk[5] << 16) | (chunk[6] << 8) | chunk[7];
      here = std::ftell(f);
      // A chunk is cut when less of the file is left than it declares: 1000 declared with 400
      // bytes left is cut.
      cut = std::fseek(f, 0, SEEK_END) != 0 || std::ftell(f) - here < size;
      std::fseek(f, here + size, SEEK_SET);
    }
  }
  std::fclose(f);
  return cut;
}

bool IsMidiName(const std::string& native) {
  std::size_t dot = native.rfind('.');
  if (dot == std::string::npos) return false;
  std::string ext = native.substr(dot);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".mid" || ext == ".midi";
}

}  // namespace

SoundState& Sound(Interp& in) { return State<SoundState>(in); }

const SdlMixer* SoundState::Api() {
  // The first answer is kept; later calls never retry.
  if (tried_) return open_ ? &api_ : nullptr;
  tried_ = true;
  if (!OpenSdlMixer(sdl_, mixer_, api_, reason_)) return nullptr;
  // Ctrl+C stays ours.
  api_.SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  auto openDevice = [this] {
    if (api_.SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    // 44100 Hz, signed 16-bit little-endian stereo, with a 1024-frame buffer: the format that
    // MciDevice's byte arithmetic assumes.
    if (api_.Mix_OpenAudioDevice(kRate, AUDIO_S16LSB, 2, 1024, nullptr, 0) == 0) return true;
    // The subsystem is closed again, so the dummy-driver attempt starts from scratch.
    api_.SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  };
  // Without a sound card the words keep their results and timing on SDL's dummy driver.
  open_ = openDevice() || (api_.SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy"), openDevice());
  if (!open_) {
    reason_ = api_.SDL_GetError();
    return nullptr;
  }
  api_.Mix_AllocateChannels(kChannels);
  const char* font = std::getenv("MORUKA_SOUNDFONT");
  // The environment variable is used when it is set and not empty; otherwise the built-in path.
  api_.Mix_SetSoundFonts(font && *font ? font : kDefaultSoundFont);
  return &api_;
}

SoundState::~SoundState() {
  if (!open_) return;
  // The hook is removed first, so the audio thread stops using tune_ before it is freed.
  api_.Mix_HookMusic(nullptr, nullptr);
  api_.Mix_HaltMusic();
  api_.Mix_HaltChannel(-1);
  // Devices go before the mixer closes, because their destructors call it.
  devices.clear();
  tune_.reset();
  FreeMusic();
  if (wave_) api_.Mix_FreeChunk(wave_);
  if (beep_) api_.Mix_FreeChunk(beep_);
  api_.Mix_CloseAudio();
  api_.SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SoundState::PlayWave(const std::string& native, bool loop) {
  const SdlMixer* api = Api();
  if (!api) return;
  StopWave();
  wave_ = api->Mix_LoadWAV(native.c_str());
  if (!wave_) return;
  waveLoops_ = loop;
  api->Mix_PlayChannel(kWaveChannel, wave_, loop ? -1 : 0);
}

void SoundState::StopWave() {
  if (!open_ || !wave_) return;
  api_.Mix_HaltChannel(kWaveChannel);
  api_.Mix_FreeChunk(wave_);
  wave_ = nullptr;
}

bool SoundState::PlayMusicFile(const std::string& native, bool loop, std::string& reason) {
  const SdlMixer* api = Api();
  if (!api) {
    reason = reason_;
    return false;
  }
  // The slot is cleared first, so a failed load still leaves it empty.
  StopMusic();
  if (IsMidiName(native) && MidiCutShort(native)) {
    reason = "MIDIのデータが途中で切れています。"_sj;
    return false;
  }
  music_ = api->Mix_LoadMUS(native.c_str());
  // -1 loops forever; 1 plays once.
  if (!music_ || api->Mix_PlayMusic(music_, loop ? -1 : 1) != 0) {
    reason = api->SDL_GetError();
    FreeMusic();
    return false;
  }
  musicLoops_ = loop;
  return true;
}

bool SoundState::PlayTune(mml::Tune tune, bool loop) {
  const SdlMixer* api = Api();
  if (!api) return false;
  StopMusic();
  tune_ = std::make_unique<TunePlayer>(std::move(tune), loop);
  // The hook gets a raw pointer; StopMusic removes the hook before tune_ is reset.
  api->Mix_HookMusic(RenderTune, tune_.get());
  return true;
}

void SoundState::StopMusic() {
  if (!open_) return;
  // Mix_HookMusic takes the audio lock: once it returns the hook no longer runs.
  if (tune_) api_.Mix_HookMusic(nullptr, nullptr);
  tune_.reset();
  api_.Mix_HaltMusic();
  FreeMusic();
  // The device is told, so its `playing` flag drops.
  if (musicOwner_) musicOwner_->Halted();
  musicOwner_ = nullptr;
}

void SoundState::FreeMusic() {
  if (music_) api_.Mix_FreeMusic(music_);
  music_ = nullptr;
}

PlayerMode SoundState::Mode() {
  if (!open_) return PlayerMode::kNotReady;
  if (tune_) {
    if (!tune_->finished.load(std::memory_order_acquire)) return PlayerMode::kPlaying;
    // A finished tune closes the player, so the slot reads as not ready.
    StopMusic();  // the end closes the player, as after a file
  } else if (music_) {
    if (api_.Mix_PlayingMusic()) return api_.Mix_PausedMusic() ? PlayerMode::kPaused : PlayerMode::kPlaying;
    FreeMusic();
  }
  return PlayerMode::kNotReady;
}

bool SoundState::MusicSlotTaken() {
  // Mode runs first to free ended sounds, so they don't count as taking the slot.
  Mode();
  return tune_ || music_ || (musicOwner_ && api_.Mix_PlayingMusic());
}

void SoundState::TakeMusicSlot(MciDevice* owner) {
  StopMusic();
  musicOwner_ = owner;
}

void SoundState::LeaveMusicSlot(MciDevice* owner) {
  if (musicOwner_ != owner) return;
  api_.Mix_HaltMusic();
  musicOwner_ = nullptr;
}

int SoundState::FreeChannel() const {
  // Channels after the beep's are scanned for the first one no device holds; -1 when all 14 are
  // held.
  for (int c = kBeepChannel + 1; c < kChannels; ++c) {
    bool used = false;
    for (const auto& [alias, d] : devices) used = used || d->channel == c;
    if (!used) return c;
  }
  return -1;
}

void SoundState::Beep() {
  const SdlMixer* api = Api();
  if (!api) {
    // No library: the window system's beep, else the terminal's bell.
    if (!HostOf(in_).Beep() && isatty(2)) (void)!write(2, "\a", 1);
    return;
  }
  if (!beep_) {
    // 0.150 * 44100 = 6615 frames, with fades of 220 frames.
    const int frames = static_cast<int>(kBeepSeconds * kRate), fade = static_cast<int>(kBeepFadeSeconds * kRate);
    beepSamples_.resize(static_cast<std::size_t>(frames) * 2);
    for (int i = 0; i < frames; ++i) {
      // The gain ramps linearly up over the first `fade` frames and down over the last ones.
      double gain = std::min({1.0, static_cast<double>(i) / fade, static_cast<double>(frames - 1 - i) / fade});
      // Half of full scale, with the same sample on both channels.
      auto s = static_cast<int16_t>(std::lround(16383 * gain * std::sin(2 * M_PI * kBeepHz * i / kRate)));
      beepSamples_[2 * i] = beepSamples_[2 * i + 1] = s;
    }
    // The samples stay in a member because the raw chunk reads from that buffer.
    beep_ = api->Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(beepSamples_.data()),
                                   static_cast<Uint32>(beepSamples_.size() * sizeof(int16_t)));
  }
  if (beep_) api->Mix_PlayChannel(kBeepChannel, beep_, 0);
}

bool SoundState::OnceSoundPlaying() {
  if (!open_) return false;
  if (api_.Mix_Playing(kBeepChannel)) return true;
  if (wave_ && !waveLoops_ && api_.Mix_Playing(kWaveChannel)) return true;
  if (tune_) return !tune_->loop && !tune_->finished.load(std::memory_order_acquire);
  return music_ && !musicLoops_ && api_.Mix_PlayingMusic();
}

void SoundState::Finish() {
  if (!open_) return;
  // Looping sound would never end: it stops now; sound that plays once finishes.
  if (wave_ && waveLoops_) StopWave();
  if ((tune_ && tune_->loop) || (music_ && musicLoops_)) StopMusic();
  // Polls every 10 ms, pumping host events so the window stays responsive while it waits.
  while (OnceSoundPlaying()) {
    HostOf(in_).PumpEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace moruka
