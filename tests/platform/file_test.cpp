/*
 * Checks the file layer against a real temporary directory: path mapping, opening and reading,
 * listing, and atomic replacement. Calls into the layer take CP932 paths with backslashes,
 * resolved against a base directory that TempDir sets, while the checks look at the disk through
 * UTF-8 host paths. Failures are provoked in two ways, by arming a named fault or by real
 * conditions such as mode bits, a file size limit or a FIFO. After a failed write the tests look
 * both at the old contents and for leftover temporary files.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <future>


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
  // In CP932, ソ is the bytes 83 5C and 表 is 95 5C, and 5C alone is the backslash. Replacing
  // separators in the raw bytes would split these characters, so the text has to be decoded first.
  // The last row shows that a trailing separator survives.
  const Case cases[] = {
      {"wave\\ソード.wav", "wave/ソード.wav"},
      {"bmp\\背景＿草原.bmp", "bmp/背景＿草原.bmp"},
      {"data\\通常1-1.stgxk411", "data/通常1-1.stgxk411"},
      {"表\\能.txt", "表/能.txt"},
      {"user_data\\", "user_data/"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(plat::HostPath(Sjis(c.program).c_str()), dir / c.host) << c.program;
  // A leading backslash makes the path absolute, so the base directory is not put in front.
  EXPECT_EQ(plat::HostPath(Sjis("\\tmp\\ソ").c_str()), "/tmp/ソ");
}

TEST(HostPath, FallsBackToCaseInsensitiveLookupPerComponent) {
  TempDir dir;
  dir.Write("midi/stage01.mid", "m");
  dir.Write("bmp/Title.bmp", "t");
  // Each component is matched on its own: "MIDI" finds midi, then "stage01.MID" finds stage01.mid
  // inside it.
  EXPECT_EQ(plat::HostPath("MIDI\\stage01.MID"), dir / "midi/stage01.mid");
  EXPECT_EQ(plat::HostPath("bmp\\title.BMP"), dir / "bmp/Title.bmp");
  // An exact match wins; a missing component keeps the rest as written (for new files).
  dir.Write("bmp/title.bmp", "t2");
  EXPECT_EQ(plat::HostPath("bmp\\title.bmp"), dir / "bmp/title.bmp");
  // The existing folder is still matched to midi although "New" is missing, so a new file lands
  // there and not in a second folder named MIDI.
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
  // Creates both missing levels in one call.
  EXPECT_TRUE(plat::MakeDirectory(Sjis("user_data\\ステージ\\深い").c_str()));
  EXPECT_TRUE(plat::DirectoryExists(Sjis("user_data\\ステージ\\深い").c_str()));
  plat::fault::Arm("file.mkdir");
  EXPECT_FALSE(plat::MakeDirectory("other"));
  EXPECT_TRUE(plat::RemoveFile("data\\a.txt"));
  EXPECT_FALSE(plat::FileExists("data\\a.txt"));
}

TEST(FileLayer, OpenFileAcceptsTextModesAndFails) {
  TempDir dir;
  // The "t" is accepted but translates nothing: the bytes read back below have bare "\n" line
  // ends. "rt+" must open for update without truncating, or the first line would be lost.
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
  // The file exists and was just opened, so a null result can only come from the fault.
  plat::fault::Arm("file.open");
  EXPECT_EQ(plat::OpenFile("r.txt", "rb"), nullptr);
}

TEST(FileLayer, ReadFileRefusesTooLargeAndFailedReads) {
  TempDir dir;
  dir.Write("big.bin", std::string(100, 'x'));
  // Three bytes are put in beforehand so that a refused read can be seen to leave the vector
  // alone. The limit is inclusive: a 100-byte file fails at 99 and passes at 100.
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
  // One fault for each step of the write, in order. The old file must survive them all, including
  // a rename that fails after the new data is complete. Reset keeps an earlier fault from hiding
  // the next step, and Find is needed because f is not a literal.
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
  // Zero bytes is a valid write that creates an empty file, whereas a missing parent folder is an
  // error and is not created.
  ASSERT_TRUE(plat::WriteFileAtomic(Sjis("新しい.dat").c_str(), "", 0));
  EXPECT_EQ(dir.Read("新しい.dat"), "");
  EXPECT_FALSE(plat::WriteFileAtomic("no_folder\\x.dat", "x", 1));
}

TEST(FileLayer, AtomicWriteKeepsATargetTheUserMadeReadOnly) {
  TempDir dir;
  // Renaming over a file needs write permission on its folder, not on the file, so rename alone
  // would replace a read-only target. The refusal therefore has to come from a check of the target
  // itself. None of these modes has a write bit; 0555 shows that execute bits do not count as one.
  for (mode_t mode : {0444, 0400, 0555}) {
    SCOPED_TRACE(mode);
    dir.Write("Boot.dat", "old");
    ASSERT_EQ(chmod((dir / "Boot.dat").c_str(), mode), 0);
    EXPECT_FALSE(plat::WriteFileAtomic("Boot.dat", "new!", 4));
    EXPECT_EQ(dir.Read("Boot.dat"), "old");
    struct stat st;
    ASSERT_EQ(stat((dir / "Boot.dat").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, mode);
    std::vector<plat::DirEntry> entries;
    ASSERT_TRUE(plat::ListDirectory("", &entries));
    EXPECT_EQ(entries.size(), 1u);
    // Makes the file writable again so that the next round can write "old" into it.
    chmod((dir / "Boot.dat").c_str(), 0644);
  }
  // A writable one is still replaced, keeping its mode.
  ASSERT_EQ(chmod((dir / "Boot.dat").c_str(), 0640), 0);
  ASSERT_TRUE(plat::WriteFileAtomic("Boot.dat", "new!", 4));
  EXPECT_EQ(dir.Read("Boot.dat"), "new!");
}

TEST(FileLayer, AtomicWriteRemovesOnlyItsOwnStaleTemporaries) {
  TempDir dir;
  // A leftover is removed when its name is the target's, then ".tmp-" and exactly six letters or
  // digits, and it is old enough. The rows break one condition at a time.
  struct Case {
    const char* name;
    bool old;
    bool removed;
  };
  const Case cases[] = {
      {"save.dat.tmp-AbC123", true, true},
      {"save.dat.tmp-000000", true, true},
      {"save.dat.tmp-Zz9999", false, false},   // young: may be another write in progress
      {"save.dat.tmp-abc", true, false},       // not our naming
      {"save.dat.tmp-Ab!123", true, false},
      {"save.dat.tmp-AbC1234", true, false},
      {"save.dat.tmp-XYZ123.bak", true, false},
      {"other.dat.tmp-AbC123", true, false},   // another target's
      {"save.dat", false, false},
  };
  for (const Case& c : cases) {
    dir.Write(c.name, "x");
    if (c.old) {
      // Sets access and modification times two minutes back, which counts as stale; files left
      // alone are seconds old.
      struct timespec times[2] = {{time(nullptr) - 120, 0}, {time(nullptr) - 120, 0}};
      ASSERT_EQ(utimensat(AT_FDCWD, (dir / c.name).c_str(), times, 0), 0);
    }
  }
  // The name fits the pattern and the folder is aged as well, so only its type keeps it from being
  // removed.
  std::filesystem::create_directory(dir / "save.dat.tmp-Dir123");  // a folder is never removed
  struct timespec times[2] = {{time(nullptr) - 120, 0}, {time(nullptr) - 120, 0}};
  utimensat(AT_FDCWD, (dir / "save.dat.tmp-Dir123").c_str(), times, 0);
  ASSERT_TRUE(plat::WriteFileAtomic("save.dat", "new", 3));
  for (const Case& c : cases) EXPECT_EQ(!std::filesystem::exists(dir / c.name), c.removed) << c.name;
  EXPECT_TRUE(std::filesystem::is_directory(dir / "save.dat.tmp-Dir123"));
  EXPECT_EQ(dir.Read("save.dat"), "new");
}

TEST(FileLayer, WritePastTheFileSizeLimitFailsInsteadOfKillingTheProcess) {
  TempDir dir;
  dir.Write("Record.rec", "old");
  // The limit is lowered in a child because it applies to the whole process and an unprivileged
  // one cannot raise its hard limit again. Writing past it raises SIGXFSZ, which ends a process by
  // default, so a normal exit shows that the signal was dealt with.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    struct rlimit limit = {1024, 1024};
    setrlimit(RLIMIT_FSIZE, &limit);
    std::string big(4096, 'n');
    bool failed = !plat::WriteFileAtomic("Record.rec", big.data(), big.size());
    // _exit skips destructors and exit handlers, so the child does not tear down the TempDir that
    // the parent still inspects. Code 3 marks a failed check, as opposed to death by signal.
    _exit(failed && dir.Read("Record.rec") == "old" ? 0 : 3);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(dir.Read("Record.rec"), "old");
  std::vector<plat::DirEntry> entries;
  ASSERT_TRUE(plat::ListDirectory("", &entries));
  EXPECT_EQ(entries.size(), 1u);  // the partial temporary file went too
}

// A FIFO, a device and a folder named like a data file: "cannot open", at once.
TEST(FileLayer, OpensOnlyRegularFiles) {
  TempDir dir;
  ASSERT_EQ(mkfifo((dir / "fifo.stgxk411").c_str(), 0600), 0);
  // The link is judged by what it points to. Reading /dev/zero would never reach an end, and
  // opening a FIFO for reading waits until a writer appears.
  std::filesystem::create_symlink("/dev/zero", dir / "device.stgxk411");
  std::filesystem::create_directory(dir / "folder.stgxk411");
  dir.Write("plain.stgxk411", "data");
  for (const char* name : {"fifo.stgxk411", "device.stgxk411", "folder.stgxk411"}) {
    SCOPED_TRACE(name);
    // Runs on another thread so that a blocking open shows up as a timeout and does not hang the
    // test.
    auto attempt = std::async(std::launch::async, [name] {
      int opened = 0;
      for (const char* mode : {"rb", "rt+"}) {
        if (std::FILE* f = plat::OpenFile(name, mode)) {
          ++opened;
          std::fclose(f);
        }
      }
      std::vector<uint8_t> data;
      return opened + (plat::ReadFile(name, &data) ? 1 : 0);
    });
    bool blocked = false;
    // Loops because each of the three opens could block in turn. Without a release, the future
    // from std::async would wait forever in its destructor. O_NONBLOCK makes the write end fail at
    // once when no reader is waiting.
    while (attempt.wait_for(std::chrono::seconds(2)) != std::future_status::ready) {
      blocked = true;  // let the reader go by opening the other end
      int w = ::open((dir / name).c_str(), O_WRONLY | O_NONBLOCK);
      if (w >= 0) close(w);
    }
    EXPECT_FALSE(blocked);
    EXPECT_EQ(attempt.get(), 0);
  }
  std::vector<uint8_t> data;
  ASSERT_TRUE(plat::ReadFile("plain.stgxk411", &data));
  EXPECT_EQ(std::string(data.begin(), data.end()), "data");
  std::FILE* f = plat::OpenFile("new.txt", "wt");  // writing makes a regular file as before
  ASSERT_NE(f, nullptr);
  std::fclose(f);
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
  // Three of the six entries remain. A name must survive conversion to CP932 and back unchanged,
  // or opening the listed name would miss the file. Order follows the CP932 bytes, with folders
  // mixed in: "b", "s", then 83 for ソ.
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
  // The reported directory follows the base and carries no trailing separator, so callers add
  // their own before a name.
  plat::SetBaseDir(dir / "ゲーム");
  EXPECT_EQ(plat::CurrentDirectoryCp932(), expected + Sjis("\\ゲーム"));
}

}  // namespace
