/*
 * Drives one MCI device through SDL_mixer. A media file plays on the shared music slot, taken and
 * left through SoundState; a decoded wave plays as a stretch of its buffer on the device's own
 * channel. Play records the stretch (startedFrom, endAt) and the start time. Position asks the
 * mixer where the music is when it can, and otherwise counts on the steady clock, minus paused
 * time. Playing polls the mixer and, once the sound is over, stores the end in `position`, so a
 * later Play without a start carries on from there.
 */
#include "sound/mci_device.h"

#include <algorithm>

#include "sound/sound_state.h"

namespace moruka {

namespace {
// 44100 frames a second of 16-bit stereo is 176400 bytes, or 176 bytes a millisecond after integer
// division; 176 is 44 whole frames, so offsets never split a frame.
constexpr int64_t kBytesPerMs = kRate * 4 / 1000;  // 44.1 frames of 4 bytes
}

// Sound is halted before its chunk is freed. The music leaves the slot first, so SoundState no
// longer names this device as the owner.
MciDevice::~MciDevice() {
  if (channel >= 0) api.Mix_HaltChannel(channel);
  if (part) api.Mix_FreeChunk(part);
  if (chunk) api.Mix_FreeChunk(chunk);
  if (music) {
    sound.LeaveMusicSlot(this);
    api.Mix_FreeMusic(music);
  }
}

bool MciDevice::Playing() {
  if (!playing) return false;
  bool on = music ? api.Mix_PlayingMusic() != 0 : api.Mix_Playing(channel) != 0;
  // A chunk's stretch ends where it should; the music slot's end is checked when asked.
  if (on && music && endAt > 0 && endAt < length && Position() >= endAt) {
    api.Mix_HaltMusic();
    on = false;
  }
  if (!on) {
    playing = paused = false;
    // A finished play leaves the place at its stretch end: play to 3000 on a 10000 ms file leaves
    // 3000.
    position = endAt > 0 ? endAt : length;
  }
  return on;
}

void MciDevice::Play(int64_t from, int64_t to, bool repeat) {
  // With no start given, a running or paused play continues from where it is, otherwise from where
  // a stop or seek left it. A place at or past a nonzero length wraps to 0.
  if (from < 0) from = paused || playing ? Position() : position;
  if (from >= length && length > 0) from = 0;
  to = to < 0 || to > length ? length : to;
  paused = false;
  startedFrom = from;
  endAt = to;
  if (music) {
    sound.TakeMusicSlot(this);
    api.Mix_PlayMusic(music, repeat ? -1 : 1);
    if (from > 0) api.Mix_SetMusicPosition(static_cast<double>(from) / 1000);
  } else {
    // The old stretch is halted before it is freed, because the channel may still be reading it.
    api.Mix_HaltChannel(channel);
    if (part) api.Mix_FreeChunk(part);
    // The stretch is a raw chunk over `chunk`'s buffer, clamped so begin ≤ end ≤ alen: from 1000
    // to 2000 ms gives bytes 176000 to 352000.
    const int64_t begin = std::min<int64_t>(from * kBytesPerMs, chunk->alen);
    const int64_t end = std::clamp<int64_t>(to * kBytesPerMs, begin, chunk->alen);
    part = api.Mix_QuickLoad_RAW(chunk->abuf + begin, static_cast<Uint32>(end - begin));
    if (part) api.Mix_PlayChannel(channel, part, repeat ? -1 : 0);
  }
  playing = true;
  startedTime = std::chrono::steady_clock::now();
  pausedFor = {};
}

void MciDevice::Stop() {
  // Position is read while `playing` is still set, because it only measures during play.
  if (playing) position = Position();
  if (music)
    sound.LeaveMusicSlot(this);
  else
    api.Mix_HaltChannel(channel);
  playing = paused = false;
}

void MciDevice::Pause() {
  if (!Playing() || paused) return;
  if (music)
    api.Mix_PauseMusic();
  else
    api.Mix_Pause(channel);
  paused = true;
  pausedAt = std::chrono::steady_clock::now();
}

void MciDevice::Resume() {
  if (!paused) return;
  if (music)
    api.Mix_ResumeMusic();
  else
    api.Mix_Resume(channel);
  paused = false;
  // The paused span is added up so that Position's clock leaves it out.
  pausedFor += std::chrono::steady_clock::now() - pausedAt;
}

void MciDevice::Seek(int64_t ms) {
  Stop();
  position = std::clamp<int64_t>(ms, 0, length);
}

int64_t MciDevice::Position() {
  if (!playing) return position;
  if (music) {
    // A negative answer means the mixer can't report this format's position; the clock below is
    // used instead.
    double at = api.Mix_GetMusicPosition(music);
    if (at >= 0) return std::min<int64_t>(length > 0 ? length : INT64_MAX, static_cast<int64_t>(at * 1000));
  }
  auto now = paused ? pausedAt : std::chrono::steady_clock::now();
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - startedTime - pausedFor).count();
  const int64_t span = endAt - startedFrom;
  // On repeat the elapsed time wraps over the stretch: from 1000 to 3000 with 2500 ms elapsed
  // gives 2500 % 2001 = 499, so 1499.
  if (span > 0) ms %= span + 1;  // a repeating stretch starts again
  return std::min(startedFrom + ms, endAt);
}

std::string MciDevice::ModeName() {
  if (!Playing()) return "stopped";
  return paused ? "paused" : "playing";
}

void MciDevice::SetVolume(int perMille) {
  // Maps MCI's 0–1000 to the mixer's 0–MIX_MAX_VOLUME: 500 gives 500 * 128 / 1000 = 64.
  const int v = perMille * MIX_MAX_VOLUME / 1000;
  if (music)
    api.Mix_VolumeMusic(v);
  else
    api.Mix_Volume(channel, v);
}

}  // namespace moruka
