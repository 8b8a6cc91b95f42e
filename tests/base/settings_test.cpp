/*
 * Checks the readers of three settings files and the writer of one: System.ini is text, while
 * Boot.dat and the construction file hold little-endian 32-bit fields. Parsing cases go through
 * MemFile to the readers that take an open stream; the path versions run on real files, with
 * plat::fault making an open or a write fail. A short file counts as success, a missing one as
 * failure. The ini and construction readers fill in defaults themselves, while the boot reader
 * keeps what the caller's struct held.
 */
#include "base/settings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/fault.h"
#include "support/temp_dir.h"

namespace {

// A stream over the bytes of a test case.
struct MemFile {
  // fmemopen reads the bytes in place, so it opens on the member copy, and the destructor closes
  // the stream before data goes. An empty text uses tmpfile because fmemopen may refuse a size of
  // zero. A copied MemFile would close the same stream twice.
  explicit MemFile(const std::string& bytes) : data(bytes) {
    f = data.empty() ? std::tmpfile() : fmemopen(data.data(), data.size(), "rb");
  }
  ~MemFile() { std::fclose(f); }
  std::string data;
  std::FILE* f;
};

std::string Le32(int32_t v) {
  std::string s(4, '\0');
  // The unsigned cast keeps the sign out of the shift; the lowest byte goes first, so 258 becomes
  // 02 01 00 00.
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(static_cast<uint32_t>(v) >> (8 * i));
  return s;
}

Settings ParseIni(const std::string& text) {
  MemFile mem(text);
  // Zeroed first, so a nonzero default in a result, such as the 2 for nVsync, must come from the
  // reader.
  Settings s{};
  EXPECT_TRUE(ReadSystemIniFrom(mem.f, &s));
  return s;
}

std::vector<int32_t> Fields(const Settings& s) {
  return {s.nDirect3D, s.nWindow, s.nBpp, s.nVsync, s.nFifth, s.nFpsDisplay, s.nGameSwitch};
}

TEST(SystemIni, ValuesAreTakenByPositionWhateverTheKeysAndLineEnds) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<int32_t> want;
  };
  // A value starts after the next '=', past blanks and tabs, and ends at a blank, a '/' or the
  // line end. Keys are not looked at, so in "a=1 x=5" the 5 becomes the second value and the last
  // line goes unread. Text that does not start with a number gives 0.
  const Case cases[] = {
      {"crlf, arbitrary keys", "Direct3D=1\r\nA=1\r\nzz=16\r\nq=0\r\n5=9\r\nfps=0\r\nsw=1\r\n", {1, 1, 16, 0, 9, 0, 1}},
      {"blanks and tabs after '='", "a= 2\nb=\t1\nc= \t32\nd=  1\ne=0\nf=1\ng=0\n", {2, 1, 32, 1, 0, 1, 0}},
      {"comment after a blank joins the next key", "a=1 ; first\nb=0 ; second\nc=8\nd=1\ne=0\nf=0\ng=0\n",
       {1, 0, 8, 1, 0, 0, 0}},
      {"comment after '/'", "a=0//x\nb=1\nc=16\nd=2\ne=0\nf=1\ng=3\n", {0, 1, 16, 2, 0, 1, 3}},
      {"'=' in a comment shifts the values", "a=1 x=5\nb=2\nc=3\nd=4\ne=5\nf=6\ng=7\n", {1, 5, 2, 3, 4, 5, 6}},
      {"letters after the digits", "a=16bit\nb=-3\nc=+7\nd=x\ne=0\nf=1\ng=0\n", {16, -3, 7, 0, 0, 1, 0}},
      {"huge values saturate", "a=99999999999\nb=-99999999999\nc=0\nd=0\ne=0\nf=0\ng=0\n",
       {INT32_MAX, INT32_MIN, 0, 0, 0, 0, 0}},
      {"rest of the file is not read", "a=1\nb=1\nc=1\nd=1\ne=1\nf=1\ng=1\nh=9\n", {1, 1, 1, 1, 1, 1, 1}},
      {"last value ends at the end of the file", "a=1\nb=1\nc=32\nd=0\ne=0\nf=0\ng=5", {1, 1, 32, 0, 0, 0, 5}},
  };
  for (const Case& c : cases) EXPECT_EQ(Fields(ParseIni(c.text)), c.want) << c.name;
}

