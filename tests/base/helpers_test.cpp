/*
 * Checks the path, bit and text helpers and the two file dialog wrappers on fixed inputs,
 * including the limits of 260-byte path buffers. Strings are CP932 at run time, so a double-byte
 * character may end in the backslash byte 0x5C and byte-wise path code would split it. Tests of
 * relative paths first set a temporary base directory, since the results depend on it. The dialog
 * tests script an answer or let the call be cancelled, then inspect the recorded requests.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

#include "base/helpers.h"
#include "platform/file.h"
#include "platform/host/headless/headless.h"
#include "platform/text.h"
#include "support/temp_dir.h"

namespace {

std::string Cwd() { return plat::CurrentDirectoryCp932(); }

TEST(PathHelpers, MakeRelativePathBelowAndBesideTheCurrentDirectory) {
  TempDir dir;
  std::filesystem::create_directories(dir / "game");
  plat::SetBaseDir(dir / "game");
  std::string cwd = Cwd();
  // The last folder is the plain name game, so the last backslash is a true separator and not the
  // second byte of a character.
  std::string parent = cwd.substr(0, cwd.rfind('\\'));
  struct Case {
    std::string in;
    const char* out;
  };
  const Case cases[] = {
      {cwd + "\\data\\通常1-1.stgxk411", ".\\data\\通常1-1.stgxk411"},
      {cwd + "\\user_data\\ソ表\\a.stgxk411", ".\\user_data\\ソ表\\a.stgxk411"},
      {parent + "\\other\\b.mid", "..\\other\\b.mid"},
      {"\\x\\y.mid", nullptr},  // filled below
      {"midi\\a.mid", ".\\midi\\a.mid"},
  };
  for (const auto& c : cases) {
    char path[260];
    std::snprintf(path, sizeof path, "%s", c.in.c_str());
    ASSERT_TRUE(MakeRelativePath(path)) << c.in;
    if (c.out) EXPECT_STREQ(path, c.out) << c.in;
    else EXPECT_EQ(std::string(path).rfind("..\\", 0), 0u) << path;
  }
  char drive[260] = "D:\\stage.stgxk411";
  EXPECT_FALSE(MakeRelativePath(drive));
}

// A game directory below "zoë" has no CP932 form; paths stay relative to it and still work.
TEST(PathHelpers, MakeRelativePathUnderAFolderWithoutACp932Form) {
  TempDir dir;
  const std::string game = dir / "zo\xC3\xAB/ostrelle";
  std::filesystem::create_directories(game + "/user_data");
  plat::SetBaseDir(game);
  EXPECT_EQ(Cwd(), "");  // what the old way had to work from
  // The base directory is two folders below this one, so a path under other here comes out as
  // ..\..\other.
  std::string outside = dir.path();
  std::replace(outside.begin(), outside.end(), '/', '\\');
  struct Case {
    std::string in;
    const char* out;
  };
  const Case cases[] = {
      {"data\\通常1-1.stgxk411", ".\\data\\通常1-1.stgxk411"},
      {".\\user_data\\..\\user_data\\ソ表.rplxk411", ".\\user_data\\ソ表.rplxk411"},
      {"..\\sibling\\b.mid", "..\\sibling\\b.mid"},
      {outside + "\\other\\c.stgxk411", "..\\..\\other\\c.stgxk411"},
  };
  for (const auto& c : cases) {
    char path[260];
    std::snprintf(path, sizeof path, "%s", c.in.c_str());
    ASSERT_TRUE(MakeRelativePath(path)) << c.in;
    EXPECT_STREQ(path, c.out) << c.in;
  }
  // The relative form reaches the file on disk.
  char path[260] = ".\\user_data\\ソ表.rplxk411";
  ASSERT_TRUE(MakeRelativePath(path));
  ASSERT_TRUE(plat::WriteFileAtomic(path, "rp", 2));
  EXPECT_TRUE(std::filesystem::exists(game + "/user_data/" + plat::Cp932ToUtf8("ソ表.rplxk411")));
}

TEST(PathHelpers, StripDirectoryIsAwareOfDoubleByteCharacters) {
  char path[260] = "user_data\\ソ";  // 'ソ' ends in 0x5C
  StripDirectory(path);
  EXPECT_STREQ(path, "ソ");
  char plain[260] = "name.rpy";
  StripDirectory(plain);
  EXPECT_STREQ(plain, "name.rpy");
}

TEST(PathHelpers, ExtensionsAndNumberedNames) {
  char out[260];
  EXPECT_TRUE(ChangeExtension(out, "user_data\\表.stgxk411", "erc"));
  EXPECT_STREQ(out, "user_data\\表.erc");
  EXPECT_TRUE(ChangeExtension(out, "user_data\\表.stgxk411", nullptr));
  EXPECT_STREQ(out, "user_data\\表");
  EXPECT_TRUE(ChangeExtension(out, "dir.v2\\name", "x"));  // a dot in a folder counts
  EXPECT_STREQ(out, "dir.x");
  // Without a dot the call fails but still copies the name to out.
  EXPECT_FALSE(ChangeExtension(out, "noext", "x"));
  EXPECT_STREQ(out, "noext");
  std::string longName(250, 'a');
  // The result would be 250 + 1 + 13 = 264 characters, more than a 260-byte buffer holds.
  EXPECT_FALSE(ChangeExtension(out, (longName + ".b").c_str(), "0123456789abc"));

  char ext[32];
  EXPECT_TRUE(GetExtension(ext, sizeof ext, "a.b\\c.stgx_411"));
  EXPECT_STREQ(ext, "stgx_411");
  EXPECT_FALSE(GetExtension(ext, sizeof ext, "none"));
  EXPECT_FALSE(GetExtension(ext, 4, "a.long"));

  // The two numbers are written as one digit each after an underscore, so 1 and 2 give _12 and a
  // 10 is refused.
  EXPECT_TRUE(InsertNumberSuffix(out, "user_data\\replay.rpyxk411", 1, 2));
  EXPECT_STREQ(out, "user_data\\replay_12.rpyxk411");
  EXPECT_FALSE(InsertNumberSuffix(out, "noext", 1, 2));
  EXPECT_FALSE(InsertNumberSuffix(out, "a.b", 10, 2));
  EXPECT_FALSE(InsertNumberSuffix(out, ("a." + std::string(32, 'e')).c_str(), 1, 2));
  // 255 characters, _12 and .b make 260, which leaves no byte for the terminator.
  EXPECT_FALSE(InsertNumberSuffix(out, (longName + "12345.b").c_str(), 1, 2));
}

TEST(BitHelpers, PowersMasksAndIndices) {
  // Only a value with exactly one bit set has an index. The others give 0, as 1 does, so a result
  // of 0 does not prove that bit 0 was set. INT32_MIN is bit 31 alone.
  const std::pair<int, int> indices[] = {{1, 0}, {1024, 10}, {6, 0}, {0, 0}, {-1, 0}, {INT32_MIN, 31}};
  for (auto [v, n] : indices) EXPECT_EQ(GetBitIndex(v), n) << v;
  EXPECT_EQ(GetPowerOfTwo(5), 32);
  EXPECT_EQ(GetPowerOfTwo(0), 2048);
  EXPECT_EQ(GetPowerOfTwo(-3), 2048);
  EXPECT_EQ(GetPowerOfTwo(31), INT32_MIN);
  EXPECT_EQ(GetBitMask(0), 1);
  // The bit number wraps at 32: 33 acts as 1, and -1 below acts as 31.
  EXPECT_EQ(GetBitMask(33), 2);
  EXPECT_EQ(GetBitMask(-1), INT32_MIN);
}

TEST(TextHelpers, CountMbcsChars) {
  // The line feed is not counted: two double-byte characters and two letters make 4.
  EXPECT_EQ(CountMbcsChars("あい\nab"), 4);
  EXPECT_EQ(CountMbcsChars("ｶﾀ"), 2);
  EXPECT_EQ(CountMbcsChars("\x83"), 1);       // dangling lead
  EXPECT_EQ(CountMbcsChars("\x83\x20"), 2);   // lead without a valid trail
  EXPECT_EQ(CountMbcsChars(""), 0);
}

TEST(FileDialogs, OpenClearsThePathAndPassesTheRequest) {
  char path[260] = "old name";
  plat::headless::ScriptFileDialog(true, "\\home\\u\\data\\a.stgxk411");
  // An array keeps the zero bytes inside the filter. Labels and patterns alternate and an empty
  // string ends the list, so two pairs arrive as 4 entries.
  const char filter[] = "ステージ (*.stgxk*)\0*.stgxk*;*.stgx_*\0All\0*.*\0";
  ASSERT_TRUE(ShowOpenDialog(nullptr, path, ".\\user_data", "開く", filter, "stgxk411"));
  EXPECT_STREQ(path, "\\home\\u\\data\\a.stgxk411");
  auto rec = plat::headless::TakeFileDialogs();
  ASSERT_EQ(rec.size(), 1u);
  EXPECT_FALSE(rec[0].request.save);
  EXPECT_EQ(rec[0].request.proposedNameCp932, "");
  EXPECT_EQ(rec[0].request.initialDirCp932, ".\\user_data");
  EXPECT_EQ(rec[0].request.titleCp932, "開く");
  EXPECT_EQ(rec[0].request.defExtCp932, "stgxk411");
  ASSERT_EQ(rec[0].request.filters.size(), 4u);
  EXPECT_EQ(rec[0].request.filters[1], "*.stgxk*;*.stgx_*");

  std::strcpy(path, "kept");
  // The first call used up the scripted answer, so this one is cancelled, and by then the path has
  // been cleared.
  EXPECT_FALSE(ShowOpenDialog(nullptr, path, "", "t", filter, ""));  // cancelled
  EXPECT_STREQ(path, "");
}

TEST(FileDialogs, SaveKeepsTheProposedNameOnlyWhenAsked) {
  char path[260] = "replay_01.rpy";
  // With 1 as the last argument the name is proposed and survives a cancel; with 0 it is cleared
  // before the dialog sees it.
  EXPECT_FALSE(ShowSaveDialog(nullptr, path, "", "保存", "a\0*.a\0", "a", 1));
  EXPECT_STREQ(path, "replay_01.rpy");
  EXPECT_FALSE(ShowSaveDialog(nullptr, path, "", "保存", "a\0*.a\0", "a", 0));
  EXPECT_STREQ(path, "");
  auto rec = plat::headless::TakeFileDialogs();
  ASSERT_EQ(rec.size(), 2u);
  EXPECT_TRUE(rec[0].request.save);
  EXPECT_EQ(rec[0].request.proposedNameCp932, "replay_01.rpy");
  EXPECT_EQ(rec[1].request.proposedNameCp932, "");
}

}  // namespace

namespace {

TEST(FileDialogs, AnUnterminatedBufferIsReadOnlyWithinItsSize) {
  char path[260];
  std::memset(path, 'x', sizeof path);  // no terminator
  EXPECT_FALSE(ShowSaveDialog(nullptr, path, "", "t", "a\0*.a\0", "a", 1));
  auto rec = plat::headless::TakeFileDialogs();
  ASSERT_EQ(rec.size(), 1u);
  EXPECT_EQ(rec[0].request.proposedNameCp932, std::string(259, 'x'));
  char empty[260] = "";
  EXPECT_FALSE(MakeRelativePath(empty));
}

}  // namespace
