// The launcher's pieces that need no second process: how parameters split,
// and the names of shared blocks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/sha256.h"
#include "platform/command_line.h"
#include "platform/shared_blocks.h"

namespace moruka {
namespace {

TEST(CommandLine, ParametersSplitAtSpacesAndTabsOutsideQuotes) {
  const struct {
    std::string params;
    std::vector<std::string> args;
  } cases[] = {
      {"a b  c", {"a", "b", "c"}},
      {"a\tb", {"a", "b"}},
      {"\"a b\" c", {"a b", "c"}},
      {"x\"a b\"y", {"xa by"}},
      {"\"\" a", {"", "a"}},
      {"\\\"q\\\"", {"\"q\""}},
      {"\"say \\\"hi\\\"\"", {"say \"hi\""}},
      {"C:\\dir\\ a\\b", {"C:\\dir\\", "a\\b"}},
      {"a\r\nb", {"a\r\nb"}},
      {"$(x) `y` ;", {"$(x)", "`y`", ";"}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitCommandParameters(c.params), c.args) << c.params;
}

TEST(SharedBlocks, Sha256MatchesTheStandardVectors) {
  EXPECT_EQ(Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // 56 bytes: the length no longer fits the first block.
  EXPECT_EQ(Sha256Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  EXPECT_EQ(Sha256Hex(std::string(1000000, 'a')), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

TEST(SharedBlocks, LongNamesGetTheirHashAndNeverShareABlock) {
  const std::string a(150, 'x'), b = std::string(149, 'x') + "y";
  EXPECT_EQ(SharedBlockName("ab").substr(SharedBlockName("ab").rfind('-')), "-6162");
  EXPECT_EQ(SharedBlockName(a).substr(SharedBlockName(a).rfind('-')), "-s" + Sha256Hex(a));
  EXPECT_NE(SharedBlockName(a), SharedBlockName(b));
  // One object name, whatever the bytes: no "/" after the leading one.
  EXPECT_EQ(SharedBlockName("../a/b").find('/', 1), std::string::npos);
}

}  // namespace
}  // namespace moruka
