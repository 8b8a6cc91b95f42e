// The editor's life cycle: Start, test play and the return from it, leaving, and a Start that fails.
#include <cstring>

#include "editor_fixture.h"
#include "game/game_scene.h"
#include "stage/stage_file.h"

namespace {

std::vector<uint8_t> StageBytes() {
  return SerializeStageFile(g_StageHeader, g_StageGrid, g_Palette, g_BlockNames, g_CharaNames, g_ItemNames, nullptr);
}

TEST_F(EditorTest, StartMakesTheSurfacesAndClearsTheSwitchMasks) {
  auto made = [](int id) { return g_SurfaceTable[id].lpDDS != nullptr || g_SurfaceTable[id].lpDT != nullptr; };
  for (int id : g_EditSurfaceIds) EXPECT_TRUE(made(id)) << id;
  EXPECT_TRUE(made(30));
  // A fresh editor zeroes the switch masks that play leaves in the blocks.
  g_StageGrid[5].block.dwSwitchMask = 0xFF;
  g_PrevScene = SCENE_SELECT;
  g_CurrentScene = 99;
  Frame();
  EXPECT_EQ(Editor(), nullptr);
  for (int id : g_EditSurfaceIds) EXPECT_FALSE(made(id)) << id;
  EXPECT_FALSE(made(30));
  InitEditData();
  g_StageGrid[5].block.dwSwitchMask = 0xFF;
  EnterEditor(SCENE_SELECT);
  EXPECT_EQ(g_StageGrid[5].block.dwSwitchMask, 0u);
  EXPECT_EQ(g_EditWork.nBrushW, 1);
  EXPECT_EQ(g_EditWork.nBrushH, 1);
}

TEST_F(EditorTest, TestPlayKeepsTheStageAndTheNewEditorCentresOnTheHero) {
  // A stage with a file, its hero at (40, 20) of 64 x 32, and editor state that must not survive.
  ResizeStageWidth(g_StageHeader, g_StageGrid, 64, &g_UndoGrid);
  ResizeStageHeight(g_StageHeader, g_StageGrid, 32, &g_UndoGrid);
  const StartCell hero = FindStartCell(g_StageHeader, g_StageGrid);
  std::swap(CellAt(g_StageGrid, g_StageHeader, hero.x, hero.y).chara,
            CellAt(g_StageGrid, g_StageHeader, 40, 20).chara);
  CellAt(g_StageGrid, g_StageHeader, 1, 1).item.message = ItemMessage::FromString("hello");
  CellAt(g_StageGrid, g_StageHeader, 1, 1).item.nMessageLength = 6;
  CellAt(g_UndoGrid, g_StageHeader, 2, 2).block.cGraphic = 4;
  std::snprintf(g_CurrentFiles.szStagePath, sizeof g_CurrentFiles.szStagePath, "%s", "user_data\\stgx\\t.stgxk411");
  std::snprintf(g_CurrentFiles.szPalettePath, sizeof g_CurrentFiles.szPalettePath, "%s", "p.pltxk");
  EditScene* e = Editor();
  e->m_nUndoLayer = 1;
  e->m_nPanel = 2;
  e->m_nTool = EDITTOOL_FACING;
  e->m_lpClipBlockA = std::make_unique<BlockData>();
  g_EditWork.nBrushW = 4;
  g_EditWork.BrushItem[0].message = ItemMessage::FromString("brush");
  const std::vector<uint8_t> stage = StageBytes();
  const CellGrid undo = g_UndoGrid;
  const CurrentFiles files = g_CurrentFiles;

  OpenItem(15);
  EXPECT_EQ(g_TestPlay, 1);
  EXPECT_EQ(g_PlayMode, PLAYMODE_USER);
  EXPECT_STREQ(g_PlayStagePath, "user_data\\stgx\\t.stgxk411");
  EXPECT_EQ(g_NextScene, SCENE_GAME);
  for (int i = 0; i < 30 && g_CurrentScene == SCENE_EDIT; ++i) Frame();
  ASSERT_EQ(g_CurrentScene, SCENE_GAME);
  EXPECT_EQ(g_PrevScene, SCENE_EDIT);
  Frame();  // the editor goes; the stage stays for the game
  EXPECT_EQ(Editor(), nullptr);
  EXPECT_EQ(StageBytes(), stage);

  // The game hands back to the editor.
  EnterEditor(SCENE_GAME);
  e = Editor();
  EXPECT_EQ(StageBytes(), stage);
  EXPECT_TRUE(g_UndoGrid == undo);
  EXPECT_EQ(std::memcmp(&g_CurrentFiles, &files, sizeof files), 0);
  EXPECT_EQ(e->m_nUndoLayer, 0);
  EXPECT_EQ(e->m_nPanel, 0);
  EXPECT_EQ(e->m_nTool, EDITTOOL_PEN);
  EXPECT_EQ(e->m_lpClipBlockA, nullptr);
  EXPECT_EQ(g_EditWork.nBrushW, 1);
  EXPECT_TRUE(g_EditWork.BrushItem[0].message.empty());
  EXPECT_EQ(e->m_nScrollX, 30);
  EXPECT_EQ(e->m_nScrollY, 13);
  EXPECT_EQ(g_MenuCursor.nSaveCol, 10);
  EXPECT_EQ(g_MenuCursor.nSaveRow, 7);
  // The block layer opens on the hero.
  OpenItem(0);
  EXPECT_EQ(g_MenuCursor.nCol, 10);
  EXPECT_EQ(g_MenuCursor.nRow, 7);
}

// The whole road: test play from the menu, the game's pause menu, its edit row, and the editor again.
TEST_F(EditorTest, TestPlayReturnsThroughThePauseMenusEditRowWithTheStageUnchanged) {
  const std::vector<uint8_t> stage = StageBytes();
  const CellGrid undo = g_UndoGrid;
  OpenItem(15);
  for (int i = 0; i < 30 && g_CurrentScene != SCENE_GAME; ++i) Frame();
  ASSERT_EQ(g_CurrentScene, SCENE_GAME);
  for (int i = 0; i < 200 && !(g_GameScene && g_GameScene->m_nState == GAMESTATE_PLAY); ++i) Frame();
  ASSERT_NE(g_GameScene, nullptr);
  ASSERT_EQ(g_GameScene->m_nState, GAMESTATE_PLAY);
  Frame(30);  // some play first
  Tap(plat::kVkSpace);
  Frame();
  ASSERT_EQ(g_GameScene->m_nState, GAMESTATE_PAUSE);
  // A test play's rows: edit, retry, continue, with the cursor on the last.
  EXPECT_EQ(g_MenuCursor.nRow, 2);
  Taps(plat::kVkUp, 2);
  EXPECT_EQ(g_MenuCursor.nRow, 0);
  Tap(kVkZ);
  for (int i = 0; i < 60 && g_CurrentScene != SCENE_EDIT; ++i) Frame();
  ASSERT_EQ(g_CurrentScene, SCENE_EDIT);
  for (int i = 0; i < 40 && !(Editor() && Editor()->m_nMode == EDITMODE_MENU); ++i) Frame();
  ASSERT_NE(Editor(), nullptr);
  EXPECT_EQ(Editor()->m_nMode, EDITMODE_MENU);
  EXPECT_EQ(StageBytes(), stage);
  EXPECT_TRUE(g_UndoGrid == undo);
  EXPECT_EQ(g_TargetFps, 60);
}

TEST_F(EditorTest, TestPlayOfAStageNeverSavedCopiesAnEmptyPath) {
  std::snprintf(g_PlayStagePath, sizeof g_PlayStagePath, "%s", "earlier");
  OpenItem(15);
  EXPECT_STREQ(g_PlayStagePath, "");
}

TEST_F(EditorTest, HeroNearTheEdgesKeepsTheViewInsideTheStage) {
  struct Case {
    int x, y;
    int scrollX, scrollY, col, row;
  };
  const Case cases[] = {{0, 0, 0, 0, 0, 0}, {31, 14, 12, 0, 19, 14}, {15, 7, 5, 0, 10, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    const StartCell hero = FindStartCell(g_StageHeader, g_StageGrid);
    std::swap(CellAt(g_StageGrid, g_StageHeader, hero.x, hero.y).chara,
              CellAt(g_StageGrid, g_StageHeader, c.x, c.y).chara);
    int col = -1, row = -1;
    Editor()->CenterOnPlayer(&col, &row);
    EXPECT_EQ(Editor()->m_nScrollX, c.scrollX);
    EXPECT_EQ(Editor()->m_nScrollY, c.scrollY);
    EXPECT_EQ(col, c.col);
    EXPECT_EQ(row, c.row);
  }
  // No hero: the top-left corner.
  ClearStage(g_StageHeader, g_StageGrid);
  int col = -1, row = -1;
  Editor()->CenterOnPlayer(&col, &row);
  EXPECT_EQ(col, 0);
  EXPECT_EQ(row, 0);
}

TEST_F(EditorTest, AStartWithoutItsPicturesAsksToCloseAndRunsOn) {
  g_CurrentScene = 99;
  Frame();
  TakeCloseRequests();
  std::filesystem::remove(dir_ / "bmp");
  std::filesystem::create_directory(dir_ / "bmp");
  InitEditData();
  TakeBoxTexts();
  TakeCloseRequests();
  g_PrevScene = SCENE_SELECT;
  g_CurrentScene = SCENE_EDIT;
  Frame();
  ASSERT_NE(Editor(), nullptr);
  EXPECT_GE(TakeCloseRequests(), 1);
  EXPECT_EQ(Editor()->m_nMode, EDITMODE_FADEIN);
  Frame(3);  // the fade-in draws without its pictures
  TakeBoxTexts();
}

}  // namespace
