/*
 * Checks the layout, limits and failure handling of two kinds of record file: the table of 402
 * values in user_data/Record.rec and the four-byte best score kept beside a stage. The tests
 * mostly write through the writer, look at the raw bytes in the temporary directory, then read
 * back and compare whole structs. Failures come from armed faults, file modes and a process limit,
 * and are judged by the return value, the box text and the close requests. The rest covers the
 * record name taken from a stage path, deep copies of items, and version parsing.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/fault.h"
#include "stage/records.h"
#include "stage/stage_fixture.h"

namespace {

using Records = StageTest;

// The file is a four-byte tag and then 402 four-byte values: 4 + 402 * 4 = 1612.
TEST_F(Records, RecordTableRoundTripsAll402Values) {
  RecordTable t;
  for (int i = 0; i < kRecordEntries; ++i) {
    t.nWorldBest[i] = 1000 + i;
    t.nHellBest[i] = -i;
    // The two flag patterns differ, so swapped arrays would show: entry 1 gives 1 and 0, entry 2
    // gives 0 and 1.
    t.nWorldCleared[i] = i & 1;
    t.nHellCleared[i] = (i & 2) >> 1;
  }
  // Both counts lie within 1 to 100, the range a read allows, so the tables can compare equal at
  // the end.
  t.nWorldsOpen = 17;
  t.nHellOpen = 100;
  ASSERT_EQ(WriteRecordFile(t), 1);
  std::string bytes = dir_.Read("user_data/Record.rec");
  ASSERT_EQ(bytes.size(), 1612u);
  // The explicit length keeps the NUL, which is the tag's fourth byte.
  EXPECT_EQ(bytes.substr(0, 4), std::string("411\0", 4));
  int32_t open;
  // Two hundred values come before the open counts: 4 + 200 * 4 = 804.
  std::memcpy(&open, bytes.data() + 804, 4);
  EXPECT_EQ(open, 17);
  std::memcpy(&open, bytes.data() + 808, 4);
  EXPECT_EQ(open, 100);
  RecordTable back;
  ASSERT_EQ(ReadRecordFile(back), 1);
  EXPECT_TRUE(back == t);
}

TEST_F(Records, MissingShortOrOutOfRangeRecordFiles) {
  RecordTable t;
  // A marker: a missing file must leave the caller's table alone, unlike a short one, which
  // overwrites it.
  t.nWorldBest[3] = 55;
  EXPECT_EQ(ReadRecordFile(t), 0);  // missing: kept
  EXPECT_EQ(t.nWorldBest[3], 55);

  RecordTable wide;
  wide.nWorldsOpen = 5000;
  wide.nHellOpen = -4;
  ASSERT_EQ(WriteRecordFile(wide), 1);
  ASSERT_EQ(ReadRecordFile(t), 1);
  EXPECT_EQ(t.nWorldsOpen, 100);
  EXPECT_EQ(t.nHellOpen, 1);
}

// A short file used to read as all defaults and be replaced by them at the next write: the user's progress
// was gone. Now the values it holds whole are read, and the write keeps the short file as its ".bak".
TEST_F(Records, AShortRecordFileKeepsWhatItHoldsAndIsKeptBesideTheNewOne) {
  RecordTable full;
  for (int i = 0; i < kRecordEntries; ++i) {
    full.nWorldBest[i] = 500 + i;
    full.nHellBest[i] = 700 + i;
    full.nWorldCleared[i] = 1;
    full.nHellCleared[i] = 1;
  }
  full.nWorldsOpen = 40;
  full.nHellOpen = 30;
  std::vector<uint8_t> bytes = SerializeRecordTable(full);
  const std::string whole(bytes.begin(), bytes.end());
  static_assert(sizeof(RecordTable) == 402 * 4, "the table's values in file order");
  // 0 and 3 cut the tag itself, 4 and 7 hold no whole value, 808 ends between the two open counts,
  // and 1610 and 1611 both lose just the last value.
  for (size_t n : {size_t{0}, size_t{3}, size_t{4}, size_t{7}, size_t{808}, size_t{1610}, size_t{1611}}) {
    SCOPED_TRACE(n);
    dir_.Write("user_data/Record.rec", whole.substr(0, n));
    RecordTable want;
    // Whole values after the tag: 808 gives 201, 1611 gives 401. Below 4 the unsigned subtraction
    // would wrap, hence the separate case.
    size_t held = n < 4 ? 0 : (n - 4) / 4;
    std::memcpy(static_cast<void*>(&want), whole.data() + 4, held * 4);
    want.nWorldsOpen = ClampOpenCount(want.nWorldsOpen);
    want.nHellOpen = ClampOpenCount(want.nHellOpen);
    RecordTable t;
    // A stale value that has to vanish even when the file holds nothing: the reader returns 0 here
    // but still replaces the table.
    t.nWorldBest[0] = -99;
    EXPECT_EQ(ReadRecordFile(t), 0);
    EXPECT_TRUE(t == want);

    t.nHellCleared[kRecordEntries - 1] = 1;
    ASSERT_EQ(WriteRecordFile(t), 1);
    EXPECT_EQ(dir_.Read("user_data/Record.rec.bak"), whole.substr(0, n));
    EXPECT_EQ(dir_.Read("user_data/Record.rec").size(), kRecordFileSize);
    // A whole file is replaced without a copy: the ".bak" still holds the short one.
    ASSERT_EQ(WriteRecordFile(full), 1);
    EXPECT_EQ(dir_.Read("user_data/Record.rec.bak"), whole.substr(0, n));
  }
}

TEST_F(Records, AFailedWriteShowsAnErrorKeepsTheOldFileAndDoesNotClose) {
  RecordTable t;
  t.nWorldBest[0] = 9;
  ASSERT_EQ(WriteRecordFile(t), 1);
  std::string before = dir_.Read("user_data/Record.rec");
  t.nWorldBest[0] = 10;
  // Armed after one good write, so that there is an old file to keep.
  plat::fault::Arm("file.write");
  EXPECT_EQ(WriteRecordFile(t), 0);
  EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{"user_data\\Record.rec の書き込みに失敗！"});
  EXPECT_EQ(dir_.Read("user_data/Record.rec"), before);
  EXPECT_EQ(TakeCloseRequests(), 0);
}

// The user's own refusals of a write: a file made read-only, a file-size limit. Both keep the
// file whole and show the usual write-failure box; neither ends the program.
TEST_F(Records, ReadOnlyOrSizeLimitedRecordFileIsKeptWithTheWriteFailureBox) {
  RecordTable t;
  t.nWorldBest[0] = 9;
  ASSERT_EQ(WriteRecordFile(t), 1);
  const std::string before = dir_.Read("user_data/Record.rec");
  const std::string file = dir_ / "user_data/Record.rec";
  t.nWorldBest[0] = 10;

  ASSERT_EQ(chmod(file.c_str(), 0444), 0);
  EXPECT_EQ(WriteRecordFile(t), 0);
  EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{"user_data\\Record.rec の書き込みに失敗！"});
  EXPECT_EQ(dir_.Read("user_data/Record.rec"), before);
  EXPECT_EQ(TakeCloseRequests(), 0);
  // Writable again, so a refusal in the child can come from the size limit alone.
  ASSERT_EQ(chmod(file.c_str(), 0644), 0);

  // A lowered hard limit cannot be raised again without privilege, so it is set in a child and the
  // test process keeps its own.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    struct rlimit limit = {1000, 1000};  // the file is 1,612 bytes
    setrlimit(RLIMIT_FSIZE, &limit);
    bool refused = WriteRecordFile(t) == 0;
    bool boxed = TakeBoxTexts() == std::vector<std::string>{"user_data\\Record.rec の書き込みに失敗！"};
    // The exit code carries the result, since a failed expectation in the child would not reach
    // the parent. _exit also skips the exit handlers and the fixture's teardown, which belong to
    // the parent.
    _exit(refused && boxed ? 0 : 3);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // Writing past the limit raises SIGXFSZ, which ends a process by default. A normal exit shows
  // that the write failed with an error instead.
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(dir_.Read("user_data/Record.rec"), before);
}

// The extension goes but its dot stays, and is added where there was none. A "-1" in the file name
// marks a series and cuts the name there whatever follows, so "abc-10" gives "abc."; a "-1" in a
// directory does not count.
TEST_F(Records, RecordNamesAndSeries) {
  struct Case {
    const char* path;
    const char* name;
    int series;
  } cases[] = {
      {"stage-1.stgxk411", "stage.", 1},
      {"stage-2.stgxk411", "stage-2.", 0},
      {"abc-10.stgxk411", "abc.", 1},
      {"my-1x-2.stgxk411", "my.", 1},
      {"abc.stgxk411", "abc.", 0},
      {"user_data\\stgx\\a-1\\x.stgxk411", "user_data\\stgx\\a-1\\x.", 0},
      {"user_data\\stgx\\a-1\\b-1.stgxk411", "user_data\\stgx\\a-1\\b.", 1},
      {"noext", "noext.", 0},
      {"user_data\\ソ-1.stgxk411", "user_data\\ソ.", 1},  // ソ ends in the byte of '\'
      {"user_data\\ソ\\z.stgxk411", "user_data\\ソ\\z.", 0},
  };
  for (const Case& c : cases) {
    CurrentFiles f;
    // Neither 0 nor 1, so a call that left the flag unset would fail in both kinds of case.
    f.bSeries = 7;
    std::strcpy(f.szRecordName, c.path);
    SetStageRecordName(f);
    EXPECT_STREQ(f.szRecordName, c.name) << c.path;
    EXPECT_EQ(f.bSeries, c.series) << c.path;
  }
}

TEST_F(Records, PerStageRecordIsFourBytesBesideTheStage) {
  CurrentFiles f;
  std::strcpy(f.szRecordName, "user_data\\stgx\\abc-1.stgxk411");
  SetStageRecordName(f);
  char path[260];
  StageRecordPath(f, path);
  EXPECT_STREQ(path, "user_data\\stgx\\abc.erc");
  EXPECT_EQ(ReadStageRecord(f), 0);
  f.nBestScore = 123456;
  ASSERT_EQ(WriteStageRecord(f), 1);
  std::string bytes = dir_.Read("user_data/stgx/abc.erc");
  // 123456 is 0x0001E240, stored with the low byte first.
  EXPECT_EQ(bytes, std::string("\x40\xE2\x01\x00", 4));
  f.nBestScore = 0;
  ASSERT_EQ(ReadStageRecord(f), 1);
  EXPECT_EQ(f.nBestScore, 123456);
  // Two bytes are less than one score, so the read reports failure.
  dir_.Write("user_data/stgx/abc.erc", "ab");
  EXPECT_EQ(ReadStageRecord(f), 0);
}

// The record name is cut to fit "erc" on a whole character (the cut used to halve one).
TEST_F(Records, ALongRecordNameIsCutOnAWholeCharacter) {
  CurrentFiles f;
  // A 260-byte path leaves 256 bytes for the name after "erc" and its NUL. Byte 256 would be the
  // first half of the character at offset 255, so the cut falls back to 255.
  std::memset(f.szRecordName, 'a', 255);
  std::memcpy(f.szRecordName + 255, "\x82\xa0.", 3);
  f.szRecordName[258] = 0;
  char path[260];
  StageRecordPath(f, path);
  EXPECT_EQ(std::string(path), std::string(255, 'a') + "erc");
}

TEST_F(Records, CopiesOwnTheirTexts) {
  auto source = std::make_unique<ItemData>();
  source->cGraphic = 4;
  SetMessage(*source, "abc");
  ItemData copy;
  // The target already holds a text, so the copy has to replace it and not just fill an empty
  // item.
  SetMessage(copy, "old text, released");
  ASSERT_TRUE(CopyItemData(copy, *source));
  EXPECT_NE(copy.message.data(), source->message.data());
  std::unique_ptr<ItemData> slot;
  ASSERT_TRUE(CopyItemToBuffer(slot, *source));
  ASSERT_TRUE(CopyItemToBuffer(slot, *source));  // replacing a held copy frees the old one
  Cell cellCopy;
  cellCopy.item = *source;
  source.reset();  // the source and its text go: every copy must still read its own bytes
  // The size counts the terminating NUL.
  EXPECT_EQ(copy.message.size(), 4u);
  EXPECT_STREQ(copy.message.c_str(), "abc");
  EXPECT_EQ(copy.cGraphic, 4);
  EXPECT_STREQ(slot->message.c_str(), "abc");
  EXPECT_STREQ(cellCopy.item.message.c_str(), "abc");

  std::unique_ptr<CharaData> chara;
  CharaData c;
  c.action[3].cKind = 2;
  ASSERT_TRUE(CopyCharaToBuffer(chara, c));
  EXPECT_TRUE(*chara == c);

  plat::fault::Arm("stage.alloc");
  ItemData failed;
  EXPECT_FALSE(CopyItemToBuffer(slot, copy));
  // A failed copy leaves the slot empty: the item it held before is gone too.
  EXPECT_EQ(slot, nullptr);
  EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{"メモリが不足しています！"});
  // Running out of memory asks the program to close, whereas a failed record write does not.
  EXPECT_EQ(TakeCloseRequests(), 1);
}

// A leading space is skipped and the first non-digit ends the number, so "9x99" gives 9 and "a1"
// gives 0. "1234" has no terminator, so the parser must stop after four bytes by itself.
TEST(RecordVersion, LeadingDigitsWithinFourBytes) {
  struct Case {
    const char v[4];
    int want;
  } cases[] = {{{'4', '1', '1', 0}, 411}, {{'0', '9', '5', 0}, 95}, {{'1', '2', '3', '4'}, 1234},
               {{'9', 'x', '9', '9'}, 9}, {{'a', '1', 0, 0}, 0},     {{' ', '9', '6', 0}, 96}};
  for (const Case& c : cases) EXPECT_EQ(VersionNumber(c.v), c.want);
}

}  // namespace
