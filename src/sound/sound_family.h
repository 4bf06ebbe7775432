// The sound words (演奏, MML演奏, MCI送信 …), Qt-free, for the program's list
// of families; and the wave player's entry for GUI parts (アニメ's 効果音).
#pragma once
#include <string>

#include "core/word_api.h"

namespace moruka {

extern const WordFamily kSoundFamily;

// Plays a wave file (CP932 name, resolved as 演奏 resolves it) looping on the
// wave player, replacing the wave playing; a failure is silent.
MORUKA_API void PlayWaveLooping(Interp& in, const std::string& name);
// Stops the wave player.
MORUKA_API void StopWavePlayer(Interp& in);

}  // namespace moruka
