// The map-editing buttons through the button pass: each rectangle's effect and sound, the closing
// rule of a palette entry's panel, page and entry stepping, the layer button and the clipboards.
#include <functional>

#include "editor_fixture.h"

namespace {

using EditButtonsTest = EditorTest;

// Plays the table in order on one editor, so a case may build on the tool, layer or panel the
// previous one left. Moving a row can change what a later click finds.
TEST_F(EditButtonsTest, EachButtonHasItsEffectAndSound) {
  struct Case {
    const char* name;
    int n;
    // A null setup leaves the state as the previous case left it; a null check means that the
    // sounds alone are compared.
    std::function<void(EditScene*)> setup;
    std::vector<int> sounds;
    std::function<void(EditScene*)> check;
  };
  const Case cases[] = {
      {"20 left", 0, [](EditScene* e) { e->m_nScrollX = 30; }, {SOUND_CURSOR},
       [](EditScene* e) { EXPECT_EQ(e->m_nScrollX, 10); }},
      {"1 left", 1, [](EditScene* e) { e->m_nScrollX = 0; }, {SOUND_CURSOR},
       [](EditScene* e) { EXPECT_EQ(e->m_nScrollX, 0); }},
      {"1 right", 2, [](EditScene* e) { e->m_nScrollX = 43; }, {SOUND_CURSOR},
       [](EditScene* e) { EXPECT_EQ(e->m_nScrollX, 44); }},
      {"20 right", 3, [](EditScene* e) { e->m_nScrollX = 40; }, {SOUND_CURSOR},
       [](EditScene* e) { EXPECT_EQ(e->m_nScrollX, 44); }},
      {"15 up", 4, [](EditScene* e) { e->m_nScrollY = 10; }, {SOUND_CURSOR},
       [](EditScene* e) { EXPECT_EQ(e->m_nScrollY, 0); }},
      {"1 up", 5, [](EditScene* e) { e->m_nScrollY = 10; }, {SOUND_CURSOR},
       [](EditScene* e) { EXPECT_EQ(e->m_nScrollY, 9); }},
      {"1 down", 6, [](EditScene* e) { e->m_nScrollY = 17; }, {SOUND_CURSOR},
       [](EditScene* e) { EXPECT_EQ(e->m_nScrollY, 17); }},
      {"15 down", 7, [](EditScene* e) { e->m_nScrollY = 0; }, {SOUND_CURSOR},
       [](EditScene* e) { EXPECT_EQ(e->m_nScrollY, 15); }},
      {"undo without a snapshot", 11, [](EditScene* e) { e->m_nUndoLayer = 0; }, {SOUND_ERROR}, nullptr},
      {"undo", 11,
       [](EditScene* e) {
         // The snapshot must come before the change, because undo brings back what it holds:
         // graphic 9 returns to 0. The undo also uses the snapshot up, leaving m_nUndoLayer at 0,
         // the state in which the case above gets the error sound.
         e->TakeUndo();
         StageCell(3, 3).block.cGraphic = 9;
       },
       {SOUND_DECIDE},
       [](EditScene* e) {
         EXPECT_EQ(StageCell(3, 3).block.cGraphic, 0);
         EXPECT_EQ(e->m_nUndoLayer, 0);
       }},
      {"grid", 12, [](EditScene* e) { e->m_bGrid = 0; }, {SOUND_DECIDE},
       [](EditScene* e) { EXPECT_EQ(e->m_bGrid, 1); }},
      {"layer", 13, nullptr, {SOUND_DECIDE}, [](EditScene* e) { EXPECT_EQ(e->m_nMode, EDITMODE_CHARA); }},
      {"fill", 16, nullptr, {SOUND_DECIDE},
       [](EditScene* e) {
         EXPECT_EQ(e->m_nTool, EDITTOOL_FILL);
         // The layer case above left the chara layer, so this shows the fill returning to the
         // block layer by itself.
         EXPECT_EQ(e->m_nMode, EDITMODE_BLOCK);
       }},
      {"layer with the fill", 13, [](EditScene* e) { e->m_nTool = EDITTOOL_FILL; }, {SOUND_ERROR},
       [](EditScene* e) { EXPECT_EQ(e->m_nMode, EDITMODE_BLOCK); }},
      {"facing", 17, nullptr, {SOUND_DECIDE},
       [](EditScene* e) {
         EXPECT_EQ(e->m_nTool, EDITTOOL_FACING);
         EXPECT_EQ(e->m_nMode, EDITMODE_CHARA);
         // The facing tool forces the chara layer, and the next case needs this tool still
         // selected for the layer button to be refused. The cursor mode follows the tool: 1 here,
         // 2 for the parameters, 0 for the pen.
         EXPECT_EQ(g_EditWork.nCursorMode, 1);
       }},
      {"layer with the facing", 13, nullptr, {SOUND_ERROR}, [](EditScene* e) { EXPECT_EQ(e->m_nMode, EDITMODE_CHARA); }},
      {"parameters", 18, [](EditScene* e) { e->m_nPanel = 1; }, {SOUND_DECIDE},
       [](EditScene* e) {
         EXPECT_EQ(e->m_nTool, EDITTOOL_PARAM);
         // The setup faked an open cell panel (1), so 0 here comes from the click and not from the
         // state before it.
         EXPECT_EQ(e->m_nPanel, 0);
         EXPECT_EQ(g_EditWork.nCursorMode, 2);
         EXPECT_EQ(g_EditWork.nAnchorX, -1);
         EXPECT_EQ(e->m_lpEditChara, nullptr);
       }},
      {"pen", 15, nullptr, {SOUND_DECIDE},
       [](EditScene* e) {
         EXPECT_EQ(e->m_nTool, EDITTOOL_PEN);
         EXPECT_EQ(g_EditWork.nCursorMode, 0);
       }},
      {"menu", 8, nullptr, {SOUND_DECIDE},
       [](EditScene* e) {
         // The menu case has to stay last, as it takes the editor off the map layers that the
         // other buttons work on.
         EXPECT_EQ(e->m_nMode, EDITMODE_MENU);
         EXPECT_EQ(g_MenuCursor.nRow, 0);
       }},
  };
  // The view shows 20 x 15 cells, so a 64 x 32 stage scrolls to 64 - 20 = 44 across and 32 - 15 =
  // 17 down. The scroll cases count on these limits: 20 right from 40 stops at 44, and 1 down from
  // 17 stays.
  EnterLayer(EDITMODE_BLOCK);
  ASSERT_TRUE(ResizeStageWidth(g_StageHeader, g_StageGrid, 64, &g_UndoGrid));
  ASSERT_TRUE(ResizeStageHeight(g_StageHeader, g_StageGrid, 32, &g_UndoGrid));
  EditScene* e = Editor();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.setup) c.setup(e);
    // Drops sounds from the setup and earlier steps, so the comparison sees the click's alone.
    TakeSounds();
    Click(c.n);
    EXPECT_EQ(TakeSounds(), c.sounds);
    if (c.check) c.check(e);
  }
}

