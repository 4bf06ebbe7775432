// The message writer and reader of the mail words, alone: header texts,
// the data SMTP sends, decoded headers of any charset, and the names
// attachments from strangers are saved under.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "base/sjis_literal.h"
#include "net/mime.h"
#include "platform/encoding.h"

namespace moruka {
namespace {

TEST(Mime, HeaderTextsAreEncodedInWordsOfAtMost75Bytes) {
  EXPECT_EQ(MailHeaderText("件名"_sj), "=?ISO-2022-JP?B?GyRCN29MPhsoSg==?=");
  EXPECT_EQ(DecodeHeaderText(MailHeaderText("a \"b\"\r\nc\td")), "a ”b”  c d"_sj);
  std::string long_subject;
  for (int i = 0; i < 60; ++i) long_subject += "漢"_sj;
  const std::string encoded = MailHeaderText(long_subject);
  std::string decoded;
  std::size_t words = 0;
  for (std::size_t i = 0; i < encoded.size();) {
    std::size_t end = encoded.find(' ', i);
    if (end == std::string::npos) end = encoded.size();
    EXPECT_LE(end - i, 75u);
    ++words;
    i = end + 1;
  }
  EXPECT_GT(words, 2u);
  EXPECT_EQ(DecodeHeaderText(encoded), long_subject);
  // Folded before a space: a line passes 76 bytes only when one word fills it.
  const std::string folded = FoldedHeader("Subject", encoded);
  for (std::size_t i = 0, end; i < folded.size(); i = end + 2) {
    end = folded.find("\r\n", i);
    const std::string line = folded.substr(i, end - i);
    if (line.size() > 76) {
      EXPECT_EQ(line.find(' ', line.find("=?")), std::string::npos) << line;
    }
    if (i) {
      EXPECT_EQ(folded[i], ' ');
    }
  }
}

TEST(Mime, DataIsDotStuffedWithEveryLineEndingCrLf) {
  const struct {
    std::vector<std::string> chunks;
    std::string sent;
  } cases[] = {
      {{".\r\n..x\r\nend"}, "..\r\n...x\r\nend\r\n.\r\n"},
      {{"a\rb\nc\r\n"}, "a\r\nb\r\nc\r\n.\r\n"},
      {{"a\r", "\n.b\r", "\r\n"}, "a\r\n..b\r\n\r\n.\r\n"},  // CR LF split between chunks
      {{""}, ".\r\n"},
  };
  for (const auto& c : cases) {
    DotStuffer stuff;
    std::string out;
    for (const std::string& chunk : c.chunks) stuff.Add(chunk, out);
    out += stuff.Finish();
    EXPECT_EQ(out, c.sent);
  }
}

TEST(Mime, HeadersOfAnyCharsetDecodeToCp932) {
  const struct {
    const char* header;
    std::string text;
  } cases[] = {
      {"=?ISO-2022-JP?B?GyRCN29MPhsoSg==?=", "件名"_sj},
      {"=?UTF-8?Q?=E3=83=86=E3=82=B9=E3=83=88_x?=", "テスト x"_sj},
      {"=?utf-8?b?44OG?= =?utf-8?b?44K5?=  <a@b>", "テス  <a@b>"_sj},
      {"=?iso-8859-1?q?caf=E9?=", "caf?"},
      {"plain\ttext\x01", "plain text "},
      {"=?broken", "=?broken"},
  };
  for (const auto& c : cases) EXPECT_EQ(DecodeHeaderText(c.header), c.text) << c.header;
}

TEST(Mime, MessagesReadPartByPart) {
  const ReceivedMail m = ReadMail(
      "Subject: s\r\nContent-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\n"
      "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: base64\r\n\r\n44GC\r\n--b\r\n"
      "Content-Disposition: attachment; filename*=utf-8''%E3%81%82.txt\r\n\r\nraw\r\n--b--\r\n");
  EXPECT_EQ(m.subject, "s");
  EXPECT_EQ(m.body, "あ"_sj);
  ASSERT_EQ(m.attachments.size(), 1u);
  EXPECT_EQ(m.attachments[0].name, "あ.txt"_sj);
  EXPECT_EQ(m.attachments[0].bytes, "raw");
  setenv("TZ", "UTC", 1);  // the date is shown in local time
  tzset();
  EXPECT_EQ(MailDateText("Mon, 14 Dec 2026 12:34:56 +0900"), "2026/12/14 03:34:56");
  EXPECT_EQ(MailDateText("no date"), "");
}

TEST(Mime, AttachmentNamesStayInsideTheFolder) {
  const struct {
    std::string given, saved;
  } cases[] = {
      {"a.txt", "a.txt"},
      {"../../x", "x"},
      {"..\\..\\y.doc", "y.doc"},
      {"C:\\temp\\表.xls"_sj, "表.xls"_sj},
      {"my docs.txt", "docs.txt"},
      {"trailing ", "trailing"},
      {"..", "_"},
      {"", "_"},
      {"a\x01\x7f"
       "b",
       "ab"},
      {"/", "_"},
  };
  for (const auto& c : cases) EXPECT_EQ(SafeAttachmentName(c.given), c.saved) << c.given;
  const std::string cut = SafeAttachmentName(std::string(300, 'n') + ".pdf");
  EXPECT_EQ(cut.size(), 255u);
  EXPECT_TRUE(cut.ends_with(".pdf"));
  std::string kanji;
  for (int i = 0; i < 200; ++i) kanji += "表"_sj;
  EXPECT_LE(NativeNameFromSjis(SafeAttachmentName(kanji + ".txt")).size(), 255u);
}

}  // namespace
}  // namespace moruka
