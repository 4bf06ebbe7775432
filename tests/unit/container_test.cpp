// The "fMix" container and its cipher: the keystream against Python's
// MT19937, the keys, the writer and reader with their edge cases, damaged
// containers, and interoperation with an independent Python reader/writer.
#include "packaging/container.h"

#include <gtest/gtest.h>

#include <cstring>

#include "base/sjis_literal.h"
#include "pack_test_util.h"

namespace moruka {
namespace {

// Every Python check runs the fixture script through this prefix; the trailing space lets a
// subcommand and its arguments be appended directly.
const std::string kPy = std::string("/usr/bin/python3 ") + PACK_FIXTURES + "/fmix.py ";

// Pins the first eight bytes of the default keystream, then compares all 5000 bytes as hex with
// what the script prints, newline included.
TEST(Cipher, KeystreamIsPythonsMersenneTwister) {
  TKeystream ks;
  std::string ours;
  for (int i = 0; i < 5000; ++i) ours += static_cast<char>(ks.NextByte());
  EXPECT_EQ(Hex(ours.substr(0, 8)), "3840c93149f17ff7");
  EXPECT_EQ(Hex(ours) + "\n", CommandOutput(kPy + "stream 5000"));
}

TEST(Cipher, KeysAreTheCp932BytesOfTheirTexts) {
  EXPECT_EQ(kEntryKey.size(), 16u);
  EXPECT_EQ(kTextFileKey.size(), 29u);
  // iconv turns each key text into CP932 bytes; comparing hex keeps NUL and high bytes readable in
  // a failure message.
  EXPECT_EQ(Hex(std::string(kEntryKey)), Hex(CommandOutput("printf '%s' '(ほね#ぐみ＊?)))' | iconv -t CP932")));
  EXPECT_EQ(Hex(std::string(kTextFileKey)),
            Hex(CommandOutput("printf '%s' '森林7kqBWD5#?6獣82ホpGメX%?ヌ' | iconv -t CP932")));
}

TEST(Cipher, TextFileBlobAndRoundTrip) {
  std::string text = "こんにちは"_sj;
  // The blob is a four-byte little-endian length, 0x0a = 10, the CP932 size of the five two-byte
  // characters, followed by the text.
  TCipher c(std::string("\x0a\0\0\0", 4) + text);
  c.Crypt(kTextFileKey);
  EXPECT_EQ(Hex(c.Data()), "a2185ee0fc2b8c4483b2dd3fb00a");
  // Enciphering again with a fresh cipher gives the source back; pieces give the same as a whole.
  TCipher back(c.Data());
  back.Crypt(kTextFileKey);
  EXPECT_EQ(back.Data().substr(4), text);
  std::string pieces = c.Data();
  TCipher p;
  // CryptNext works in place on the copy and keeps its keystream position between calls, so a
  // split after byte 3, inside the length prefix, must decipher like one call.
  p.CryptNext(pieces.data(), 3, kTextFileKey);
  p.CryptNext(pieces.data() + 3, pieces.size() - 3, kTextFileKey);
  EXPECT_EQ(pieces.substr(4), text);
}

TEST(Container, FoldingTouchesOnlyLatinLetters) {
  EXPECT_EQ(FoldMixName("moruka.mrk"), "MORUKA.MRK");
  EXPECT_EQ(FoldMixName("ａｂｃ"_sj), "ＡＢＣ"_sj);
  // ホ is 0x83 0x7A: its second byte is no letter. Greek stays too.
  EXPECT_EQ(FoldMixName("ホα"_sj), "ホα"_sj);
  // The slash becomes a backslash, and names are cut to 255 bytes, leaving room for the NUL of the
  // 256-byte name field checked below.
  EXPECT_EQ(FoldMixName("img/x.bmp"), "IMG\\X.BMP");
  EXPECT_EQ(FoldMixName(std::string(300, 'a')), std::string(255, 'A'));
}

TEST(Container, EmptyContainerIsTheHeaderAlone) {
  TempDir d;
  TFileMixWriter w;
  ASSERT_TRUE(w.Save(d / "e.fmx"));
  // The header is four magic bytes, a byte of value 1, a 16-bit entry count of zero and a 32-bit
  // little-endian total length equal to 11.
  EXPECT_EQ(Hex(Slurp(d / "e.fmx")),
            "664d6978"
            "01"
            "0000"
            "0b000000");
  TFileMixReader r(d / "e.fmx");
  EXPECT_TRUE(r.Names().empty());
}

TEST(Container, EdgeCasesOfWritingAndReading) {
  TempDir d;
  Put(d / "a.txt", "first");
  Put(d / "b.txt", "second");
  Put(d / "empty", "");
  TFileMixWriter w;
  w.AddFile(d / "a.txt", "Same.txt", 0);
  w.AddFile(d / "b.txt", "same.TXT", 1);   // the later record of a name wins
  w.AddFile(d / "empty", "nothing", 257);  // flag modulo 256: 1
  w.AddFile(d / "a.txt", std::string(300, 'n'), 0);
  w.Lines().push_back(d / "a.txt=plain");  // no flag: 0
  ASSERT_TRUE(w.Save(d / "c.fmx"));
  const std::string bytes = Slurp(d / "c.fmx");
  // Guards the fixed offsets used below: five records of 265 bytes follow the 11-byte header.
  ASSERT_GE(bytes.size(), 11u + 5 * 265);
  // Byte 5 is the low byte of the entry count, so all five entries are stored, the duplicate name
  // included.
  EXPECT_EQ(static_cast<unsigned char>(bytes[5]), 5);
  // Both same-named records and blocks exist; total size is the file's length.
  std::string total = bytes.substr(7, 4);
  // Only the low 16 bits of the total-length field at bytes 7 to 10 are compared, enough since the
  // file is 1357 bytes.
  EXPECT_EQ(static_cast<std::size_t>(static_cast<unsigned char>(total[0]) | static_cast<unsigned char>(total[1]) << 8),
            bytes.size());
  // Blocks follow in entry order: 5 for "first", 6 for "second", 0 for the empty file, then
  // "first" twice more, giving 11 + 1325 + 21 = 1357.
  EXPECT_EQ(bytes.size(), 11u + 5 * 265 + 5 + 6 + 0 + 5 + 5);
  // The fourth record holds the 300-letter name folded and cut to 255 capitals, followed by a NUL.
  EXPECT_EQ(std::string(bytes.data() + 11 + 265 * 3, 256), std::string(255, 'N') + '\0');
  // The enciphered block has its source's size but not its bytes.
  EXPECT_EQ(bytes.find("second"), std::string::npos);

  TFileMixReader r(d / "c.fmx");
  std::string s;
  // Each spelling folds to SAME.TXT and finds the block of "same.TXT", the later record.
  for (const char* name : {"same.txt", "SAME.TXT", "Same.Txt"}) {
    ASSERT_TRUE(r.ReadStream(name, s)) << name;
    EXPECT_EQ(s, "second");
  }
  // An empty block still counts as found and yields an empty string.
  ASSERT_TRUE(r.ReadStream("NOTHING", s));
  EXPECT_EQ(s, "");
  ASSERT_TRUE(r.ReadStream(std::string(400, 'n'), s));  // lookups are cut like stored names
  EXPECT_EQ(s, "first");
  ASSERT_TRUE(r.ReadText("plain", s));
  EXPECT_EQ(s, "first");
  // A missing name returns false rather than throwing.
  EXPECT_FALSE(r.ReadStream("missing", s));
}

TEST(Container, ReadTextEndsAtNul) {
  TempDir d;
  Put(d / "n", std::string("ab\0cd", 5));
  TFileMixWriter w;
  w.AddFile(d / "n", "n", 1);
  ASSERT_TRUE(w.Save(d / "c.fmx"));
  TFileMixReader r(d / "c.fmx");
  std::string s;
  ASSERT_TRUE(r.ReadStream("n", s));
  // ReadStream returns all five bytes; ReadText stops before the embedded NUL.
  EXPECT_EQ(s.size(), 5u);
  ASSERT_TRUE(r.ReadText("n", s));
  EXPECT_EQ(s, "ab");
}

TEST(Container, FailedSaveKeepsTheOldFileAndNamesTheCulprit) {
  TempDir d;
  Put(d / "out.fmx", "old contents");
  Put(d / "a.txt", "a");
  struct Case {
    std::string line, failed;
  } cases[] = {
      {d / "missing.txt=m", d / "missing.txt"},
      {d / "a.txt=a=256", d / "a.txt"},  // a flag outside 0 to 255
      {d / "a.txt=a=-1", d / "a.txt"},
  };
  for (const Case& c : cases) {
    TFileMixWriter w;
    w.AddFile(d / "a.txt", "first", 0);
    w.Lines().push_back(c.line);
    std::string failed;
    // The valid entry before the bad line does not lead to a partial write: the old output must
    // stay byte for byte.
    EXPECT_FALSE(w.Save(d / "out.fmx", &failed)) << c.line;
    EXPECT_EQ(failed, c.failed);
    EXPECT_EQ(Slurp(d / "out.fmx"), "old contents");
  }
  // More entries than the 16-bit count holds.
  TFileMixWriter many;
  // 65536 entries overflow the 16-bit count; after pop_back the 65535 left fit.
  for (int i = 0; i < 65536; ++i) many.Lines().push_back(d / "a.txt=n=0");
  EXPECT_FALSE(many.Save(d / "out.fmx"));
  EXPECT_EQ(Slurp(d / "out.fmx"), "old contents");
  many.Lines().pop_back();
  EXPECT_TRUE(many.Save(d / "many.fmx"));
  TFileMixWriter w;
  w.Lines().push_back(d / "a.txt=x=junk");  // a flag that is no number: 0
  EXPECT_TRUE(w.Save(d / "out.fmx"));
  std::string failed;
  // When the output cannot be created, the reported path is the destination itself, not an input.
  EXPECT_FALSE(w.Save(d / "no-such-folder/out.fmx", &failed));
  EXPECT_EQ(failed, d / "no-such-folder/out.fmx");
}

// A valid one-entry container to damage.
std::string OneEntry() {
  std::string c = std::string("fMix\x01\x01\x00", 7) + std::string(4, '\0');
  std::string rec(265, '\0');
  std::memcpy(rec.data(), "A.TXT", 5);
  // static_cast<char>(276) keeps the low byte 20 and rec[257] = 1 adds 256, so the little-endian
  // offset is 276, right after the single record.
  rec[256] = static_cast<char>(11 + 265);  // offset 276
  rec[257] = 1;
  rec[260] = 3;  // size 3
  return c + rec + "abc";
}

TEST(Container, DamagedContainersAreRefusedWithTheFormatMessage) {
  TempDir d;
  {
    Put(d / "ok", OneEntry());
    TFileMixReader r(d / "ok");
    std::string s;
    ASSERT_TRUE(r.ReadStream("a.txt", s));
    EXPECT_EQ(s, "abc");
  }
  // with() overwrites bytes of a fresh valid container from position at, keeping its length.
  auto with = [](std::size_t at, std::string bytes) {
    std::string c = OneEntry();
    c.replace(at, bytes.size(), bytes);
    return c;
  };
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty file", ""},
      {"10 bytes", OneEntry().substr(0, 10)},
      {"wrong magic", with(0, "fmix")},
      {"count beyond the records", with(5, std::string("\x02\x00", 2))},
      {"huge count", with(5, std::string("\xff\xff", 2))},
      {"block past the end", with(11 + 260, std::string("\x04", 1))},
      {"offset + size past 4 GiB", with(11 + 256, std::string("\xff\xff\xff\xff\xff\xff\xff\xff", 8))},
      {"name without NUL", with(11, std::string(256, 'N'))},
  };
  for (const Case& c : cases) {
    Put(d / "bad", c.bytes);
    try {
      TFileMixReader r(d / "bad");
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const ContainerError& e) {
      // Every kind of damage gives the same message, built by MixFormatMessage from the path.
      EXPECT_EQ(e.what(), MixFormatMessage(d / "bad")) << c.what;
    }
  }
  // A file that does not exist also throws ContainerError; its message is not checked.
  EXPECT_THROW(TFileMixReader(d / "absent"), ContainerError);
}

TEST(Container, NamesStoredInSmallLettersStayReachable) {
  TempDir d;
  std::string c = OneEntry();
  // Names are folded when the reader loads them, so Names() reports the small-letter record in
  // capitals.
  std::memcpy(&c[11], "a.txt", 5);
  Put(d / "lower", c);
  TFileMixReader r(d / "lower");
  std::string s;
  ASSERT_TRUE(r.ReadStream("A.txt", s));
  EXPECT_EQ(s, "abc");
  EXPECT_EQ(r.Names(), std::vector<std::string>{"A.TXT"});
}

TEST(Container, PartOfAFile) {
  TempDir d;
  Put(d / "f", "prefix" + OneEntry() + "suffix");
  // The reader gets start 6, the length of "prefix", and the container length; the record's offset
  // 276 is counted from the slice's start.
  TFileMixReader r(d / "f", 6, OneEntry().size());
  std::string s;
  ASSERT_TRUE(r.ReadStream("A.TXT", s));
  EXPECT_EQ(s, "abc");
  ASSERT_TRUE(r.CopyContainerTo(d / "copy"));
  // Only the slice is copied, without prefix or suffix.
  EXPECT_EQ(Slurp(d / "copy"), OneEntry());
  EXPECT_FALSE(r.CopyContainerTo(d / "copy"));  // never over an existing file
  ASSERT_TRUE(r.ExtractToFile("a.txt", d / "x"));
  EXPECT_EQ(Slurp(d / "x"), "abc");
}

TEST(Container, OursReadByPythonAndTheOtherWayRound) {
  TempDir d;
  Put(d / "a", "plain bytes");
  Put(d / "b", "\x81\x40secret");
  Put(d / "e", "");
  TFileMixWriter w;
  w.AddFile(d / "a", "dir\\a.txt", 0);
  w.AddFile(d / "b", "b.bin", 1);
  w.AddFile(d / "e", "e", 1);
  ASSERT_TRUE(w.Save(d / "ours.fmx"));
  // The script prints one line per entry: folded name, flag and block hex, tab-separated; an empty
  // block leaves the last field empty.
  EXPECT_EQ(CommandOutput(kPy + "read " + d / "ours.fmx"),
            "DIR\\A.TXT\t0\t" + Hex("plain bytes") + "\nB.BIN\t1\t" + Hex("\x81\x40secret") + "\nE\t1\t\n");

  ASSERT_EQ(
      CommandOutput(kPy + "write " + d / "py.fmx" + " x.txt=1=" + Hex("enciphered") + " y=0=" + Hex("plain") + " z=1="),
      "");
  TFileMixReader r(d / "py.fmx");
  std::string s;
  ASSERT_TRUE(r.ReadStream("X.TXT", s));
  EXPECT_EQ(s, "enciphered");
  ASSERT_TRUE(r.ReadStream("y", s));
  EXPECT_EQ(s, "plain");
  ASSERT_TRUE(r.ReadStream("z", s));
  EXPECT_EQ(s, "");
}

TEST(Container, ConcatFiles) {
  TempDir d;
  Put(d / "1", "one");
  Put(d / "2", "two");
  Put(d / "out", "old");
  // The existing output is overwritten with the first file followed by the second.
  ASSERT_TRUE(ConcatFiles(d / "out", d / "1", d / "2"));
  EXPECT_EQ(Slurp(d / "out"), "onetwo");
  // With a missing input ConcatFiles returns false and leaves the earlier output untouched.
  EXPECT_FALSE(ConcatFiles(d / "out", d / "1", d / "missing"));
  EXPECT_EQ(Slurp(d / "out"), "onetwo");
}

}  // namespace
}  // namespace moruka