TEST_F(EditButtonsTest, TestPlayButtonKeepsTheLastPlayPath) {
  EnterLayer(EDITMODE_BLOCK);
  std::snprintf(g_CurrentFiles.szStagePath, sizeof g_CurrentFiles.szStagePath, "%s", "user_data\\stgx\\new.stgxk411");
  // Differs from the stage path on purpose: if the click copied the current stage's path here, the
  // last check would fail.
  std::snprintf(g_PlayStagePath, sizeof g_PlayStagePath, "%s", "old");
  Click(9);
  EXPECT_EQ(g_TestPlay, 1);
  EXPECT_EQ(g_PlayMode, PLAYMODE_USER);
  EXPECT_EQ(g_NextScene, SCENE_GAME);
  EXPECT_STREQ(g_PlayStagePath, "old");
}

TEST_F(EditButtonsTest, APaletteEntryPanelClosesOnlyOnButtonsThatDoNotTakeTheClick) {
  struct Case {
    int n;
    bool staysOpen;
  } cases[] = {{1, false}, {12, false}, {11, false}, {21, true}, {23, true}, {25, true}, {27, true}, {13, true}};
  EnterLayer(EDITMODE_CHARA);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    // Reopens the panel only after a button closed it. Buttons 21 to 13 therefore act on one and
    // the same panel, whose page, entry and layer carry over from click to click.
    if (Editor()->m_nPanel != 2) OpenEntry(5);
    Click(c.n);
    EXPECT_EQ(Editor()->m_nPanel, c.staysOpen ? 2 : 0);
  }
  // The layer button keeps the panel on the same entry's next part (entry 4 after the minus button).
  EXPECT_EQ(Editor()->m_nMode, EDITMODE_ITEM);
  EXPECT_EQ(Editor()->m_nEntry, 4);

  // Rename (its dialog cancelled), the pastes (refused), entry and page steps keep it open as well; save
  // (its dialog cancelled), menu and test play close it.
  const Case more[] = {{20, true}, {26, true}, {28, true}, {24, true}, {22, true}, {10, false}, {8, false}};
  for (const Case& c : more) {
    SCOPED_TRACE(c.n);
    if (Editor()->m_nPanel != 2) OpenEntry(5);
    // The answer has to be queued before the click, since the rename dialog takes it while the
    // click is being handled.
    if (c.n == 20) plat::headless::ScriptModal({{plat::headless::ModalAction::Cancel}});
    Click(c.n);
    EXPECT_EQ(Editor()->m_nPanel, c.staysOpen ? 2 : 0);
  }
  // Seven clicks leave one modal, the rename's; the save button's cancelled file dialog adds none
  // to this list.
  EXPECT_EQ(plat::headless::TakeModals().size(), 1u);
  EXPECT_EQ(Editor()->m_nMode, EDITMODE_MENU);
  // Button 8 left the editor in the menu, so a layer and an entry are opened again for the test
  // play button.
  EnterLayer(EDITMODE_CHARA);
  OpenEntry(5);
  Click(9);
  EXPECT_EQ(Editor()->m_nPanel, 0);
  EXPECT_EQ(g_NextScene, SCENE_GAME);
}

