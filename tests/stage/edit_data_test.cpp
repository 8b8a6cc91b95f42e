/*
 * Checks how InitEditData brings the editor's globals to a fresh state. It reads the edit config,
 * writes a full one when the file is missing or short, then loads the palette the config names or
 * falls back to the built-in one. The tests put files in the fixture's directory or dirty the
 * globals first, then look at the globals, the files left on disk and the message boxes. Palette
 * and config files are also read and written directly, to pin down what a damaged file may change.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/fault.h"
#include "stage/edit_data.h"
#include "stage/records.h"
#include "stage/stage_fixture.h"
#include "stage/stage_samples.h"

namespace {

using EditData = StageTest;

const char kMissingBox[] = "デフォルトパレット「user_data\\pltx\\default.pltxk」が見つかりませんでした！";

TEST_F(EditData, FirstStartWritesTheConfigAndFallsBackToTheBuiltInPalette) {
  std::strcpy(g_CurrentFiles.szStagePath, "user_data\\stgx\\a.stgxk411");
  std::strcpy(g_CurrentFiles.szPalettePath, "user_data\\pltx\\p.pltxk");
  std::strcpy(g_StageHeader.szBgmFile, "midi\\x.mid");
  // The globals are dirtied before the call, so the checks on the two paths, the BGM name and
  // palette entry 5 pass only if InitEditData really resets them.
  g_Palette[5].item.message = ItemMessage::FromString("freed");
  InitEditData();
  std::string config = dir_.Read("user_data/EditConfig.edtxk");
  // 296 = 4 version bytes + a 260-byte path field + 32 reserved bytes.
  ASSERT_EQ(config.size(), 296u);
  EXPECT_EQ(config.substr(0, 4), std::string("411\0", 4));
  EXPECT_STREQ(config.c_str() + 4, "user_data\\pltx\\default.pltxk");
  EXPECT_STREQ(g_EditConfig.szDefaultPalette, "user_data\\pltx\\default.pltxk");
  EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{kMissingBox});
  PaletteSet builtIn;
  CreateDefaultPalette(&builtIn);
  EXPECT_TRUE(g_Palette == builtIn.palette);
  EXPECT_EQ(g_CurrentFiles.szStagePath[0], 0);
  EXPECT_EQ(g_CurrentFiles.szPalettePath[0], 0);
  EXPECT_EQ(g_StageHeader.szBgmFile[0], 0);
  EXPECT_EQ(g_StageHeader.nWidth, 32);
  EXPECT_EQ(g_UndoGrid.size(), 32u * 15);
  EXPECT_EQ(TakeCloseRequests(), 0);
}

TEST_F(EditData, TheConfiguredPaletteIsLoadedWithItsNames) {
  StageSnapshot rich = RichStage();
  ASSERT_EQ(SavePaletteFile(rich.pal.palette, rich.pal.blockNames, rich.pal.charaNames, rich.pal.itemNames,
                            "user_data\\pltx\\mine.pltxk"),
            1);
  EditConfig config;
  std::strcpy(config.szDefaultPalette, "user_data\\pltx\\mine.pltxk");
  std::memset(config.byReserved, 0x3C, sizeof config.byReserved);
  // The config must be on disk before InitEditData runs, because the palette path is taken from
  // it. Without the file the start-up would write a default config and show the missing-palette
  // box.
  ASSERT_EQ(WriteEditConfig(config, kEditConfigPath), 1);
  InitEditData();
  EXPECT_TRUE(TakeBoxTexts().empty());
  EXPECT_TRUE(g_EditConfig == config);
  EXPECT_TRUE(StageSnapshot::OfGlobals().pal == rich.pal);
  EXPECT_STREQ(g_BlockNames[1], "ブロック");
  EXPECT_STREQ(g_Palette[4].item.message.c_str(), "palette text");
}

TEST_F(EditData, PaletteFilesRoundTripAndDamagedOnesChangeNothing) {
  StageSnapshot rich = RichStage();
  ASSERT_EQ(SavePaletteFile(rich.pal.palette, rich.pal.blockNames, rich.pal.charaNames, rich.pal.itemNames, "p.pltxk"),
            1);
  std::string bytes = dir_.Read("p.pltxk");
  CellGrid pal;
  char bn[kPaletteSize][kNameSize], cn[kPaletteSize][kNameSize], in[kPaletteSize][kNameSize];
  ASSERT_EQ(LoadPaletteFile(pal, bn, cn, in, "p.pltxk"), 1);
  EXPECT_TRUE(pal == rich.pal.palette);
  EXPECT_EQ(std::memcmp(bn, rich.pal.blockNames, sizeof bn), 0);
  EXPECT_EQ(std::memcmp(in, rich.pal.itemNames, sizeof in), 0);

  CellGrid before = pal;
  // The cuts fall inside the first bytes, further on, and one byte before the end. Each must
  // return 0 and leave pal equal to the copy, so the loader may not fill the caller's grid while
  // it can still fail.
  for (size_t cut : {size_t{3}, size_t{2000}, bytes.size() - 1}) {
    dir_.Write("cut.pltxk", bytes.substr(0, cut));
    EXPECT_EQ(LoadPaletteFile(pal, bn, cn, in, "cut.pltxk"), 0) << cut;
    EXPECT_TRUE(pal == before);
  }
  EXPECT_EQ(LoadPaletteFile(pal, bn, cn, in, "missing.pltxk"), 0);
}

TEST_F(EditData, AnUnwritableConfigShowsAnErrorAndTheEditorStillStarts) {
  // No config exists yet, so InitEditData tries to write one, and the armed rename fault makes
  // that write fail.
  plat::fault::Arm("file.rename");
  InitEditData();
  std::vector<std::string> boxes = TakeBoxTexts();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0], "user_data\\EditConfig.edtxk の書き込みに失敗！");
  EXPECT_EQ(boxes[1], kMissingBox);
  EXPECT_EQ(TakeCloseRequests(), 0);
  EXPECT_EQ(g_Palette.size(), 65u);
  EXPECT_EQ(g_StageGrid.size(), 32u * 15);
}

// A short config used to be ignored and rewritten with the default palette: the user's choice was lost.
TEST_F(EditData, AShortConfigKeepsTheFieldsItHoldsAndIsKeptBesideTheNewOne) {
  std::string user = std::string("411\0", 4) + "user_data\\pltx\\mine.pltxk";
  // 264 bytes: version and whole path field, with nothing after them.
  user.resize(4 + 260, '\0');
  struct Case {
    std::string file;
    const char* palette;  // read
  } cases[] = {
      {std::string("411\0user_data", 13), kDefaultPalettePath},  // the path is not whole: the default
      {user, "user_data\\pltx\\mine.pltxk"},  // no reserved bytes: the path is kept
      {"41", kDefaultPalettePath},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.size());
    dir_.Write("user_data/EditConfig.edtxk", c.file);
    EditConfig config;
    std::strcpy(config.szDefaultPalette, "before");
    // A result of 0 does not mean the config is untouched: "before" is replaced by the path from
    // the file or by the default. This read has to come before InitEditData, which replaces the
    // short file.
    EXPECT_EQ(ReadEditConfig(config, kEditConfigPath), 0);
    EXPECT_STREQ(config.szDefaultPalette, c.palette);
    InitEditData();
    EXPECT_STREQ(g_EditConfig.szDefaultPalette, c.palette);
    EXPECT_EQ(dir_.Read("user_data/EditConfig.edtxk").size(), kEditConfigFileSize);
    EXPECT_EQ(dir_.Read("user_data/EditConfig.edtxk.bak"), c.file);
    TakeBoxTexts();
  }
  // All 260 path bytes are 'p' with no terminator, so the reader has to end the text itself, which
  // leaves 259 characters.
  std::string full(296, 'p');
  dir_.Write("user_data/EditConfig.edtxk", full);
  EditConfig config;
  ASSERT_EQ(ReadEditConfig(config, kEditConfigPath), 1);
  EXPECT_EQ(std::strlen(config.szDefaultPalette), 259u);  // ends inside its field
}

}  // namespace
