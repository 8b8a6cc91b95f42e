#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/fault.h"
#include "stage/param_schema.h"
#include "stage/records.h"
#include "stage/stage_fixture.h"
#include "stage/stage_samples.h"

namespace {

class StageFile : public StageTest {
 protected:
  void WriteBytes(const std::string& rel, const std::vector<uint8_t>& bytes) {
    dir_.Write(rel, std::string(bytes.begin(), bytes.end()));
  }
  std::vector<uint8_t> ReadBytes(const std::string& rel) {
    std::string s = dir_.Read(rel);
    return std::vector<uint8_t>(s.begin(), s.end());
  }
  // Reads into the globals (and the log when given); true on success.
  bool Read(const char* path, std::vector<uint32_t>* log = nullptr, bool editor = false) {
    return ReadStageFile(StageGlobals(log), path, editor) == 1;
  }
};

int32_t I32At(const std::vector<uint8_t>& b, size_t at) {
  int32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}
void PutI32(std::vector<uint8_t>& b, size_t at, int32_t v) { std::memcpy(b.data() + at, &v, 4); }

// Offsets in the file of a rich stage (charas: the enemy at (20, 3), then the hero at (1, 13); the
// first item at (2, 2)): its header, the chara and item entry counts, the first item entry's record.
struct RichLayout {
  size_t header, charaCount, itemCount, firstItem;
};
RichLayout LayoutOf(const StageSnapshot& s) {
  ByteWriter section;
  WritePaletteSection(section, s.pal.palette, s.pal.blockNames, s.pal.charaNames, s.pal.itemNames);
  ByteWriter charas;
  WriteCharaRecord(charas, s.grid[20 + 3 * 32].chara);
  WriteCharaRecord(charas, s.grid[1 + 13 * 32].chara);
  RichLayout at;
  at.header = 4 + section.Size();
  at.charaCount = at.header + kHeaderBytes + kBlockBytes * s.grid.size();
  at.itemCount = at.charaCount + 4 + 8 + charas.Size();
  at.firstItem = at.itemCount + 4 + 4;
  return at;
}

TEST_F(StageFile, SizesOfAFreshStageAPaletteAndTheConfig) {
  std::memset(g_BlockNames, 0, sizeof g_BlockNames);
  ASSERT_EQ(WriteStageFile(g_StageHeader, g_StageGrid, g_Palette, g_BlockNames, g_CharaNames, g_ItemNames, nullptr,
                           "user_data\\stgx\\new.stgxk411"),
            1);
  EXPECT_EQ(dir_.Read("user_data/stgx/new.stgxk411").size(), 20604u);
  ASSERT_EQ(SavePaletteFile(g_Palette, g_BlockNames, g_CharaNames, g_ItemNames, kDefaultPalettePath), 1);
  EXPECT_EQ(dir_.Read("user_data/pltx/default.pltxk").size(), 12419u);
  EditConfig config;
  std::strcpy(config.szDefaultPalette, kDefaultPalettePath);
  ASSERT_EQ(WriteEditConfig(config, kEditConfigPath), 1);
  EXPECT_EQ(dir_.Read("user_data/EditConfig.edtxk").size(), 296u);
}

TEST_F(StageFile, RichStageRoundTripsByteForByte) {
  StageSnapshot rich = RichStage();
  std::vector<uint32_t> log = {0, 0x00010004u, 0xFFFFFFFFu, 7};
  const std::vector<uint32_t>* logs[] = {nullptr, &log};
  for (const std::vector<uint32_t>* withLog : logs) {
    std::vector<uint8_t> first = rich.Bytes(withLog);
    const char* path = withLog ? "r.rplxk411" : "r.stgxk411";
    WriteBytes(path, first);
    std::vector<uint32_t> readLog = {99};
    ASSERT_TRUE(Read(path, withLog ? &readLog : nullptr));
    StageSnapshot back = StageSnapshot::OfGlobals();
    EXPECT_TRUE(back.header == rich.header);
    EXPECT_TRUE(back.pal == rich.pal);
    if (withLog) {
      EXPECT_EQ(readLog, log);
    }
    EXPECT_EQ(back.Bytes(withLog), first);
  }
  // In memory: everything as written, except what the format does not store.
  const StageHeader& h = g_StageHeader;
  auto at = [&](int x, int y) -> const Cell& { return g_StageGrid[static_cast<size_t>(x + y * h.nWidth)]; };
  auto richAt = [&](int x, int y) -> const Cell& { return rich.grid[static_cast<size_t>(x + y * h.nWidth)]; };
  EXPECT_TRUE(at(1, 13).chara == richAt(1, 13).chara);
  EXPECT_TRUE(at(20, 3).chara == richAt(20, 3).chara);
  EXPECT_TRUE(at(30, 12).item == richAt(30, 12).item);
  EXPECT_TRUE(at(2, 2).item == richAt(2, 2).item);
  EXPECT_TRUE(at(5, 5).chara == CharaData{});  // class 2 without a graphic: not stored
  EXPECT_TRUE(g_UndoGrid.empty());             // not the editor: no undo grid
}

TEST_F(StageFile, PagesListedByTheSlotRuleAndTextsByTheirLength) {
  StageSnapshot rich = RichStage();
  std::vector<uint8_t> bytes = rich.Bytes();
  size_t n1 = LayoutOf(rich).charaCount;
  ASSERT_EQ(I32At(bytes, n1), 2);  // the hero and one other chara; the graphic-0 chara is left out
  // The first entry is the enemy at (20, 3): rows go first.
  EXPECT_EQ(I32At(bytes, n1 + 4), 20 | (3 << 16));
  size_t heroK = n1 + 4 + (4 + kCharaHeadBytes + 4 + 34) + 4 + kCharaHeadBytes;
  EXPECT_EQ(I32At(bytes, heroK), 3);  // pages 0 (kind), 5 (key 5 alone), 11
  EXPECT_EQ(I32At(bytes, heroK + 4), 0);
  EXPECT_EQ(I32At(bytes, heroK + 4 + 34), 5);
  EXPECT_EQ(I32At(bytes, heroK + 4 + 68), 11);

  ByteWriter item;
  WriteItemRecord(item, rich.grid[30 + 12 * 32].item);
  const std::vector<uint8_t>& ib = item.Data();
  EXPECT_EQ(I32At(ib, 16), 4);  // the head's length
  EXPECT_EQ(I32At(ib, 20), 0);  // no memory address goes into the file
  EXPECT_EQ(I32At(ib, kItemHeadBytes), 4);
  EXPECT_EQ(std::memcmp(ib.data() + kItemHeadBytes + 4, "abc", 4), 0);

  ItemData stale;
  stale.cGraphic = 3;
  stale.nMessageLength = 10;  // a length without a text writes no text
  ByteWriter sw;
  WriteItemRecord(sw, stale);
  EXPECT_EQ(I32At(sw.Data(), 16), 0);
  EXPECT_EQ(I32At(sw.Data(), kItemHeadBytes), 0);
  EXPECT_EQ(sw.Size(), kItemHeadBytes + 4 + 4);
}

TEST_F(StageFile, AbsentPagesTakeTheDefaultKeyOfTheirColumn) {
  struct Case {
    int8_t cls;
    int layer;
    int8_t key;
  } cases[] = {{CHARA_HERO, kParamLayerChara, 0}, {CHARA_OTHER, kParamLayerChara, -1},
               {CHARA_NONE, kParamLayerChara, 0}, {0, kParamLayerItem, 0}};
  for (const Case& c : cases) {
    ByteWriter w;
    ActionData listed;
    listed.cKind = 0;
    listed.cKey = 0;  // listed but empty: read as if absent
    listed.cSpeed = 9;
    CharaData ch;
    ch.cClass = c.cls;
    ItemData it;
    if (c.layer == kParamLayerChara) {
      WriteCharaHead(w, ch);
    } else {
      WriteItemHead(w, it, 0);
      w.I32(0);
    }
    w.I32(1);
    w.I32(4);
    WritePage(w, listed);
    ByteReader r(w.Data());
    ActionData pages[kActionPages];
    if (c.layer == kParamLayerChara) {
      ASSERT_TRUE(ReadCharaRecord(r, ch, 411));
      std::copy(std::begin(ch.action), std::end(ch.action), pages);
    } else {
      ASSERT_EQ(ReadItemRecord(r, it), ParseResult::kOk);
      std::copy(std::begin(it.action), std::end(it.action), pages);
    }
    // The reader's short cut for zero pages gives what the schema rule gives.
    ActionData bySchema[kActionPages];
    bySchema[4] = listed;
    DefaultPagesBySchema(bySchema, 1u << 4, c.layer, c.layer == kParamLayerChara ? &ch : nullptr,
                         c.layer == kParamLayerItem ? &it : nullptr);
    for (int s = 0; s < kActionPages; ++s) {
      ActionData want;
      want.cKey = c.key;
      EXPECT_TRUE(pages[s] == want) << "class " << int(c.cls) << " layer " << c.layer << " page " << s;
      EXPECT_TRUE(bySchema[s] == want) << "class " << int(c.cls) << " layer " << c.layer << " page " << s;
    }
  }
}

TEST_F(StageFile, GroupsOfOldVersionsAreRemapped) {
  const int8_t groups[] = {0, 1, 2, 20, 32, 33, 40, 63, 64, 100, -1};
  const int8_t remapped[] = {0, 3, 6, 24, 36, 66, 73, 96, 126, 126, 126};
  const char* versions[] = {"095", "096", "411"};
  for (const char* v : versions) {
    for (size_t i = 0; i < std::size(groups); ++i) {
      CharaData c;
      c.cGroup = groups[i];
      ByteWriter w;
      WriteCharaRecord(w, c);
      ByteReader r(w.Data());
      CharaData back;
      char text[4] = {v[0], v[1], v[2], 0};
      ASSERT_TRUE(ReadCharaRecord(r, back, VersionNumber(text)));
      EXPECT_EQ(back.cGroup, VersionNumber(text) < 96 ? remapped[i] : groups[i]) << v << " " << int(groups[i]);
    }
  }
}

// Every prefix of a stage and of a replay fails and leaves the stage in memory as it was.
TEST_F(StageFile, EveryTruncationFailsAndChangesNothing) {
  StageSnapshot rich = RichStage();
  std::vector<uint32_t> log = {1, 2, 3};
  std::vector<uint8_t> replay = rich.Bytes(&log);
  size_t stageSize = rich.Bytes().size();
  StageFileData d;
  for (size_t n = 0; n < replay.size(); ++n) {
    EXPECT_NE(ParseStageFile(replay.data(), n, true, false, &d), ParseResult::kOk) << n;
  }
  // Read as a stage, the replay loads once the stage part is whole: the tail is not read.
  for (size_t n = stageSize - 64; n < replay.size(); ++n) {
    EXPECT_EQ(ParseStageFile(replay.data(), n, false, false, &d) == ParseResult::kOk, n >= stageSize) << n;
  }
  StageSnapshot before = StageSnapshot::OfGlobals();
  for (size_t n = 0; n < replay.size(); n += 211) {
    WriteBytes("cut.rplxk411", std::vector<uint8_t>(replay.begin(), replay.begin() + n));
    std::vector<uint32_t> readLog = {42};
    EXPECT_FALSE(Read("cut.rplxk411", &readLog, true)) << n;
    EXPECT_EQ(readLog, std::vector<uint32_t>{42});
    EXPECT_TRUE(StageSnapshot::OfGlobals() == before) << n;
  }
  EXPECT_FALSE(Read("missing.stgxk411"));
  EXPECT_TRUE(StageSnapshot::OfGlobals() == before);
  EXPECT_TRUE(TakeBoxTexts().empty());
  EXPECT_EQ(TakeCloseRequests(), 0);
}

TEST_F(StageFile, DamagedCountsSizesAndLengthsAreRefused) {
  StageSnapshot rich = RichStage();
  std::vector<uint32_t> log = {5, 6};
  std::vector<uint8_t> good = rich.Bytes(&log);
  RichLayout at = LayoutOf(rich);
  size_t header = at.header;
  size_t n1 = at.charaCount;
  size_t enemyK = n1 + 4 + 4 + kCharaHeadBytes;
  size_t enemySlot = enemyK + 4;
  size_t n2 = at.itemCount;
  size_t firstItemL = at.firstItem + kItemHeadBytes;  // the item at (2, 2)
  size_t logCount = good.size() - 4 - 4 * log.size();
  ASSERT_EQ(I32At(good, n2), 2);
  ASSERT_EQ(I32At(good, logCount), 2);
  struct Case {
    const char* what;
    size_t at;
    int32_t value;
  } cases[] = {
      {"palette pages 13", 4 + 6240 + 1040 + kCharaHeadBytes, 13},
      {"palette pages -1", 4 + 6240 + 1040 + kCharaHeadBytes, -1},
      {"width 48", header + 8, 48},
      {"width 16", header + 8, 16},
      {"width 1024", header + 8, 1024},
      {"width shift", header + 12, 6},
      {"height 14", header + 20, 14},
      {"height 513", header + 20, 513},
      {"height huge", header + 20, 0x7FFFFFFF},
      {"chara count -1", n1, -1},
      {"chara count beyond the grid", n1, 32 * 15 + 1},
      {"chara count huge", n1, 0x7FFFFFFF},
      {"pages 13", enemyK, 13},
      {"slot 12", enemySlot, 12},
      {"slot -1", enemySlot, -1},
      {"item count -5", n2, -5},
      {"text length -1", firstItemL, -1},
      {"text length past the end", firstItemL, 1 << 30},
      {"word count -1", logCount, -1},
      {"word count past the end", logCount, 3},
      {"word count huge", logCount, 0x40000000},
  };
  StageSnapshot before = StageSnapshot::OfGlobals();
  std::vector<uint32_t> readLog = {42};
  for (const Case& c : cases) {
    std::vector<uint8_t> bad = good;
    PutI32(bad, c.at, c.value);
    StageFileData d;
    EXPECT_EQ(ParseStageFile(bad.data(), bad.size(), true, true, &d), ParseResult::kBad) << c.what;
    WriteBytes("bad.rplxk411", bad);
    EXPECT_FALSE(Read("bad.rplxk411", &readLog, true)) << c.what;
    EXPECT_TRUE(StageSnapshot::OfGlobals() == before) << c.what;
    EXPECT_EQ(readLog, std::vector<uint32_t>{42});
  }
  EXPECT_TRUE(TakeBoxTexts().empty());
}

TEST_F(StageFile, AStageAsAReplayFailsAndAReplayAsAStageLoads) {
  StageSnapshot rich = RichStage();
  WriteBytes("s.stgxk411", rich.Bytes());
  std::vector<uint32_t> log = {1, 2, 3, 4, 5};
  WriteBytes("r.rplxk411", rich.Bytes(&log));
  std::vector<uint32_t> readLog;
  EXPECT_FALSE(Read("s.stgxk411", &readLog));
  EXPECT_TRUE(Read("r.rplxk411"));
  EXPECT_TRUE(g_StageHeader == rich.header);
  EXPECT_TRUE(Read("r.rplxk411", &readLog));
  EXPECT_EQ(readLog, log);
}

TEST_F(StageFile, EntriesOutsideTheGridOrTwiceForOneCell) {
  SetLogFile(1, "log.txt");
  g_LogStarted = 0;
  StageSnapshot s = RichStage();
  std::vector<uint8_t> bytes = s.Bytes();
  RichLayout at = LayoutOf(s);
  // The enemy's entry points below the grid; both items name the cell (2, 2).
  PutI32(bytes, at.charaCount + 4, 20 | (400 << 16));
  ByteWriter firstItem;
  WriteItemRecord(firstItem, s.grid[2 + 2 * 32].item);
  PutI32(bytes, at.firstItem + firstItem.Size(), 2 | (2 << 16));
  WriteBytes("odd.stgxk411", bytes);
  ASSERT_TRUE(Read("odd.stgxk411"));
  EXPECT_TRUE(g_StageGrid[0].chara == s.grid[20 + 3 * 32].chara);
  EXPECT_TRUE(g_StageGrid[20 + 3 * 32].chara == CharaData{});
  // The second item replaces the first one whole; its text is owned once.
  EXPECT_TRUE(g_StageGrid[2 + 2 * 32].item == s.grid[30 + 12 * 32].item);
  EXPECT_NE(dir_.Read("log.txt").find("配列外参照"), std::string::npos);
}

TEST_F(StageFile, TextsAndNamesEndInsideTheirFields) {
  StageSnapshot s = RichStage();
  std::memset(s.pal.blockNames[3], 'n', kNameSize);
  std::memset(s.header.szBgmFile, 'm', sizeof s.header.szBgmFile);
  std::vector<uint8_t> bytes = s.Bytes();
  // The goal's "abc" text loses its NUL in the file; an embedded NUL ends a text early.
  ByteWriter firstItem;
  WriteItemRecord(firstItem, s.grid[2 + 2 * 32].item);
  size_t goalText = LayoutOf(s).firstItem + firstItem.Size() + 4 + kItemHeadBytes + 4;
  ASSERT_EQ(std::memcmp(bytes.data() + goalText, "abc", 4), 0);
  bytes[goalText + 3] = 'd';
  WriteBytes("t.stgxk411", bytes);
  ASSERT_TRUE(Read("t.stgxk411"));
  EXPECT_EQ(std::strlen(g_BlockNames[3]), 31u);
  EXPECT_EQ(std::strlen(g_StageHeader.szBgmFile), 259u);
  const ItemData& goal = g_StageGrid[30 + 12 * 32].item;
  EXPECT_STREQ(goal.message.c_str(), "abc");
  EXPECT_EQ(goal.message.size(), 4u);
  bytes[goalText + 1] = 0;
  WriteBytes("t.stgxk411", bytes);
  ASSERT_TRUE(Read("t.stgxk411"));
  EXPECT_EQ(g_StageGrid[30 + 12 * 32].item.message.size(), 2u);
  EXPECT_EQ(g_StageGrid[30 + 12 * 32].item.nMessageLength, 2);
}

// A forced end used to halve a double-byte character, and a lone lead byte at the end of a name ate the
// next character of the message it was shown in. Names, paths and texts now end on a whole character.
TEST_F(StageFile, TextsFromTheFileEndOnAWholeCharacter) {
  StageSnapshot s = RichStage();
  std::memset(s.pal.charaNames[4], 'n', kNameSize);
  std::memcpy(s.pal.charaNames[4] + 30, "\x82\xa0", 2);  // "あ" across the terminator
  std::memset(s.pal.itemNames[2], 0, kNameSize);
  std::memcpy(s.pal.itemNames[2], "ab\x82", 3);  // a lead byte left alone
  std::memset(s.header.szBgmFile, 'm', sizeof s.header.szBgmFile);
  std::memcpy(s.header.szBgmFile + 257, "\x82\xa0m", 3);  // a whole character before the end
  std::vector<uint8_t> bytes = s.Bytes();
  ByteWriter firstItem;
  WriteItemRecord(firstItem, s.grid[2 + 2 * 32].item);
  size_t goalText = LayoutOf(s).firstItem + firstItem.Size() + 4 + kItemHeadBytes + 4;
  std::memcpy(bytes.data() + goalText, "ab\x82\xa0", 4);  // "abあ" without its NUL: the end halves "あ"
  WriteBytes("t.stgxk411", bytes);
  ASSERT_TRUE(Read("t.stgxk411"));
  EXPECT_EQ(std::string(g_CharaNames[4]), std::string(30, 'n'));
  EXPECT_STREQ(g_ItemNames[2], "ab");
  EXPECT_EQ(std::strlen(g_StageHeader.szBgmFile), 259u);
  EXPECT_STREQ(g_StageGrid[30 + 12 * 32].item.message.c_str(), "ab");
  EXPECT_EQ(g_StageGrid[30 + 12 * 32].item.nMessageLength, 3);
}

// A grid that is not W x H used to be written short and reported as saved, giving a file no reader accepts.
TEST_F(StageFile, AGridThatIsNotWidthByHeightIsRefusedWithTheWriteBox) {
  const StageSnapshot rich = RichStage();
  struct Case {
    const char* what;
    long cells;  // cells added to (or taken from) the grid
    int shift;   // added to the width shift
  } cases[] = {{"one short", -1, 0}, {"one over", 1, 0}, {"a row short", -32, 0}, {"empty", -32 * 15, 0},
               {"shift of another width", 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StageSnapshot s = RichStage();
    s.grid.resize(static_cast<size_t>(static_cast<long>(s.grid.size()) + c.cells));
    s.header.nWidthShift += c.shift;
    EXPECT_TRUE(s.Bytes().empty());
    dir_.Write("user_data/stgx/keep.stgxk411", "old");
    EXPECT_EQ(WriteStageFile(s.header, s.grid, s.pal.palette, s.pal.blockNames, s.pal.charaNames, s.pal.itemNames,
                             nullptr, "user_data\\stgx\\keep.stgxk411"),
              0);
    EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{"user_data\\stgx\\keep.stgxk411 の書き込みに失敗！"});
    EXPECT_EQ(dir_.Read("user_data/stgx/keep.stgxk411"), "old");
  }
  EXPECT_FALSE(rich.Bytes().empty());
}

TEST_F(StageFile, ExhaustedMemoryShowsTheLoadMessageAndAsksToClose) {
  StageSnapshot rich = RichStage();
  WriteBytes("m.stgxk411", rich.Bytes());
  StageSnapshot before = StageSnapshot::OfGlobals();
  plat::fault::Arm("stage.alloc", 1, 1);  // the grid (palette entry 4's text comes first)
  EXPECT_FALSE(Read("m.stgxk411"));
  EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{"メモリ不足により、ファイルの読み込みに失敗しました！"});
  EXPECT_EQ(TakeCloseRequests(), 1);
  EXPECT_TRUE(StageSnapshot::OfGlobals() == before);
  plat::fault::Arm("stage.alloc");  // palette entry 4's text
  EXPECT_FALSE(Read("m.stgxk411"));
  EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{"メモリが不足しています！"});
  EXPECT_EQ(TakeCloseRequests(), 1);
  EXPECT_TRUE(StageSnapshot::OfGlobals() == before);
}