TEST_F(EditButtonsTest, PageAndEntryStepping) {
  EnterLayer(EDITMODE_CHARA);
  EditScene* e = Editor();
  OpenEntry(5);
  // Pages run from 0 to 12 and wrap: back from 0 gives 12, forward from 12 gives 0. The action
  // index is the page less one, so page 0 has -1, no action.
  Click(21);
  EXPECT_EQ(e->m_nPage, 12);
  EXPECT_EQ(e->m_nAction, 11);
  Click(22);
  EXPECT_EQ(e->m_nPage, 0);
  EXPECT_EQ(e->m_nAction, -1);
  // Button 23 steps down and 24 up, by one with the left button and by ten with the right. A step
  // of ten stops at the ends of 1..64 (5 gives 1, 60 gives 64) and wraps only when it starts on
  // the end itself (1 gives 64, 64 gives 1).
  struct Step {
    int from, n;
    bool right;
    int to;
  } steps[] = {{5, 23, true, 1}, {1, 23, false, 64}, {1, 23, true, 64}, {60, 24, true, 64},
               {64, 24, false, 1}, {64, 24, true, 1}, {30, 24, false, 31}, {30, 23, true, 20}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.from);
    // Sets the number alone; the edit pointers still aim at the previous entry, so the checks
    // below prove that the click moves them.
    e->m_nEntry = s.from;
    TakeSounds();
    Click(s.n, s.right);
    EXPECT_EQ(TakeSounds(), std::vector<int>{SOUND_DECIDE});
    EXPECT_EQ(e->m_nEntry, s.to);
    EXPECT_EQ(e->m_lpEditChara, &CellAt(g_Palette, s.to).chara);
    EXPECT_EQ(e->m_lpEditItem, &CellAt(g_Palette, s.to).item);
    EXPECT_EQ(e->m_nPanel, 2);
  }
}