TEST(SystemIni, FileCutShortKeepsDefaultsForTheMissingValues) {
  EXPECT_EQ(Fields(ParseIni("a=1\nb=1\nc=16\n")), (std::vector<int32_t>{1, 1, 16, 2, 0, 1, 0}));
  EXPECT_EQ(Fields(ParseIni("a=1\nb=1\nc=")), (std::vector<int32_t>{1, 1, 0, 2, 0, 1, 0}));
  EXPECT_EQ(Fields(ParseIni("")), (std::vector<int32_t>{0, 0, 0, 2, 0, 1, 0}));
}

TEST(SystemIni, OverlongValueIsCutAndTheNextValueStillRead) {
  // Far more digits than an int32 can hold, so the value saturates; the rest of them must not be
  // taken for the value of b.
  std::string text = "a=" + std::string(5000, '7') + "\nb=1\nc=16\nd=0\ne=0\nf=1\ng=0\n";
  Settings s = ParseIni(text);
  EXPECT_EQ(s.nDirect3D, INT32_MAX);
  EXPECT_EQ(Fields(s), (std::vector<int32_t>{INT32_MAX, 1, 16, 0, 0, 1, 0}));
}

TEST(SystemIni, MissingFileIsTheOnlyFailure) {
  TempDir dir;
  Settings s{};
  EXPECT_FALSE(ReadSystemIni("System.ini", &s));
  dir.Write("System.ini", "Direct3D=0\nWindow=1\nBpp=16\nVsync=0\nX=0\nFPS=1\nSw=0\n");
  EXPECT_TRUE(ReadSystemIni("System.ini", &s));
  EXPECT_EQ(Fields(s), (std::vector<int32_t>{0, 1, 16, 0, 0, 1, 0}));
  plat::fault::Arm("file.open");
  EXPECT_FALSE(ReadSystemIni("System.ini", &s));
}

TEST(SettingsFiles, AFolderInPlaceOfAFileCannotBeRead) {
  TempDir dir;
  // On POSIX systems fopen can succeed on a folder and only the read fails, so a successful open
  // alone does not show that there is a file.
  std::filesystem::create_directories(dir / "System.ini");
  std::filesystem::create_directories(dir / "user_data/Boot.dat");
  std::filesystem::create_directories(dir / "user_data/Construction.cnstxk");
  Settings s{};
  EXPECT_FALSE(ReadSystemIni("System.ini", &s));
  BootConfig b{1, 0};
  EXPECT_FALSE(ReadBootConfig(&b));
  Construction c{};
  EXPECT_FALSE(ReadConstruction(kConstructionPath, &c));
}

TEST(BootConfig, ReadsWholeAndShortFilesFieldByField) {
  struct Case {
    std::string bytes;
    BootConfig want;
  };
  const Case cases[] = {
      {Le32(0) + Le32(1), {0, 1}},
      {Le32(7) + Le32(0) + "extra", {7, 0}},
      {Le32(0), {0, 0}},          // second field keeps what it held
      {std::string("\x05\x00", 2), {1, 0}},  // nothing whole: defaults stay
  };
  for (const Case& c : cases) {
    MemFile mem(c.bytes);
    // nUseD3D starts at 1, so two stray bytes leave it at 1, while a whole first field of zero
    // changes it to 0.
    BootConfig b{1, 0};
    EXPECT_TRUE(ReadBootConfigFrom(mem.f, &b));
    EXPECT_EQ(b.nUseD3D, c.want.nUseD3D);
    EXPECT_EQ(b.nHideDialog, c.want.nHideDialog);
  }
}

TEST(BootConfig, WriteThenReadRoundTripsAndMissingFileKeepsDefaults) {
  TempDir dir;
  BootConfig b{1, 0};
  EXPECT_FALSE(ReadBootConfig(&b));
  EXPECT_EQ(b.nUseD3D, 1);
  EXPECT_EQ(b.nHideDialog, 0);

  const BootConfig written{0, 1};
  ASSERT_TRUE(WriteBootConfig(&written));
  EXPECT_EQ(dir.Read("user_data/Boot.dat"), Le32(0) + Le32(1));
  BootConfig read{1, 0};
  ASSERT_TRUE(ReadBootConfig(&read));
  EXPECT_EQ(read.nUseD3D, 0);
  EXPECT_EQ(read.nHideDialog, 1);

  // A failed write must leave the previous bytes, so the target cannot be emptied before the new
  // content is complete.
  plat::fault::Arm("file.write");
  const BootConfig other{1, 0};
  EXPECT_FALSE(WriteBootConfig(&other));
  EXPECT_EQ(dir.Read("user_data/Boot.dat"), Le32(0) + Le32(1));  // old file kept
}

