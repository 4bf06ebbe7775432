// The network words' parts without sockets: addresses with ports, form
// bodies, URLs in messages, and reply lines of the line protocols.
#include "net/net_text.h"

#include <gtest/gtest.h>

#include "base/sjis_literal.h"

namespace moruka {
namespace {

TEST(NetText, SplitHostPort) {
  const struct {
    const char* text;
    bool ok;
    const char* host;
    int port;
  } cases[] = {
      {"mail.example.com", true, "mail.example.com", 25},
      {"127.0.0.1:2525", true, "127.0.0.1", 2525},
      {"[::1]:110", true, "::1", 110},
      {"[::1]", true, "::1", 25},
      {"::1", true, "::1", 25},
      {"fe80::1:21", true, "fe80::1:21", 25},  // a bare IPv6 address keeps its colons
      {"host:65535", true, "host", 65535},
      {"host:70000", false, "", 0},
      {"host:0", false, "", 0},
      {"host:", false, "", 0},
      {"host:2x", false, "", 0},
      {"", false, "", 0},
      {":25", false, "", 0},
      {"a b", false, "", 0},
      {"a\r\nDELE b", false, "", 0},
      {"<a>", false, "", 0},
      {"[::1", false, "", 0},
      {"[::1]x", false, "", 0},
  };
  for (const auto& c : cases) {
    Endpoint e;
    EXPECT_EQ(SplitHostPort(c.text, 25, e), c.ok) << c.text;
    if (!c.ok) continue;
    EXPECT_EQ(e.host, c.host) << c.text;
    EXPECT_EQ(e.port, c.port) << c.text;
  }
}

TEST(NetText, FormBodyEncodesBothSidesAsCp932Bytes) {
  EXPECT_EQ(PercentEncode("aZ09-._~ /%+"), "aZ09-._~%20%2F%25%2B");
  EXPECT_EQ(FormBody("a=1\r\n名前=山田\r\n\r\n式=x=y&z\nname"_sj), "a=1&%96%BC%91O=%8ER%93c&%8E%AE=x%3Dy%26z&name");
  EXPECT_EQ(FormBody(""), "");
}

TEST(NetText, UrlPasswordsAreMasked) {
  EXPECT_EQ(MaskUrlPassword("http://user:secret@host/p?q=a:b@c"), "http://user:***@host/p?q=a:b@c");
  EXPECT_EQ(MaskUrlPassword("ftp://a:b:c@host"), "ftp://a:***@host");
  EXPECT_EQ(MaskUrlPassword("http://user@host/"), "http://user@host/");
  EXPECT_EQ(MaskUrlPassword("http://host/a:b@c"), "http://host/a:b@c");
  EXPECT_EQ(MaskUrlPassword("no url"), "no url");
}

std::vector<std::string> Replies(ReplyReader& r) {
  std::vector<std::string> all, lines;
  while (r.NextReply(lines)) {
    std::string joined;
    for (const std::string& l : lines) joined += l + "|";
    all.push_back(joined);
  }
  return all;
}

TEST(NetText, RepliesComeWholeWhateverTheChunks) {
  const std::string stream =
      "220-hello\r\n220-more\r\n220 ready\r\n250 ok\r\n+OK 2 messages\r\n-ERR no\n"
      "211-features\r\n UTF8\r\n211 end\r\n200\r\n";
  const std::vector<std::string> want = {"220-hello|220-more|220 ready|", "250 ok|", "+OK 2 messages|", "-ERR no|",
                                         "211-features| UTF8|211 end|",   "200|"};
  for (std::size_t chunk : {std::size_t{1}, std::size_t{3}, stream.size()}) {
    ReplyReader r;
    std::vector<std::string> got;
    for (std::size_t i = 0; i < stream.size(); i += chunk) {
      r.Feed(stream.substr(i, chunk));
      for (const std::string& reply : Replies(r)) got.push_back(reply);
    }
    EXPECT_EQ(got, want) << chunk;
    EXPECT_FALSE(r.Broken());
  }
}

TEST(NetText, EndlessLinesAndRepliesAreProtocolErrors) {
  ReplyReader longLine;
  longLine.Feed(std::string(ReplyReader::kMaxLine + 1, 'x'));
  std::vector<std::string> lines;
  EXPECT_FALSE(longLine.NextReply(lines));
  EXPECT_TRUE(longLine.Broken());

  ReplyReader endless;
  std::string line = "250-" + std::string(1000, 'x') + "\r\n";
  for (std::size_t sent = 0; sent <= ReplyReader::kMaxReply; sent += line.size()) endless.Feed(line);
  EXPECT_FALSE(endless.NextReply(lines));
  EXPECT_TRUE(endless.Broken());

  ReplyReader fine;
  fine.Feed(std::string(ReplyReader::kMaxLine - 10, 'x') + "\r\n");
  std::string got;
  EXPECT_TRUE(fine.NextLine(got));
  EXPECT_EQ(ReplyCode("250 ok"), 250);
  EXPECT_EQ(ReplyCode("25x ok"), -1);
  EXPECT_EQ(ReplyCode("2500"), -1);
}

}  // namespace
}  // namespace moruka
