// Content-Length framing: header lines up to an empty line, then the body.
#include "platform/frames.h"

#include <cctype>
#include <istream>

namespace moruka {

namespace {

// Header lines are short; a longer one is no header.
constexpr std::size_t kLongestHeaderLine = 1024;

// One header line without its CR LF; false at the end of input or on a line
// too long to be a header.
bool ReadHeaderLine(std::istream& in, std::string& line) {
  line.clear();
  for (int c; (c = in.get()) != std::char_traits<char>::eof();) {
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return true;
    }
    if (line.size() == kLongestHeaderLine) return false;
    line.push_back(static_cast<char>(c));
  }
  return false;
}

// The value of a "Content-Length:" line (any case), or false.
bool LengthOf(const std::string& line, std::size_t& length, bool& tooLarge) {
  constexpr std::string_view kName = "content-length:";
  if (line.size() < kName.size()) return false;
  for (std::size_t i = 0; i < kName.size(); ++i)
    if (static_cast<char>(std::tolower(static_cast<unsigned char>(line[i]))) != kName[i]) return false;
  std::size_t at = line.find_first_not_of(" \t", kName.size());
  if (at == std::string::npos) return false;
  std::size_t value = 0;
  for (; at < line.size() && line[at] >= '0' && line[at] <= '9'; ++at) {
    value = value * 10 + static_cast<std::size_t>(line[at] - '0');
    if (value > kLargestFrame) {
      tooLarge = true;
      return false;
    }
  }
  if (line.find_first_not_of(" \t", at) != std::string::npos) return false;
  length = value;
  return true;
}

}  // namespace

FrameRead ReadFrame(std::istream& in, std::string& body) {
  std::size_t length = 0;
  bool sized = false, started = false, tooLarge = false;
  std::string line;
  for (;;) {
    if (!ReadHeaderLine(in, line)) return started || !line.empty() ? FrameRead::kBroken : FrameRead::kEnd;
    if (line.empty()) {
      if (sized) break;
      continue;  // blank lines between frames
    }
    if (LengthOf(line, length, tooLarge))
      sized = true;
    else if (tooLarge)
      return FrameRead::kBroken;
    started = true;
  }
  body.assign(length, '\0');
  in.read(body.data(), static_cast<std::streamsize>(length));
  return static_cast<std::size_t>(in.gcount()) == length ? FrameRead::kMessage : FrameRead::kBroken;
}

std::string FrameText(std::string_view body) {
  std::string text = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  text.append(body);
  return text;
}

}  // namespace moruka
