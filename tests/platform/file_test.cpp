#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/fault.h"
#include "platform/file.h"
#include "platform/text.h"
#include "support/temp_dir.h"

namespace {

// Program paths are CP932; the tests write them in UTF-8.
std::string Sjis(const std::string& utf8) {
  std::string out;
  EXPECT_TRUE(plat::Utf8ToCp932(utf8, &out)) << utf8;
  return out;
}

TEST(HostPath, DecodesBeforeMappingSeparators) {
  TempDir dir;
  struct Case {
    const char* program;
    const char* host;
  };
  const Case cases[] = {
      {"wave\\ソード.wav", "wave/ソード.wav"},
      {"bmp\\背景＿草原.bmp", "bmp/背景＿草原.bmp"},
      {"data\\通常1-1.stgxk411", "data/通常1-1.stgxk411"},
      {"表\\能.txt", "表/能.txt"},
      {"user_data\\", "user_data/"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(plat::HostPath(Sjis(c.program).c_str()), dir / c.host) << c.program;
  EXPECT_EQ(plat::HostPath(Sjis("\\tmp\\ソ").c_str()), "/tmp/ソ");
}

TEST(HostPath, FallsBackToCaseInsensitiveLookupPerComponent) {
  TempDir dir;
  dir.Write("midi/stage01.mid", "m");
  dir.Write("bmp/Title.bmp", "t");
  EXPECT_EQ(plat::HostPath("MIDI\\stage01.MID"), dir / "midi/stage01.mid");
  EXPECT_EQ(plat::HostPath("bmp\\title.BMP"), dir / "bmp/Title.bmp");
  // An exact match wins; a missing component keeps the rest as written (for new files).
  dir.Write("bmp/title.bmp", "t2");
  EXPECT_EQ(plat::HostPath("bmp\\title.bmp"), dir / "bmp/title.bmp");
  EXPECT_EQ(plat::HostPath("MIDI\\New\\A.mid"), dir / "midi/New/A.mid");
  std::vector<uint8_t> data;
  ASSERT_TRUE(plat::ReadFile("Midi\\STAGE01.mid", &data));
  EXPECT_EQ(std::string(data.begin(), data.end()), "m");
}

TEST(FileLayer, ExistenceAndFolders) {
  TempDir dir;
  dir.Write("data/a.txt", "x");
  EXPECT_TRUE(plat::FileExists("data\\a.txt"));
  EXPECT_FALSE(plat::FileExists("data"));
  EXPECT_TRUE(plat::DirectoryExists("DATA"));
  EXPECT_FALSE(plat::DirectoryExists("data\\a.txt"));
  EXPECT_TRUE(plat::MakeDirectory(Sjis("user_data\\ステージ\\深い").c_str()));
  EXPECT_TRUE(plat::DirectoryExists(Sjis("user_data\\ステージ\\深い").c_str()));
  plat::fault::Arm("file.mkdir");
  EXPECT_FALSE(plat::MakeDirectory("other"));
  EXPECT_TRUE(plat::RemoveFile("data\\a.txt"));
  EXPECT_FALSE(plat::FileExists("data\\a.txt"));
}

TEST(FileLayer, OpenFileAcceptsTextModesAndFails) {
  TempDir dir;
  std::FILE* f = plat::OpenFile("r.txt", "wt");
  ASSERT_NE(f, nullptr);
  std::fputs("one\n", f);
  std::fclose(f);
  f = plat::OpenFile("r.txt", "rt+");
  ASSERT_NE(f, nullptr);
  std::fseek(f, 0, SEEK_END);
  std::fputs("two\n", f);
  std::fclose(f);
  EXPECT_EQ(dir.Read("r.txt"), "one\ntwo\n");
  plat::fault::Arm("file.open");
  EXPECT_EQ(plat::OpenFile("r.txt", "rb"), nullptr);
}

TEST(FileLayer, ReadFileRefusesTooLargeAndFailedReads) {
  TempDir dir;
  dir.Write("big.bin", std::string(100, 'x'));
  std::vector<uint8_t> data = {1, 2, 3};
  EXPECT_FALSE(plat::ReadFile("big.bin", &data, 99));
  EXPECT_EQ(data.size(), 3u);
  EXPECT_TRUE(plat::ReadFile("big.bin", &data, 100));
  EXPECT_EQ(data.size(), 100u);
  plat::fault::Arm("file.read");
  EXPECT_FALSE(plat::ReadFile("big.bin", &data));
  EXPECT_FALSE(plat::ReadFile("missing.bin", &data));
  EXPECT_FALSE(plat::ReadFile("", &data));  // the folder itself
}

TEST(FileLayer, AtomicWriteLeavesTheOldFileOnEveryFailure) {
  TempDir dir;
  dir.Write("save.dat", "old");
  for (const char* f : {"file.open", "file.write", "file.sync", "file.rename"}) {
    plat::fault::Arm(plat::fault::Name::Find(f));
    EXPECT_FALSE(plat::WriteFileAtomic("save.dat", "new!", 4)) << f;
    EXPECT_EQ(dir.Read("save.dat"), "old") << f;
    plat::fault::Reset();
  }
  std::vector<plat::DirEntry> entries;
  ASSERT_TRUE(plat::ListDirectory("", &entries));
  ASSERT_EQ(entries.size(), 1u);  // no temporary file left behind
  ASSERT_TRUE(plat::WriteFileAtomic("SAVE.dat", "new!", 4));  // found case-insensitively
  EXPECT_EQ(dir.Read("save.dat"), "new!");
  ASSERT_TRUE(plat::WriteFileAtomic(Sjis("新しい.dat").c_str(), "", 0));
  EXPECT_EQ(dir.Read("新しい.dat"), "");
  EXPECT_FALSE(plat::WriteFileAtomic("no_folder\\x.dat", "x", 1));
}

TEST(FileLayer, ListsOnlyNamesThatHaveACp932Form) {
  TempDir dir;
  dir.Write("b.txt", "");
  dir.Write("ソード.wav", "");
  dir.Write("smile\xF0\x9F\x98\x80.txt", "");
  dir.Write("a¥b.txt", "");   // would come back as "a\b.txt"
  dir.Write("波〜.txt", "");  // would come back as another file's name, "波～.txt"
  std::filesystem::create_directory(dir / "sub");
  std::vector<plat::DirEntry> entries;
  ASSERT_TRUE(plat::ListDirectory("", &entries));
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].nameCp932, "b.txt");
  EXPECT_FALSE(entries[0].isDirectory);
  EXPECT_EQ(entries[1].nameCp932, "sub");
  EXPECT_TRUE(entries[1].isDirectory);
  EXPECT_EQ(entries[2].nameCp932, Sjis("ソード.wav"));
  EXPECT_FALSE(plat::ListDirectory("missing", &entries));
}

TEST(FileLayer, CurrentDirectoryIsTheBaseInProgramForm) {
  TempDir dir;
  std::string expected = dir.path();
  std::replace(expected.begin(), expected.end(), '/', '\\');
  EXPECT_EQ(plat::CurrentDirectoryCp932(), expected);
  std::filesystem::create_directory(dir / "ゲーム");
  plat::SetBaseDir(dir / "ゲーム");
  EXPECT_EQ(plat::CurrentDirectoryCp932(), expected + Sjis("\\ゲーム"));
}

}  // namespace