std::string ConstructionBytes(std::vector<int32_t> fields) {
  // The explicit length of 4 keeps the zero byte that ends the header; the fields follow directly,
  // four bytes each.
  std::string s("411\0", 4);
  for (int32_t v : fields) s += Le32(v);
  return s;
}

Construction ParseConstruction(const std::string& bytes) {
  MemFile mem(bytes);
  Construction c{};
  EXPECT_TRUE(ReadConstructionFrom(mem.f, &c));
  return c;
}

TEST(ConstructionFile, FieldsInOrderWithCountsClampedAndRateMended) {
  Construction c = ParseConstruction(ConstructionBytes({0, 1, 0, 1, 5, 9, 2, 3, 4, 1, 1, 0, 1, 30}));
  EXPECT_EQ(c.nMusic, 0);
  EXPECT_EQ(c.nMode[0], 1);
  EXPECT_EQ(c.nMode[1], 0);
  EXPECT_EQ(c.nMode[2], 1);
  EXPECT_EQ(c.nWorldCount, 5);
  EXPECT_EQ(c.nHellCount, 9);
  EXPECT_EQ(c.nLives[0], 2);
  EXPECT_EQ(c.nLives[2], 4);
  EXPECT_EQ(c.nPauseHides, 1);
  EXPECT_EQ(c.nAllWorldsOpen, 1);
  EXPECT_EQ(c.nAllHellOpen, 0);
  EXPECT_EQ(c.nFixedFps, 1);
  EXPECT_EQ(c.nFrameRate, 30);

  struct Case {
    int32_t worlds, hells, rate;
    int32_t wantWorlds, wantHells, wantRate;
  };
  // Counts are held to 1..100. A rate of zero or less becomes 60 and a positive one is held to
  // 30..120, so 0 gives 60 but 1 gives 30.
  const Case cases[] = {
      {0, 101, 0, 1, 100, 60},
      {-5, 100, -1, 1, 100, 60},
      {100, 1, 120, 100, 1, 120},
      {1000000, -1000000, 1, 100, 1, 30},
      // The fixed rate is kept to a stage's 30..120: a huge one used to turn the frame limiter off.
      {1, 1, 2147483647, 1, 1, 120},
      {1, 1, 121, 1, 1, 120},
      {1, 1, 29, 1, 1, 30},
      {1, 1, 30, 1, 1, 30},
      {1, 1, -2147483647 - 1, 1, 1, 60},
  };
  for (const Case& k : cases) {
    Construction d = ParseConstruction(ConstructionBytes({1, 1, 1, 1, k.worlds, k.hells, 3, 3, 3, 0, 0, 0, 1, k.rate}));
    EXPECT_EQ(d.nWorldCount, k.wantWorlds);
    EXPECT_EQ(d.nHellCount, k.wantHells);
    EXPECT_EQ(d.nFrameRate, k.wantRate);
  }
}

TEST(ConstructionFile, ShortFileKeepsDefaultsAndMissingFileFails) {
  Construction c = ParseConstruction(ConstructionBytes({0, 0, 1}));
  EXPECT_EQ(c.nMusic, 0);
  EXPECT_EQ(c.nMode[0], 0);
  EXPECT_EQ(c.nMode[1], 1);
  EXPECT_EQ(c.nMode[2], 1);  // default from here on
  EXPECT_EQ(c.nWorldCount, 4);
  EXPECT_EQ(c.nHellCount, 8);
  EXPECT_EQ(c.nLives[1], 3);
  EXPECT_EQ(c.nFrameRate, 60);

  // Shorter than the four-byte header, yet still a success with the defaults in place.
  Construction headerOnly = ParseConstruction("41");
  EXPECT_EQ(headerOnly.nMusic, 1);
  EXPECT_EQ(headerOnly.nWorldCount, 4);

  TempDir dir;
  Construction untouched{};
  // Differs from the default of 4, which shows that a missing file leaves the struct alone instead
  // of resetting it.
  untouched.nWorldCount = 77;
  EXPECT_FALSE(ReadConstruction(kConstructionPath, &untouched));
  EXPECT_EQ(untouched.nWorldCount, 77);
  dir.Write("user_data/Construction.cnstxk", ConstructionBytes({1, 1, 1, 1, 2, 3}));
  ASSERT_TRUE(ReadConstruction(kConstructionPath, &untouched));
  EXPECT_EQ(untouched.nWorldCount, 2);
  EXPECT_EQ(untouched.nHellCount, 3);
}

}  // namespace
