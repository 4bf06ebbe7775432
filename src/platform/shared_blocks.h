// Named blocks of 256 bytes that other processes of the same user can read:
// POSIX shared memory, one object per user and name.
//
// A block lives while some run that wrote it lives. Every writer holds a
// shared flock on its block until its run ends; the one that ends last (an
// exclusive lock then succeeds) removes it. A block that nobody holds is
// left from a run that was killed: a reader removes it and reads nothing.
// Names are predictable and the folder is shared by all users, so a block
// is used only when it is ours: our uid, no permissions for others, the
// size we give blocks.
#pragma once
#include <map>
#include <string>
#include <string_view>

namespace moruka {

inline constexpr std::size_t kSharedBlockBytes = 256;

// The object's name for a block name (any bytes): "/moruka-" + uid + "-" +
// the bytes in hex, or "s" + their SHA-256 when the hex would pass 200 digits.
std::string SharedBlockName(std::string_view name);

// The blocks one run wrote, held until the run ends.
class SharedBlockWriter {
 public:
  SharedBlockWriter() = default;
  SharedBlockWriter(const SharedBlockWriter&) = delete;
  SharedBlockWriter& operator=(const SharedBlockWriter&) = delete;
  ~SharedBlockWriter();
  // Writes the value, cut to 256 bytes and padded with NUL bytes. False when
  // the block cannot be made or opened, or is not ours.
  bool Write(std::string_view name, std::string_view value);

 private:
  std::map<std::string, int> held_;  // object name -> descriptor holding the shared lock
};

// The block's text up to its first NUL byte; empty when there is no such
// block, it is not ours, or nobody holds it any longer (then it is removed).
std::string ReadSharedBlock(std::string_view name);

}  // namespace moruka
