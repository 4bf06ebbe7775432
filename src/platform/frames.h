// Messages framed by a Content-Length header, as the language server and
// the debug adapter receive and send them.
#pragma once
#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>

namespace moruka {

// A larger body is refused unread: no client sends one, and a broken
// length must not make us allocate gigabytes.
constexpr std::size_t kLargestFrame = 64u << 20;

enum class FrameRead {
  kMessage,  // the body is read
  kEnd,      // input ended between frames
  kBroken,   // no length, a length over the limit or a body cut short: no next frame can be found
};

// Reads one frame's body from `in`.
FrameRead ReadFrame(std::istream& in, std::string& body);

// The header and the body, ready to write.
std::string FrameText(std::string_view body);

}  // namespace moruka
