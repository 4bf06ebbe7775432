/*
 * Turns MML text into timed note events. A Reader walks the text, keeping each track's octave,
 * default length, tempo, velocity, gate, wave and clock, and appends a Note for each sounding
 * note, with its start and gated length in frames. A repeat rewinds the read position and reads
 * the bracketed body again, so each pass emits its own notes at later times. Errors throw a Fail,
 * which Read catches; Read prefixes the line and column of the last mark and empties the tune. At
 * the end all tracks' notes are stable-sorted by start, and the tune lasts until the latest track
 * clock.
 */
#include "sound/mml.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/sjis.h"
#include "base/sjis_literal.h"

namespace moruka::mml {

namespace {

constexpr int kTracks = 16;
// One-based, as tr(10) selects it: this track sounds noise, whatever its @ wave.
constexpr int kDrumTrack = 10;
constexpr int kMaxDepth = 16;
// Digits saturate here while they are read, so a long digit run can't overflow and still fails its
// range check.
constexpr int64_t kNumberCap = 1'000'000'000;

struct Track {
  int octave = 4;
  double length = 1;  // the default length, in quarter notes
  double tempo = 120;
  int velocity = 100;
  // The sounding share of each note in eighths: 8 sounds the whole length, 4 sounds half.
  int gate = 8;
  Wave wave = Wave::kSquare;
  double time = 0;  // seconds
  bool used = false;
};

struct Fail {
  std::string message;
};

// Note names in kana: the text to match and its semitone above c.
struct KanaNote {
  std::string_view text;
  int semitone;
};
// Entries are CP932 bytes, two per kana, which KanaAt relies on when it advances by size / 2.
const KanaNote kKanaNotes[] = {
    {"ファ"_sj, 5}, {"ふぁ"_sj, 5}, {"ド"_sj, 0}, {"レ"_sj, 2}, {"ミ"_sj, 4}, {"ソ"_sj, 7}, {"ラ"_sj, 9},
    {"シ"_sj, 11},  {"ど"_sj, 0},   {"れ"_sj, 2}, {"み"_sj, 4}, {"そ"_sj, 7}, {"ら"_sj, 9}, {"し"_sj, 11},
};
// Indexed by letter minus 'a': 'e' is index 4, semitone 4 above c.
constexpr int kLetterSemitones[7] = {9, 11, 0, 2, 4, 5, 7};  // a b c d e f g

class Reader {
 public:
  Reader(std::string_view text, int rate, Tune& tune) : text_(text), rate_(rate), tune_(tune) {}

  void Run() {
    Body(0);
    for (const Track& t : tracks_)
      if (t.used) tune_.frames = std::max(tune_.frames, Frame(t.time));
    // Stable, so notes that start on the same frame keep their reading order.
    std::stable_sort(tune_.notes.begin(), tune_.notes.end(),
                     [](const Note& a, const Note& b) { return a.start < b.start; });
  }

  std::string Where() const { return std::to_string(line_) + "行目"_sj + std::to_string(col_) + "文字目: "_sj; }

 private:
  // Reads commands until the end, or until the "]" closing a repeat at `depth`.
  // True when it ended at such a "]".
  bool Body(int depth) {
    for (;;) {
      SkipSpace();
      if (pos_ >= text_.size()) return false;
      // The mark is set before each command, so an error inside it is reported where the command
      // began.
      markLine_ = line_;
      markCol_ = col_;
      // Steps count every command read, repeated passes included, which bounds the work of deeply
      // nested repeats.
      if (++steps_ > kMaxSteps) Throw("曲が長すぎます。"_sj);
      char c = AsciiLowerByte(text_[pos_]);
      if (c == ']') {
        if (depth == 0) Throw("「[」のない「]」があります。"_sj);
        Advance(1);
        return true;
      }
      Command(c, depth);
    }
  }

