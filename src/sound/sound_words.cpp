// The sound words: 演奏 and its kin over SDL_mixer (opened at the first of
// them), MML演奏 on our own synthesiser, MCI送信 on our own command subset.
#include <chrono>
#include <thread>

#include "base/sjis.h"
#include "packaging/bundle.h"
#include "platform/paths.h"
#include "sound/mci.h"
#include "sound/mci_device.h"
#include "sound/mml.h"
#include "sound/sound_family.h"
#include "sound/sound_state.h"
#include "words/files/file_paths.h"

namespace moruka {

namespace {

// Implements the sound words. 演奏 and 繰り返し演奏 play a found file: waves through the wave player and
// other files as music. MML演奏 hands a parsed tune to the sound state's synthesiser. MCI送信 parses a
// command into an mci::Request and acts on a map of named MciDevice objects held in SoundState.
// Each MCI failure is thrown as MciError and caught in SendMci, so it becomes a text result rather
// than a script error. PlayWaveLooping and StopWavePlayer give the same wave player to callers
// outside the word table.
const char* const kRepeatVariable = "演奏繰り返し"_sj;

// Reads the repeat variable's text. A missing variable counts as "0", so callers treat it as no
// repeat.
std::string RepeatSetting(Interp& in) {
  THashNode* v = FindWord(in, kRepeatVariable);
  return v ? std::string(v->Value.str()) : std::string("0");
}

// A media name as 演奏 finds it: packed in the run's bundle, else by the
// file search; empty `native` when no file is there.
std::string FindMedia(Interp& in, const std::string& name, std::string& native) {
  // A non-empty packed path replaces the script's name before the file search.
  std::string packed = PackedFilePath(in, name);
  std::string path = ResolveFilePath(in, packed.empty() ? name : packed);
  // native is cleared both when the path check fails and when the path is not a regular file, so
  // callers only test native.empty().
  if (!NativePathChecked(path, native) || !IsFile(native)) native.clear();
  return path;
}

bool IsWaveName(const std::string& path) {
  std::size_t dot = path.rfind('.');
  return dot != std::string::npos && AsciiLower(path.substr(dot)) == ".wav";
}

void PlayFile(Interp& in, THashNode& word) {
  Args a(in, word);
  std::string native;
  const std::string path = FindMedia(in, a.Text(0), native);
  if (native.empty()) RaiseError("ファイル\"%s\"が、ありません。"_sj, {path});
  const std::string repeat = RepeatSetting(in);
  // A wave loops for any setting but "0", while music loops only for "1": with "2" a wave loops
  // but a music file plays once.
  if (IsWaveName(path)) return Sound(in).PlayWave(native, repeat != "0");
  std::string reason;
  if (!Sound(in).PlayMusicFile(native, repeat == "1", reason))
    RaiseError("ファイル\"%s\"を演奏できません。"_sj + reason, {path});
}

void PlayRepeating(Interp& in, THashNode& word) {
  THashNode& v = FindOrCreateVariable(in, kRepeatVariable, kTagNumber);
  // The variable gets its old value back however 演奏 ends.
  struct Restore {
    Interp& in;
    THashNode& v;
    std::string value, tag;
    ~Restore() { SetVariable(in, &v, std::move(value), std::move(tag)); }
  } restore{in, v, std::string(v.Value.str()), v.Tag};
  // restore has already captured the old value and tag, so its destructor puts them back after
  // PlayFile returns or throws.
  SetVariable(in, &v, "1", kTagNumber);
  PlayFile(in, word);
}

void StopPlaying(Interp& in, THashNode&) {
  SoundState& s = Sound(in);
  // The wave player is stopped only when the mode is not kPlaying. Music is stopped in every case.
  if (s.Mode() != PlayerMode::kPlaying) s.StopWave();
  s.StopMusic();
}

void PlayerState(Interp& in, THashNode&) {
  static const char* const kNames[] = {"未設定"_sj, "停止中"_sj,   "演奏中"_sj,  "録音中"_sj,
                                       "準備中"_sj, "一時停止"_sj, "再生待ち"_sj};
  // The mode's integer value indexes kNames, so the seven names must stay in PlayerMode's order.
  SetResult(in, kNames[static_cast<int>(Sound(in).Mode())], kTagText);
}

void Beep(Interp& in, THashNode&) { Sound(in).Beep(); }

void PlayMml(Interp& in, THashNode& word) {
  Args a(in, word);
  const std::string text = a.Text(0);
  mml::Tune tune;
  std::string error;
  // The tune is read at kRate because the synthesiser compares note starts with its own frame
  // count at that rate.
  if (!mml::Read(text, kRate, tune, error)) RaiseError("dZunoa.dllのエラー。"_sj + error);
  SoundState& s = Sound(in);
  // The tune is moved into the sound state and loops only when the repeat setting is exactly "1".
  if (!s.PlayTune(std::move(tune), RepeatSetting(in) == "1")) RaiseError("dZunoa.dllのエラー。"_sj + s.Reason());
}

// ---- MCI送信 ----

struct MciError {
  std::string text;
};
[[noreturn]] void Mci(const char* text) { throw MciError{text}; }

MciDevice& FindDevice(SoundState& s, const std::string& alias) {
  auto it = s.devices.find(alias);
  if (it == s.devices.end()) Mci("デバイスが開かれていません。"_sj);
  return *it->second;
}

std::string DefaultType(const std::string& file) {
  std::size_t dot = file.rfind('.');
  std::string ext = dot == std::string::npos ? std::string() : AsciiLower(file.substr(dot));
  if (ext == ".wav") return "waveaudio";
  if (ext == ".mid" || ext == ".midi" || ext == ".rmi") return "sequencer";
  return "mpegvideo";
}

void OpenDevice(Interp& in, SoundState& s, const mci::Request& q) {
  const SdlMixer* api = s.Api();
  std::string native;
  FindMedia(in, q.target, native);
  if (!api || native.empty()) Mci("ファイルを開けません。"_sj);
  // The alias defaults to the lower-cased target, so "Music.MID" opens as "music.mid". Either way,
  // an alias already in the map is refused.
  const std::string alias = q.alias.empty() ? AsciiLower(q.target) : q.alias;
  if (s.devices.count(alias)) Mci("パラメータが正しくありません。"_sj);
  const std::string type = q.type.empty() ? DefaultType(q.target) : q.type;
  auto d = std::make_unique<MciDevice>(s, *api);
  // At most one sequencer device may be open at a time.
  d->sequencer = type == "sequencer";
  if (d->sequencer)
    for (const auto& [name, other] : s.devices)
      if (other->sequencer) Mci("MIDIデバイスは使用中です。"_sj);
  bool slotTaken = false;
  for (const auto& [name, other] : s.devices) slotTaken = slotTaken || other->music;
  // A non-wave file takes SDL_mixer's single music stream only when no device holds it and 演奏 is
  // not playing. Otherwise it is loaded whole into a chunk on a free channel.
  if (type != "waveaudio" && !slotTaken && s.Mode() != PlayerMode::kPlaying) {
    d->music = api->Mix_LoadMUS(native.c_str());
    if (!d->music) Mci("ファイルを開けません。"_sj);
    double seconds = api->Mix_MusicDuration(d->music);
    // The duration is rounded to milliseconds, so 2.0004 s gives 2000. An unknown or non-positive
    // duration gives 0.
    d->length = seconds > 0 ? static_cast<int64_t>(seconds * 1000 + 0.5) : 0;
  } else {
    d->channel = s.FreeChannel();
    if (d->channel < 0) Mci("パラメータが正しくありません。"_sj);
    d->chunk = api->Mix_LoadWAV(native.c_str());
    if (!d->chunk) Mci("ファイルを開けません。"_sj);
    // A device's samples stay in memory while it is open: past 1 GiB it is refused.
    if (d->chunk->alen > (1u << 30)) Mci("ファイルを開けません。"_sj);
    // The length in milliseconds comes from the byte count at 4 bytes a frame. At 44100 Hz, 176400
    // bytes give 1000.
    d->length = static_cast<int64_t>(d->chunk->alen) * 1000 / (kRate * 4);
  }
  // The map owns the device, so erasing it on close frees its music or chunk.
  s.devices[alias] = std::move(d);
}

// "wait": events go on until the device stops or the run ends.
void WaitForStop(Interp& in, MciDevice& d) {
  // StopRequested lets the end of the run break a wait, and PumpEvents keeps the host responsive
  // meanwhile.
  while (d.Playing() && !StopRequested(in)) {
    HostOf(in).PumpEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

std::string RunMci(Interp& in, const std::string& text) {
  mci::Request q;
  // Each failure case throws through the noreturn Mci, so no case falls into the next.
  switch (mci::Parse(text, q)) {
    case mci::Failure::kNone:
      break;
    case mci::Failure::kUnknownCommand:
      Mci("コマンドが認識できません。"_sj);
    case mci::Failure::kBadParameter:
      Mci("パラメータが正しくありません。"_sj);
    case mci::Failure::kUnsupported:
      Mci("この機能は使えません。"_sj);
  }
  SoundState& s = Sound(in);
  if (q.verb == mci::Verb::kOpen) {
    OpenDevice(in, s, q);
    return std::string();
  }
  if (q.verb == mci::Verb::kClose) {
    // "all" closes every device. Any other close needs the exact alias used at open.
    if (q.target == "all")
      s.devices.clear();
    else if (!s.devices.erase(q.target))
      Mci("デバイスが開かれていません。"_sj);
    return std::string();
  }
  MciDevice& d = FindDevice(s, q.target);
  switch (q.verb) {
    case mci::Verb::kPlay:
      d.Play(q.from, q.to, q.repeat);
      if (q.wait) WaitForStop(in, d);
      break;
    case mci::Verb::kStop:
      d.Stop();
      break;
    case mci::Verb::kPause:
      d.Pause();
      break;
    case mci::Verb::kResume:
      d.Resume();
      break;
    case mci::Verb::kSeek:
      // The start and end markers map to 0 and the device's length. Any other value passes through
      // as milliseconds.
      d.Seek(q.to == mci::kSeekStart ? 0 : q.to == mci::kSeekEnd ? d.length : q.to);
      break;
    case mci::Verb::kSetAudio:
      d.SetVolume(q.volume);
      break;
    case mci::Verb::kStatus:
      switch (q.item) {
        case mci::Status::kMode:
          return d.ModeName();
        case mci::Status::kLength:
          return std::to_string(d.length);
        case mci::Status::kPosition:
          return std::to_string(d.Position());
        case mci::Status::kReady:
          // Any open device answers "true" for ready.
          return "true";
      }
      break;
    default:
      break;
  }
  return std::string();
}

void SendMci(Interp& in, THashNode& word) {
  Args a(in, word);
  const std::string text = a.Text(0);
  // それ is emptied first, so an exception other than MciError leaves an empty text behind.
  SetResult(in, std::string(), kTagText);
  std::string result;
  try {
    result = RunMci(in, text);
  } catch (const MciError& e) {
    result = "MCIエラー:"_sj + e.text;
  }
  // The result is either the command's answer text or the MCI error prefix followed by the
  // message.
  SetResult(in, std::move(result), kTagText);
}

const WordDef kWords[] = {
    {"演奏"_sj, PlayFile},        {"繰り返し演奏"_sj, PlayRepeating},
    {"演奏停止"_sj, StopPlaying}, {"演奏状態"_sj, PlayerState},
    {"MCI送信"_sj, SendMci},      {"BEEP", Beep},
    {"MML演奏"_sj, PlayMml},
};

}  // namespace

void PlayWaveLooping(Interp& in, const std::string& name) {
  // Does nothing once states are ending, and stays silent when the name finds no file.
  if (StatesEnding(in)) return;
  std::string native;
  try {
    FindMedia(in, name, native);
  } catch (const std::exception&) {
    return;  // a packed file that would not extract: silent, as every wave failure
  }
  if (!native.empty()) Sound(in).PlayWave(native, true);
}

void StopWavePlayer(Interp& in) {
  if (!StatesEnding(in)) Sound(in).StopWave();
}

const WordFamily kSoundFamily{"sound", kWords, kNoState, kActsOutside};

}  // namespace moruka
