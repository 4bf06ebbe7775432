// FTP's texts alone: names from listing lines of both kinds (a name with
// spaces stays whole, a link gives its own name) and the data ports of the
// passive replies and active commands.
#include <gtest/gtest.h>

#include "net/ftp_text.h"

namespace moruka {
namespace {

TEST(FtpText, ListingLinesGiveWholeNames) {
  const struct {
    const char* line;
    bool named;
    const char* name;
    bool folder;
  } cases[] = {
      {"drwxr-xr-x   2 user group     4096 Dec 14 03:33 my docs", true, "my docs", true},
      {"-rw-r--r--   1 user group       12 Jan  2  2025 a  b.txt", true, "a  b.txt", false},
      {"drwxr-xr-x 2 user 4096 Mar 1 10:00 nogroup", true, "nogroup", true},
      {"lrwxrwxrwx   1 user group        5 Dec 14 03:33 here -> there", true, "here", false},
      {"12-14-26  03:33AM       <DIR>          my docs", true, "my docs", true},
      {"12-14-26  03:33AM                 1234 file one.txt", true, "file one.txt", false},
      {"total 12", false, "", false},
      {"", false, "", false},
      {"garbage line", false, "", false},
      {"drwxr-xr-x 2 u g 1 Dec 14 03:33", false, "", false},
  };
  for (const auto& c : cases) {
    ListingEntry e;
    EXPECT_EQ(ParseListingLine(c.line, e), c.named) << c.line;
    if (!c.named) continue;
    EXPECT_EQ(e.name, c.name) << c.line;
    EXPECT_EQ(e.folder, c.folder) << c.line;
  }
  EXPECT_EQ(ListingLines("a\r\n\r\nb\nc"), (std::vector<std::string>{"a", "b", "c"}));
}

TEST(FtpText, DataPorts) {
  const struct {
    const char* reply;
    int port;
  } cases[] = {
      {"229 Entering Extended Passive Mode (|||50000|)", 50000},
      {"227 Entering Passive Mode (10,0,0,1,195,80).", 50000},
      {"227 Entering Passive Mode (10,0,0,1,195)", 0},
      {"227 Entering Passive Mode (10,0,0,1,1000,80)", 0},
      {"229 (|||99999|)", 0},
      {"229 no port", 0},
      {"227 (1,2,3,4,0,0)", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(PassivePort(c.reply), c.port) << c.reply;
  EXPECT_EQ(EprtArgument("127.0.0.1", false, 5000), "|1|127.0.0.1|5000|");
  EXPECT_EQ(EprtArgument("::1", true, 5000), "|2|::1|5000|");
  EXPECT_EQ(PortArgument("127.0.0.1", 5000), "127,0,0,1,19,136");
}

}  // namespace
}  // namespace moruka