  void Command(char c, int depth) {
    Track& t = Current();
    if (c >= 'a' && c <= 'g') {
      Advance(1);
      PlayNote(kLetterSemitones[c - 'a']);
    } else if (int semitone = KanaAt(); semitone >= 0) {
      PlayNote(semitone);
    } else if (c == 'r') {
      Advance(1);
      t.time += Seconds(NoteLength());
      t.used = true;
    } else if (c == 't' && pos_ + 1 < text_.size() && AsciiLowerByte(text_[pos_ + 1]) == 'r') {
      Advance(2);
      Expect('(');
      int n = Ranged(Number(), 1, kTracks, "トラックは1から16までです。"_sj);
      Expect(')');
      track_ = n - 1;
    } else if (c == 't') {
      Advance(1);
      t.tempo = Ranged(Number(), 1, 999, "テンポは1から999までです。"_sj);
      // The tempo is also kept for the whole tune, so a track not yet used picks it up in Current.
      tempo_ = t.tempo;
    } else if (c == 'o') {
      Advance(1);
      t.octave = Ranged(Number(), 0, 9, "オクターブは0から9までです。"_sj);
    } else if (c == '>' || c == '<') {
      Advance(1);
      // The range is checked before the change, so "o9>" throws and the octave stays unchanged.
      Ranged(t.octave + (c == '>' ? 1 : -1), 0, 9, "オクターブは0から9までです。"_sj);
      t.octave += c == '>' ? 1 : -1;
    } else if (c == 'l') {
      Advance(1);
      // l8 gives 4 / 8 = 0.5 quarters; l8. gives 0.75.
      t.length = Dotted(4.0 / Length(Number()));
    } else if (c == 'v') {
      Advance(1);
      t.velocity = Ranged(Number(), 0, 127, "音量は0から127までです。"_sj);
    } else if (c == 'q') {
      Advance(1);
      t.gate = Ranged(Number(), 1, 8, "ゲートは1から8までです。"_sj);
    } else if (c == '@') {
      Advance(1);
      int n = Ranged(Number(), 1, 128, "音色は1から128までです。"_sj);
      // @ numbers cycle through the first six waves: @7 gives (7 - 1) % 6 = 0, square again. Noise
      // is never reached this way.
      t.wave = static_cast<Wave>((n - 1) % 6);
    } else if (c == '[') {
      Repeat(depth);
    } else {
      std::size_t n = CharLen(text_, pos_);
      Throw("知らない文字「"_sj + std::string(text_.substr(pos_, n)) + "」があります。"_sj);
    }
  }

  void Repeat(int depth) {
    if (depth + 1 > kMaxDepth) Throw("繰り返しの入れ子が深すぎます。"_sj);
    const int openLine = markLine_, openCol = markCol_;
    Advance(1);
    const std::size_t start = pos_;
    const int startLine = line_, startCol = col_;
    // False means the text ended without a "]"; the error then points at the "[".
    if (!Body(depth + 1)) {
      markLine_ = openLine;
      markCol_ = openCol;
      Throw("「[」が閉じていません。"_sj);
    }
    markLine_ = line_;
    markCol_ = col_;
    // With no count the body plays twice. [cde]3 plays three times: one pass above and two in the
    // loop.
    int times = 2;
    if (pos_ < text_.size() && IsDigit(text_[pos_]))
      times = Ranged(Number(), 1, 999, "繰り返しは1から999回までです。"_sj);
    const std::size_t after = pos_;
    const int afterLine = line_, afterCol = col_;
    for (int i = 1; i < times; ++i) {
      pos_ = start;
      line_ = startLine;
      col_ = startCol;
      // The result is ignored because the first pass has already found the "]" in these same
      // bytes.
      Body(depth + 1);
    }
    pos_ = after;
    line_ = afterLine;
    col_ = afterCol;
  }

  void PlayNote(int semitone) {
    Track& t = Current();
    while (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '#' || text_[pos_] == '-')) {
      // Marks add up: c++ is two semitones up, d- one down.
      semitone += text_[pos_] == '-' ? -1 : 1;
      Advance(1);
    }
    const double seconds = Seconds(NoteLength());
    // MIDI key numbering: a in octave 4 is 12 * 5 + 9 = 69, which gives 440 Hz below.
    const int key = 12 * (t.octave + 1) + semitone;
    // Velocity 0 adds no note but still moves the clock.
    if (t.velocity > 0) {
      if (tune_.notes.size() >= kMaxNotes) Throw("音符が多すぎます。"_sj);
      Note n;
      n.start = Frame(t.time);
      // Gate 4 on a quarter at 120 bpm sounds 0.25 of its 0.5 s, which is 11025 frames at 44100;
      // at least one frame.
      n.length = std::max<int64_t>(1, Frame(t.time + seconds * t.gate / 8) - n.start);
      n.frequency = 440.0 * std::pow(2.0, (key - 69) / 12.0);
      n.velocity = static_cast<uint8_t>(t.velocity);
      n.wave = track_ + 1 == kDrumTrack ? Wave::kNoise : t.wave;
      tune_.notes.push_back(n);
    }
    t.time += seconds;
    t.used = true;
  }