TEST_F(StageFile, AFailedWriteKeepsTheOldFileAndTheProgramGoesOn) {
  StageSnapshot rich = RichStage();
  WriteBytes("user_data/stgx/keep.stgxk411", rich.Bytes());
  plat::fault::Arm("file.write");
  EXPECT_EQ(WriteStageFile(g_StageHeader, g_StageGrid, g_Palette, g_BlockNames, g_CharaNames, g_ItemNames, nullptr,
                           "user_data\\stgx\\keep.stgxk411"),
            0);
  EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{"user_data\\stgx\\keep.stgxk411 の書き込みに失敗！"});
  EXPECT_EQ(TakeCloseRequests(), 0);
  EXPECT_EQ(ReadBytes("user_data/stgx/keep.stgxk411"), rich.Bytes());
}

TEST_F(StageFile, AFrameRateOfZeroReadsAs60AndOthersAreKeptInRange) {
  struct Case {
    int32_t stored, read;
  } cases[] = {{0, 60}, {15, 30}, {500, 120}, {-1, 30}, {75, 75}};
  for (const Case& c : cases) {
    StageSnapshot s = RichStage();
    s.header.nFrameRate = c.stored;
    WriteBytes("f.stgxk411", s.Bytes());
    ASSERT_TRUE(Read("f.stgxk411"));
    EXPECT_EQ(g_StageHeader.nFrameRate, c.read);
  }
}

}  // namespace
