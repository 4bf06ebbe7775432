// Our subset of MCI command strings, read into a request: pure, no I/O.
//   open FILE [type waveaudio|sequencer|mpegvideo] [alias A] [wait]
//   play A [from N] [to N] [repeat] [wait]
//   stop|pause|resume A;  seek A to start|end|N;  close A|all
//   status A mode|length|position|ready;  set A time format milliseconds|ms
//   setaudio A volume to N (0–1000)
// Keywords in any ASCII case; "notify" is accepted and ignored; a file name
// with spaces is written in double quotes.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace moruka::mci {

enum class Verb { kOpen, kPlay, kStop, kPause, kResume, kSeek, kClose, kStatus, kSet, kSetAudio };
enum class Failure { kNone, kUnknownCommand, kBadParameter, kUnsupported };
enum class Status { kMode, kLength, kPosition, kReady };

struct Request {
  Verb verb = Verb::kOpen;
  std::string target;  // the file (open), else the alias, lower case ("all" for close all)
  std::string type;    // open: waveaudio, sequencer, mpegvideo or empty
  std::string alias;   // open: lower case, empty for none
  bool wait = false;
  bool repeat = false;
  int64_t from = -1, to = -1;  // play, in milliseconds; seek: `to` (-1 start, -2 end)
  Status item = Status::kMode;
  int volume = 0;
};

inline constexpr int64_t kSeekStart = -1, kSeekEnd = -2;

Failure Parse(std::string_view text, Request& out);

}  // namespace moruka::mci