  // A note's length in quarter notes: its number (or the default) with dots, then "^" ties.
  double NoteLength() {
    Track& t = Current();
    // c4^8 gives 1 + 0.5 = 1.5 quarters. Spaces may come before "^", and each tie counts as a
    // step.
    double quarters = pos_ < text_.size() && IsDigit(text_[pos_]) ? Dotted(4.0 / Length(Number())) : Dotted(t.length);
    for (;;) {
      SkipSpace();
      if (pos_ >= text_.size() || text_[pos_] != '^') return quarters;
      if (++steps_ > kMaxSteps) Throw("曲が長すぎます。"_sj);
      Advance(1);
      quarters += pos_ < text_.size() && IsDigit(text_[pos_]) ? Dotted(4.0 / Length(Number())) : Dotted(t.length);
    }
  }

  double Dotted(double quarters) {
    // Each dot adds half of what the last one added: a quarter with two dots is 1 + 0.5 + 0.25.
    double add = quarters / 2, total = quarters;
    while (pos_ < text_.size() && text_[pos_] == '.') {
      Advance(1);
      total += add;
      add /= 2;
    }
    return total;
  }

  int Length(int64_t n) { return Ranged(n, 1, 192, "長さは1から192までです。"_sj); }

  int Ranged(int64_t n, int low, int high, const std::string& message) {
    if (n < low || n > high) Throw(message);
    return static_cast<int>(n);
  }

  int64_t Number() {
    // The mark is set at the number, so a range error reports its place.
    markLine_ = line_;
    markCol_ = col_;
    if (pos_ >= text_.size() || !IsDigit(text_[pos_])) Throw("数がありません。"_sj);
    int64_t n = 0;
    while (pos_ < text_.size() && IsDigit(text_[pos_])) {
      n = std::min(kNumberCap, n * 10 + (text_[pos_] - '0'));
      Advance(1);
    }
    return n;
  }

  void Expect(char c) {
    SkipSpace();
    if (pos_ >= text_.size() || text_[pos_] != c) Throw("「"_sj + std::string(1, c) + "」がありません。"_sj);
    Advance(1);
  }

  int KanaAt() {
    for (const KanaNote& k : kKanaNotes)
      if (text_.substr(pos_, k.text.size()) == k.text) {
        // Advances by characters: each kana is two bytes.
        Advance(k.text.size() / 2);
        return k.semitone;
      }
    return -1;
  }

  void SkipSpace() {
    while (pos_ < text_.size()) {
      char c = text_[pos_];
      if (c == ' ' || c == '\t' || c == '\r') {
        Advance(1);
      } else if (c == '\n') {
        ++pos_;
        ++line_;
        col_ = 1;
      } else if (text_.substr(pos_, 2) == "　"_sj) {
        Advance(1);
      } else if (text_.substr(pos_, 2) == "//") {
        while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
      } else {
        return;
      }
    }
  }

  // Moves over `chars` characters of the current line.
  void Advance(std::size_t chars) {
    for (std::size_t i = 0; i < chars && pos_ < text_.size(); ++i) {
      // CharLen gives the byte count of a CP932 character; a lead byte at the very end can step
      // past the text, and the clamp below catches that.
      pos_ += CharLen(text_, pos_);
      ++col_;
    }
    if (pos_ > text_.size()) pos_ = text_.size();
  }

  [[noreturn]] void Throw(const std::string& message) {
    // The error is reported at the mark, not where reading stopped.
    line_ = markLine_;
    col_ = markCol_;
    throw Fail{message};
  }

  Track& Current() {
    Track& t = tracks_[static_cast<std::size_t>(track_)];
    // A track not yet touched takes the latest tempo, so "t150" before tr(2) also sets track 2's
    // tempo.
    if (!t.used && t.time == 0) t.tempo = tempo_;
    return t;
  }
  double Seconds(double quarters) { return quarters * 60.0 / Current().tempo; }
  int64_t Frame(double seconds) const { return std::llround(seconds * rate_); }
  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

  std::string_view text_;
  int rate_;
  Tune& tune_;
  std::array<Track, kTracks> tracks_{};
  int track_ = 0;
  double tempo_ = 120;
  std::size_t pos_ = 0;
  int line_ = 1, col_ = 1, markLine_ = 1, markCol_ = 1;
  int64_t steps_ = 0;
};

}  // namespace

bool Read(std::string_view text, int rate, Tune& tune, std::string& error) {
  // The tune is reset before reading and again on failure, so a bad text never leaves part of its
  // notes.
  tune = Tune{};
  Reader reader(text, rate, tune);
  try {
    reader.Run();
    return true;
  } catch (const Fail& f) {
    error = reader.Where() + f.message;
    tune = Tune{};
    return false;
  }
}

}  // namespace moruka::mml