TEST_F(EditButtonsTest, LayerButtonOnACellPanelVisitsOnlyThePartsTheCellHolds) {
  EnterLayer(EDITMODE_BLOCK);
  EditScene* e = Editor();
  // With a block and nothing else in the cell, the layer button comes round to the block layer
  // again.
  StageCell(4, 4).block.cGraphic = 2;
  OpenCell(4, 4);
  Click(13);
  EXPECT_EQ(e->m_nMode, EDITMODE_BLOCK);
  EXPECT_EQ(e->m_lpEditBlock, &StageCell(4, 4).block);
  // Now the cell holds two parts: the button skips the empty chara on its way from block to item,
  // and the next click wraps back to the block.
  StageCell(4, 4).item.cGraphic = 3;
  e->m_nPage = 0;
  Click(13);
  EXPECT_EQ(e->m_nMode, EDITMODE_ITEM);
  // The pointer of the part just left is cleared, so one part at a time is being edited.
  EXPECT_EQ(e->m_lpEditBlock, nullptr);
  EXPECT_EQ(e->m_lpEditItem, &StageCell(4, 4).item);
  EXPECT_EQ(e->m_nPanel, 1);
  Click(13);
  EXPECT_EQ(e->m_nMode, EDITMODE_BLOCK);
  EXPECT_EQ(e->m_lpEditBlock, &StageCell(4, 4).block);
}

