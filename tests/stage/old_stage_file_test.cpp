/*
 * Checks that stages and replays in the old format are read into the current globals with their
 * values upgraded. Sample builds an old stage in memory, WriteOldStage turns it into bytes, and
 * ReadStageFile or ParseOldStageFile reads them back. The tests then compare the header, cells and
 * palette with the values expected after the upgrade. Cut files and inconsistent headers must be
 * refused, and a refused file must leave the globals as they were.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "stage/old_stage_file.h"
#include "stage/param_schema.h"
#include "stage/records.h"
#include "stage/stage_fixture.h"
#include "stage/stage_samples.h"
#include "stage/old_stage_writer.h"

namespace {

class OldFormat : public StageTest {
 protected:
  // Turns d into old-format bytes and stores them in the test directory under rel, where
  // ReadStageFile then finds them.
  void Save(const char* rel, const OldStageData& d) {
    std::vector<uint8_t> b = WriteOldStage(d);
    dir_.Write(rel, std::string(b.begin(), b.end()));
  }
  // Finds the cell through the width in g_StageHeader, so it is valid only after a load, and x and
  // y count in the widened 32-column grid.
  Cell& At(int x, int y) { return CellAt(g_StageGrid, g_StageHeader, x, y); }
};

// A 16-column stage with a hero, a chara and an item, as the old program stored it.
OldStageData Sample() {
  OldStageData d = OldStage(16);
  std::strcpy(d.blockNames[2], "old name");
  std::strcpy(d.header.szBgmFile, "midi\\old.mid");
  d.header.nBackground = 4;
  for (size_t i = 0; i < d.grid.size(); ++i) {
    d.grid[i].block.cGraphic = 3;
    // Cycles 0, 1, 2 along the cells, so columns 0, 1 and 2 of row 0 hold one of each old value
    // for the faction test.
    d.grid[i].block.cExemptFaction = static_cast<int8_t>(i % 3);
    d.grid[i].block.dwSwitchMask = 0x10;
  }
  // Cells are stored row by row, index = x + y * 16, so this is column 2, row 19. The tests look
  // it up again as At(2, 19).
  OldCell& hero = d.grid[2 + 19 * 16];
  hero.charaHead[1] = 1;  // graphic
  hero.charaHead[4] = 0;  // group
  uint8_t* jump = hero.charaPages[0];
  jump[0] = 2;   // kind
  jump[1] = 1;   // key
  jump[5] = 9;   // duration
  jump[8] = 0;   // damage (old byte 8 = current 12)
  OldCell& enemy = d.grid[10 + 5 * 16];
  enemy.charaHead[1] = 7;
  enemy.charaHead[4] = 5;
  enemy.charaHead[9] = 30;  // HP
  // One page for each kind that needs checking: 4, 5, 6 and 7 are renumbered to 5, 6, 8 and 9,
  // while 3 stays 3.
  const uint8_t kinds[] = {4, 5, 6, 7, 3};
  for (int s = 0; s < 5; ++s) {
    enemy.charaPages[s][0] = kinds[s];
    enemy.charaPages[s][10] = 15;  // impact (old byte 10 = current 13)
    enemy.charaPages[s][7] = 12;   // graphic (old 7 = current 10)
    enemy.charaPages[s][22] = 0x5F;  // ignored
  }
  OldCell& item = d.grid[14 + 18 * 16];
  item.itemHead[0] = 20;
  item.itemHead[4] = 0;   // stage clear: next
  item.itemHead[24] = 1;  // pause
  item.itemHead[25] = 6;  // sound
  item.itemText = ItemMessage::FromString("goal!");
  d.palette[3].charaHead[1] = 9;
  d.palette[3].charaHead[4] = 32;
  d.palette[3].charaPages[1][0] = 6;
  return d;
}

TEST_F(OldFormat, ASixteenColumnStageBecomes32By21) {
  Save("data/old.stgx_250", Sample());
  // The last argument also runs the edit-data start-up. The size, BGM name and background checked
  // below must still be those of the file, not of the fresh stage that start-up makes.
  ASSERT_EQ(ReadStageFile(StageGlobals(nullptr), "data\\old.stgx_250", true), 1);
  const StageHeader& h = g_StageHeader;
  EXPECT_EQ(h.nWidth, 32);
  EXPECT_EQ(h.nWidthShift, 5);
  // 1 << 5 = 32 columns, and 32 columns of 32 pixels give the 1024 below. The shift must match the
  // width.
  EXPECT_EQ(h.nWidthPx, 1024);
  EXPECT_EQ(h.nHeight, 21);
  EXPECT_EQ(h.nHeightPx, 672);
  EXPECT_EQ(h.nScrollMinX, 0);
  EXPECT_EQ(h.nScrollMaxX, 12);
  EXPECT_EQ(h.nScrollMinY, 3);
  EXPECT_EQ(h.nScrollMaxY, 3);
  // The file stores frame rate 0, which is read as 60.
  EXPECT_EQ(h.nFrameRate, 60);
  EXPECT_EQ(h.nTimeLimit, 200);
  EXPECT_EQ(h.nBackground, 4);
  EXPECT_STREQ(h.szBgmFile, "midi\\old.mid");
  // The old header has no field for gravity or hit level, so both come from defaults.
  EXPECT_EQ(h.dGravity, 0.4);
  EXPECT_EQ(h.nHitLevel, 10);
  ASSERT_EQ(g_StageGrid.size(), 32u * 21);
  EXPECT_EQ(g_UndoGrid.size(), 32u * 21);
  for (int y = 0; y < 21; ++y) {
    // Columns 16 to 31 did not exist in the file and must be empty cells, while column 0 keeps its
    // block.
    for (int x = 16; x < 32; ++x) EXPECT_TRUE(At(x, y) == Cell{}) << x << "," << y;
    EXPECT_EQ(At(0, y).block.cGraphic, 3);
  }
}

TEST_F(OldFormat, ClassesFactionsGroupsKindsAndImpactsAreUpgraded) {
  // The name ends in 100 while the version bytes written are "250"; the file is read all the same.
  Save("o.stgx_100", Sample());
  ASSERT_EQ(ReadStageFile(StageGlobals(nullptr), "o.stgx_100", false), 1);
  const CharaData& hero = At(2, 19).chara;
  // Sample sets graphic 1 here and 7 on the enemy, but no class: the reader makes the first a hero
  // and the second another chara.
  EXPECT_EQ(hero.cClass, CHARA_HERO);
  EXPECT_EQ(hero.cFaction, 0);
  EXPECT_EQ(hero.cGroup, 1);
  EXPECT_EQ(hero.action[0].cKind, 2);
  EXPECT_EQ(hero.action[0].cDuration, 9);
  EXPECT_EQ(hero.action[0].cFaction, -1);
  const CharaData& enemy = At(10, 5).chara;
  EXPECT_EQ(enemy.cClass, CHARA_OTHER);
  EXPECT_EQ(enemy.cFaction, 1);
  EXPECT_EQ(enemy.cGroup, 19);
  EXPECT_EQ(enemy.byHP, 30);
  EXPECT_EQ(enemy.cFriction, 3);  // a default where the old head has no such byte
  struct {
    // In slot order, the kind and impact after the upgrade. Each page was stored with impact 15,
    // which survives only on the page whose kind becomes 5; the others read 10.
    int kind, impact;
  } pages[] = {{5, 15}, {6, 10}, {8, 10}, {9, 10}, {3, 10}};
  for (int s = 0; s < 5; ++s) {
    EXPECT_EQ(enemy.action[s].cKind, pages[s].kind) << s;
    EXPECT_EQ(enemy.action[s].cImpact, pages[s].impact) << s;
    EXPECT_EQ(enemy.action[s].cGraphic, 12) << s;
    EXPECT_EQ(enemy.action[s].cFaction, -1) << s;
    EXPECT_EQ(enemy.action[s].cMaxSpeed, 0) << s;  // old byte 22 is not a field
  }
  // Exempt factions: 0 -> -1, 1 stays, 2 -> 0.
  EXPECT_EQ(At(0, 0).block.cExemptFaction, -1);
  EXPECT_EQ(At(1, 0).block.cExemptFaction, 1);
  EXPECT_EQ(At(2, 0).block.cExemptFaction, 0);
  EXPECT_EQ(At(0, 0).block.dwSwitchMask, 0x10u);
  // The palette entry upgraded too: group 32 -> 126, kind 6 -> 8.
  EXPECT_EQ(g_Palette[3].chara.cGroup, 126);
  EXPECT_EQ(g_Palette[3].chara.action[1].cKind, 8);
  EXPECT_EQ(g_Palette[3].chara.cClass, CHARA_OTHER);
}

TEST_F(OldFormat, ItemsKeepTheirTextAndTheUnchangedDefaults) {
  Save("o.stgx_100", Sample());
  ASSERT_EQ(ReadStageFile(StageGlobals(nullptr), "o.stgx_100", false), 1);
  const ItemData& it = At(14, 18).item;
  EXPECT_EQ(it.cGraphic, 20);
  EXPECT_EQ(it.cStageClear, 0);
  EXPECT_EQ(it.cPause, 1);
  EXPECT_EQ(it.cSound, 6);
  EXPECT_STREQ(it.message.c_str(), "goal!");
  // Five characters plus the terminating zero.
  EXPECT_EQ(it.nMessageLength, 6);
  for (int8_t v : {it.cDamage, it.cImpact, it.cInertia, it.cMaxSpeed, it.cScrollY}) EXPECT_EQ(v, -127);
  // The default palette's names replace the names of the old file.
  EXPECT_EQ(g_BlockNames[2][0], 0);
}

TEST_F(OldFormat, TheEditDataStartUpRunsOnlyForAFileThatReadWhole) {
  std::vector<uint8_t> bytes = WriteOldStage(Sample());
  // The last thing written is the page count of the goal item, four bytes, so this cut leaves one
  // byte of it. The file is damaged only at its very end, after everything else has been read.
  dir_.Write("bad.stgx_001", std::string(bytes.begin(), bytes.end() - 3));
  StageSnapshot before = StageSnapshot::OfGlobals();
  EXPECT_EQ(ReadStageFile(StageGlobals(nullptr), "bad.stgx_001", true), 0);
  EXPECT_TRUE(StageSnapshot::OfGlobals() == before);
  EXPECT_TRUE(TakeBoxTexts().empty());
  EXPECT_EQ(dir_.Read("user_data/EditConfig.edtxk"), "");

  dir_.Write("good.stgx_001", std::string(bytes.begin(), bytes.end()));
  // A marker: the start-up clears the path, so an empty string below shows that it ran.
  std::strcpy(g_CurrentFiles.szStagePath, "x");
  EXPECT_EQ(ReadStageFile(StageGlobals(nullptr), "good.stgx_001", true), 1);
  EXPECT_EQ(TakeBoxTexts(),
            std::vector<std::string>{"デフォルトパレット「user_data\\pltx\\default.pltxk」が見つかりませんでした！"});
  EXPECT_EQ(dir_.Read("user_data/EditConfig.edtxk").size(), 296u);
  EXPECT_EQ(g_CurrentFiles.szStagePath[0], 0);
}

TEST_F(OldFormat, ReplaysCarryTheirWordsAndEveryPrefixFails) {
  OldStageData d = Sample();
  d.hasLog = true;
  d.inputLog = {3, 0x00020001u, 9};
  std::vector<uint8_t> bytes = WriteOldStage(d);
  dir_.Write("r.rplx_299", std::string(bytes.begin(), bytes.end()));
  std::vector<uint32_t> log;
  ASSERT_EQ(ReadStageFile(StageGlobals(&log), "r.rplx_299", false), 1);
  EXPECT_EQ(log, d.inputLog);
  OldStageData out;
  // The name tables are taken in one piece: a few cuts inside them, then every byte after.
  for (size_t n = 0; n < bytes.size(); n += n < 6244 ? 97 : 1) {
    EXPECT_NE(ParseOldStageFile(bytes.data(), n, true, &out), ParseResult::kOk) << n;
  }
}

TEST_F(OldFormat, DamagedOldHeadersAreRefused) {
  struct Case {
    // In turn: width not a power of two, too wide although consistent, shift 3 giving 8 columns,
    // pixels other than 16 * 32, width zero, and shifts outside the range of an int. The last two
    // must be refused before any 1 << shift is computed, as such a shift is undefined.
    int width, shift, px;
  } cases[] = {{24, 5, 768}, {1024, 10, 32768}, {16, 3, 512}, {16, 4, 100}, {0, 0, 0}, {16, 8193, 512}, {16, -1, 512}};
  for (const Case& c : cases) {
    // The grid keeps 16 empty columns whatever the header says. With no chara or item present the
    // writer never divides by nWidth, so width 0 can be written too.
    OldStageData d = OldStage(16);
    d.header.nWidth = c.width;
    d.header.nWidthShift = c.shift;
    d.header.nWidthPx = c.px;
    std::vector<uint8_t> bytes = WriteOldStage(d);
    OldStageData out;
    EXPECT_EQ(ParseOldStageFile(bytes.data(), bytes.size(), false, &out), ParseResult::kBad) << c.width;
  }
  OldStageData one = OldStage(1);  // the narrowest old stage is one column
  std::vector<uint8_t> bytes = WriteOldStage(one);
  OldStageData out;
  EXPECT_EQ(ParseOldStageFile(bytes.data(), bytes.size(), false, &out), ParseResult::kOk);
}

}  // namespace
