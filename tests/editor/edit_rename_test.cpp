// The rename button and the name dialog: names belong to graphics, at most 31 bytes, zero-padded.
#include <cstring>

#include "editor_fixture.h"

namespace {

using plat::headless::ModalAction;

// The fixture leaves the editor in the chara layer with palette entry 5 open in the panel. A test
// then scripts the dialog's answers, calls ClickRename, and reads the name table through NameOf.
// The script has to come before the click, because the dialog runs and finishes inside
// ClickRename's frames.
class EditRenameTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    plat::headless::SetMouse(630, 470, false, false);
    OpenItem(1);  // the chara layer
    ASSERT_EQ(Editor()->m_nMode, EDITMODE_CHARA);
    // Palette entry 5 opened in the panel.
    const int x = 448 + 5, y = 64 + 32 * 5 + 5;
    // This is (453, 229), five pixels inside the 32-pixel row of entry 5. Press and release get a
    // frame apiece, so the editor sees both.
    plat::headless::SetMouse(x, y, false, true);
    Frame();
    plat::headless::SetMouse(x, y, false, false);
    Frame();
    ASSERT_EQ(Editor()->m_nPanel, 2);
    // Modals and sounds left from opening the panel are dropped here, so the tests can compare
    // exact lists.
    plat::headless::TakeModals();
    TakeSounds();
  }
  void ClickRename() {
    const ButtonRect& r = g_EditButtons[20];
    plat::headless::SetMouse(r.x + 3, r.y + 3, true, false);
    Frame();
    plat::headless::SetMouse(r.x + 3, r.y + 3, false, false);
    Frame();
  }
  static char* NameOf(int graphic) { return g_CharaNames[graphic]; }
};

TEST_F(EditRenameTest, OkWritesTheNameOfTheGraphicForEveryPartWithIt) {
  // The name table is indexed by graphic, not by palette entry. The two asserts keep the memset
  // below inside the table.
  const int g = CellAt(g_Palette, 5).chara.cGraphic;
  ASSERT_GE(g, 0);
  ASSERT_LE(g, 64);
  std::memset(NameOf(g), 'x', kNameSize);  // old bytes past the new name must not survive
  NameOf(g)[kNameSize - 1] = '\0';
  plat::headless::ScriptModal({{ModalAction::Type, "名前", "ﾃｽﾄ名前"}, {ModalAction::Press, "OK"}});
  ClickRename();
  EXPECT_EQ(TakeSounds(), std::vector<int>{SOUND_DECIDE});
  const auto modals = plat::headless::TakeModals();
  ASSERT_EQ(modals.size(), 1u);
  EXPECT_EQ(modals[0].result, 1);
  EXPECT_STREQ(NameOf(g), "ﾃｽﾄ名前");
  for (size_t i = std::strlen(NameOf(g)); i < kNameSize; ++i) EXPECT_EQ(NameOf(g)[i], '\0') << i;
  EXPECT_EQ(Editor()->m_nPanel, 2);  // the click was the button's
}

TEST_F(EditRenameTest, LongNamesStopAt31BytesWithoutSplittingACharacter) {
  const int g = CellAt(g_Palette, 5).chara.cGraphic;
  // The 30 letters leave one byte of the 31, too few for 名, so that character is dropped whole
  // instead of being cut.
  plat::headless::ScriptModal({{ModalAction::Type, "名前", std::string(30, 'a') + "名前"}, {ModalAction::Accept}});
  ClickRename();
  EXPECT_EQ(std::string(NameOf(g)), std::string(30, 'a'));
}

TEST_F(EditRenameTest, CancelAndEscapeChangeNothing) {
  const int g = CellAt(g_Palette, 5).chara.cGraphic;
  const std::string before = NameOf(g);
  for (auto way : {ModalAction{ModalAction::Press, "ｷｬﾝｾﾙ"}, ModalAction{ModalAction::Cancel}}) {
    plat::headless::ScriptModal({{ModalAction::Type, "名前", "zz"}, way});
    ClickRename();
    EXPECT_EQ(NameOf(g), before);
    const auto modals = plat::headless::TakeModals();
    ASSERT_EQ(modals.size(), 1u);
    EXPECT_EQ(modals[0].result, 0);
  }
  // Cancelling the dialog must not be taken as a request to close the program.
  EXPECT_EQ(TakeCloseRequests(), 0);
}

TEST_F(EditRenameTest, AGraphicOutsideTheNameTableIsRefused) {
  // The graphic changes after the panel was opened, so the refusal must come from the value at the
  // time of the click.
  CellAt(g_Palette, 5).chara.cGraphic = 70;
  ClickRename();
  EXPECT_EQ(TakeSounds(), std::vector<int>{SOUND_ERROR});
  EXPECT_TRUE(plat::headless::TakeModals().empty());
  EXPECT_EQ(Editor()->m_nPanel, 2);
}

TEST_F(EditRenameTest, TheBoxStartsWithTheDecodableCharactersOfTheName) {
  const int g = CellAt(g_Palette, 5).chara.cGraphic;
  std::memset(NameOf(g), 0, kNameSize);
  // The literal is split because \xA0c would be read as one hex escape. Accepting without typing
  // stores what the box started with: ab, then c.
  std::strcpy(NameOf(g), "ab\xA0" "c\x81");  // 0xA0 has no meaning, 0x81 dangles
  plat::headless::ScriptModal({{ModalAction::Accept}});
  ClickRename();
  EXPECT_STREQ(NameOf(g), "abc");
}

}  // namespace