TEST_F(EditButtonsTest, PasteRefusalsFollowTheOwnerClass) {
  EnterLayer(EDITMODE_CHARA);
  EditScene* e = Editor();
  // Empties the stage so that the cells hold just the parts set below. Each cKind value is
  // different, which tells afterwards where a pasted action page came from.
  for (Cell& c : g_StageGrid) c = Cell{};
  Cell& hero = StageCell(0, 0);
  hero.chara.cClass = CHARA_HERO;
  hero.chara.cGraphic = 1;
  Cell& other = StageCell(2, 0);
  other.chara.cClass = CHARA_OTHER;
  other.chara.cGraphic = 14;
  other.chara.action[2].cKind = 5;
  other.item.cGraphic = 3;
  other.item.action[2].cKind = 6;
  hero.chara.action[2].cKind = 7;
  hero.chara.byHP = 42;
  // Opens the cell in column x of row 0 on the given layer and page, presses the handler and
  // returns its sounds; it serves the copies too. Page 3 means m_nAction 2, the action[2] that the
  // checks read.
  auto paste = [&](int x, int mode, int page, void (EditScene::*handler)()) {
    e->m_nMode = mode;
    e->m_nPage = page;
    e->m_nAction = page - 1;
    OpenCell(x, 0);
    TakeSounds();
    Press(handler);
    return TakeSounds();
  };
  const std::vector<int> refused = {SOUND_ERROR}, pasted = {SOUND_DECIDE};
  // Without a clipboard part every paste is refused.
  EXPECT_EQ(paste(2, EDITMODE_CHARA, 0, &EditScene::BtnPasteA), refused);
  // Tried on both a basic and an action page, and on each layer.
  EXPECT_EQ(paste(2, EDITMODE_ITEM, 3, &EditScene::BtnPasteA), refused);
  EXPECT_EQ(paste(2, EDITMODE_BLOCK, 0, &EditScene::BtnPasteA), refused);

  // The hero's basic page: refused on a chara, taken by the hero with its own pages kept.
  paste(0, EDITMODE_CHARA, 0, &EditScene::BtnCopyA);
  EXPECT_EQ(paste(2, EDITMODE_CHARA, 0, &EditScene::BtnPasteA), refused);
  EXPECT_EQ(other.chara.cGraphic, 14);
  // Both values change after the copy: 42 can then come only from the clipboard, while the 8 must
  // survive, because the clipboard's hero had 7 there.
  hero.chara.byHP = 1;
  hero.chara.action[2].cKind = 8;
  EXPECT_EQ(paste(0, EDITMODE_CHARA, 0, &EditScene::BtnPasteA), pasted);
  EXPECT_EQ(hero.chara.byHP, 42);
  EXPECT_EQ(hero.chara.action[2].cKind, 8);

  // A chara's action page goes only into charas.
  paste(2, EDITMODE_CHARA, 3, &EditScene::BtnCopyA);
  // The clipboard remembers whose page it holds, and the pastes below are judged by that owner,
  // even for the item in the very cell the page came from.
  EXPECT_EQ(e->m_nClipActionOwnerA, CHARA_OTHER);
  EXPECT_EQ(paste(2, EDITMODE_ITEM, 3, &EditScene::BtnPasteA), refused);
  EXPECT_EQ(paste(0, EDITMODE_CHARA, 3, &EditScene::BtnPasteA), refused);
  EXPECT_EQ(hero.chara.action[2].cKind, 8);

  // Item and hero action pages go into each other.
  paste(2, EDITMODE_ITEM, 3, &EditScene::BtnCopyA);
  EXPECT_EQ(e->m_nClipActionOwnerA, 1);
  EXPECT_EQ(paste(0, EDITMODE_CHARA, 3, &EditScene::BtnPasteA), pasted);
  EXPECT_EQ(hero.chara.action[2].cKind, 6);
  // A new value, so that the item's 6 cannot pass for the hero's page on the way back.
  hero.chara.action[2].cKind = 9;
  paste(0, EDITMODE_CHARA, 3, &EditScene::BtnCopyA);
  EXPECT_EQ(paste(2, EDITMODE_ITEM, 3, &EditScene::BtnPasteA), pasted);
  EXPECT_EQ(other.item.action[2].cKind, 9);

  // An item's basic page keeps its own action pages and gets its own text.
  Cell& source = StageCell(3, 0);
  source.item.cGraphic = 11;
  source.item.action[2].cKind = 1;
  source.item.message = ItemMessage::FromString("hi");
  source.item.nMessageLength = 3;
  paste(3, EDITMODE_ITEM, 0, &EditScene::BtnCopyA);
  EXPECT_EQ(paste(2, EDITMODE_ITEM, 0, &EditScene::BtnPasteA), pasted);
  EXPECT_EQ(other.item.cGraphic, 11);
  // The 9 is from the hero's page pasted above; the source's 1 must not come along with a basic
  // page.
  EXPECT_EQ(other.item.action[2].cKind, 9);
  // Emptying the source after the paste shows that the pasted text does not depend on it.
  source.item.message = ItemMessage{};
  EXPECT_STREQ(other.item.message.c_str(), "hi");

  // Clipboard B: the whole part, refused across classes; a palette entry's chara gets facing 0.
  other.chara.cFacing = 1;
  paste(2, EDITMODE_CHARA, 0, &EditScene::BtnCopyB);
  // Paste B sounds twice: first the press, then the outcome, here the refusal.
  EXPECT_EQ(paste(0, EDITMODE_CHARA, 0, &EditScene::BtnPasteB), (std::vector<int>{SOUND_DECIDE, SOUND_ERROR}));
  EXPECT_EQ(hero.chara.cClass, CHARA_HERO);
  // Aims the paste at palette entry 7 by hand, with the same class as the copied chara so that it
  // is accepted. Its facing was 1 when copied, so the 0 below is set by the paste.
  e->m_nPanel = 2;
  Cell& entry = CellAt(g_Palette, 7);
  entry.chara.cClass = CHARA_OTHER;
  e->m_lpEditChara = &entry.chara;
  TakeSounds();
  Press(&EditScene::BtnPasteB);
  EXPECT_EQ(TakeSounds(), (std::vector<int>{SOUND_DECIDE, SOUND_DECIDE}));
  EXPECT_EQ(entry.chara.cGraphic, 14);
  EXPECT_EQ(entry.chara.action[2].cKind, 5);
  EXPECT_EQ(entry.chara.cFacing, 0);
}

}  // namespace
