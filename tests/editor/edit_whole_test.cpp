// The three parts of the editor together: panel edits on stage cells through the flag row, a save and a
// load, and a test play.
#include <fstream>
#include <iterator>

#include "editor_fixture.h"

namespace {

using plat::headless::ModalAction;

class EditWholeTest : public EditorTest {
 protected:
  static Cell& StageAt(int x, int y) { return CellAt(g_StageGrid, g_StageHeader, x, y); }
  void ClickRow(int row, bool plus, bool right = false) { Click(33 + 2 * row + (plus ? 1 : 0), right); }
  static std::vector<char> FileBytes(const std::string& hostPath) {
    std::ifstream f(hostPath, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
  }
};

// A chara given a group and an item a switch through the panel on their stage cells show in the flag row.
TEST_F(EditWholeTest, PanelEditsOnStageCellsShowInTheFlagRow) {
  StageAt(4, 4).chara.cClass = CHARA_OTHER;
  StageAt(4, 4).chara.cGraphic = 3;
  StageAt(5, 4).item.cGraphic = 4;
  EnterLayer(EDITMODE_CHARA);
  OpenCell(4, 4);
  Frame();
  EXPECT_EQ(Editor()->m_dwGroupSlots, 0u);
  StageAt(4, 4).chara.cGroup = 5;
  ClickRow(3, true);  // group 6: slot 0
  EXPECT_EQ(Editor()->m_dwGroupSlots, 1u);
  ClickRow(3, true, true);  // 16: slot 3
  EXPECT_EQ(Editor()->m_dwGroupSlots, 1u << 3);
  Tap(kVkX);
  EnterLayer(EDITMODE_ITEM);
  OpenCell(5, 4);
  ClickRow(7, true, true);  // switch 10, no operation yet
  EXPECT_EQ(Editor()->m_dwFlagBits, 0u);
  ClickRow(6, true);  // turned on
  EXPECT_EQ(Editor()->m_dwFlagBits, 1u << 9);
  ClickRow(7, false);  // switch 9
  EXPECT_EQ(Editor()->m_dwFlagBits, 1u << 8);
}

// Panel edits of a stage cell and a palette entry, the message dialog included, survive a save and a
// load byte for byte, and a test play.
TEST_F(EditWholeTest, PanelEditsSurviveSaveLoadAndTestPlay) {
  // A chara and an item with their defaults, as the pen places them.
  Cell parts;
  parts.chara.cClass = CHARA_OTHER;
  parts.chara.cGraphic = parts.item.cGraphic = 1;
  FillCellDefaults(parts, true);
  parts.chara.cGraphic = 3;
  parts.item.cGraphic = 4;
  StageAt(6, 3).chara = parts.chara;
  StageAt(7, 3).item = parts.item;
  EnterLayer(EDITMODE_CHARA);
  OpenCell(6, 3);
  Editor()->m_nPage = 2;
  Editor()->m_nAction = 1;
  ClickRow(23, true);  // a shot
  ClickRow(6, true, true);
  ClickRow(14, false);
  EXPECT_EQ(StageAt(6, 3).chara.action[1].cKind, 1);
  Tap(kVkX);
  EnterLayer(EDITMODE_ITEM);
  OpenCell(7, 3);
  plat::headless::ScriptModal({{ModalAction::Type, "メッセージ", "こんにちは\nworld"},
                               {ModalAction::Check, "一時停止する"},
                               {ModalAction::Accept}});
  ClickRow(21, true);
  ClickRow(22, true);
  Tap(kVkX);
  EnterLayer(EDITMODE_BLOCK);
  OpenEntry(9);
  ClickRow(6, true);
  Tap(kVkX);
  ASSERT_EQ(StageAt(7, 3).item.message.c_str(), std::string("こんにちは\r\nworld"));

  const CellGrid stage = g_StageGrid;
  const CellGrid palette = g_Palette;
  const std::string first = ProgramPath("user_data\\stgx\\whole.stgxk411");
  plat::headless::ScriptFileDialog(true, first);
  EXPECT_TRUE(g_bStageChanged);
  Editor()->SaveStage(1);
  EXPECT_FALSE(g_bStageChanged);

  // A new stage, then the file loaded again: the same cells; saved again: the same bytes.
  InitEditData();
  plat::headless::ScriptFileDialog(true, first);
  ASSERT_EQ(Editor()->LoadStage(), 1);
  EXPECT_TRUE(g_StageGrid == stage);
  EXPECT_TRUE(g_Palette == palette);
  const std::string second = ProgramPath("user_data\\stgx\\again.stgxk411");
  plat::headless::ScriptFileDialog(true, second);
  Editor()->SaveStage(0);
  const std::vector<char> a = FileBytes(dir_.path() + "/user_data/stgx/whole.stgxk411");
  ASSERT_FALSE(a.empty());
  EXPECT_EQ(a, FileBytes(dir_.path() + "/user_data/stgx/again.stgxk411"));

  // Test play and back: the edits are all there, and still saved.
  OpenItem(15);
  for (int i = 0; i < 30 && g_CurrentScene == SCENE_EDIT; ++i) Frame();
  ASSERT_EQ(g_CurrentScene, SCENE_GAME);
  Frame();
  EnterEditor(SCENE_GAME);
  EXPECT_TRUE(g_StageGrid == stage);
  EXPECT_TRUE(g_Palette == palette);
  EXPECT_FALSE(g_bStageChanged);
}

}  // namespace
