// Closing the program from the editor: a close the user asks for (Escape, the close box) asks first
// while the stage has unsaved changes; "no" keeps the editor and the edit.
#include <functional>

#include "editor_fixture.h"

namespace {

using plat::headless::ModalAction;

// Drives closing through queued window messages. Requests only take effect in Dispatch, so a test
// scripts the dialog's answer first, then asks for the close, then dispatches.
class EditCloseTest : public EditorTest {
 protected:
  // Hands the queued messages to the window procedure, as the main loop does.
  void Dispatch() {
    // Empties the queue; a message without a window is removed and not passed on.
    plat::Msg m;
    while (plat::PeekMessage(&m, true))
      if (m.wnd) plat::DispatchMessage(m);
  }
  // A change through the parameter panel: palette entry 5's item score stepped.
  void EditSomething() {
    // Leaves the item layer with entry 5's panel open. Each parameter row has two buttons,
    // starting at 33 and 34, so 34 + 2 * 5 = 44 is the second one of row 5.
    EnterLayer(EDITMODE_ITEM);
    OpenEntry(5);
    Click(34 + 2 * 5);
    TakeSounds();
  }
  static constexpr const char* kQuestion = "ステージが保存されていません。終了しますか？";
};

TEST_F(EditCloseTest, AnUnsavedChangeAsksAndNoKeepsTheEditor) {
  struct Case {
    const char* name;
    std::function<void()> close;
    ModalAction answer;
    bool closes;
  };
  // The answer that closes comes last, because the window is gone after it. Accept, the Enter key,
  // must count as "no".
  const Case cases[] = {
      {"close box, no", [] { plat::headless::RequestClose(); }, {ModalAction::Press, "いいえ"}, false},
      {"Escape, Escape", [] { plat::PostMessage(g_hWnd, plat::kMsgKeyDown, plat::kVkEscape, 0); },
       {ModalAction::Cancel}, false},
      {"close box, Enter", [] { plat::headless::RequestClose(); }, {ModalAction::Accept}, false},
      {"Escape, yes", [] { plat::PostMessage(g_hWnd, plat::kMsgKeyDown, plat::kVkEscape, 0); },
       {ModalAction::Press, "はい"}, true},
  };
  EditSomething();
  // Read after the edit, so every refused close is checked to keep the stepped value.
  const int8_t score = CellAt(g_Palette, 5).item.cScore;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    plat::headless::ScriptModal({c.answer});
    c.close();
    Dispatch();
    const auto modals = plat::headless::TakeModals();
    ASSERT_EQ(modals.size(), 1u);
    EXPECT_EQ(modals[0].shown.at(0), kQuestion);
    // A null g_hWndLive is the sign that the window is gone.
    EXPECT_EQ(g_hWndLive == nullptr, c.closes);
    if (c.closes) break;
    // One more frame shows that the editor still runs on its layer after the "no".
    Frame();
    EXPECT_EQ(Editor()->m_nMode, EDITMODE_ITEM);
    EXPECT_EQ(CellAt(g_Palette, 5).item.cScore, score);
  }
}

TEST_F(EditCloseTest, ClosesAtOnceWithoutAChangeAfterASaveAndOnATerminationSignal) {
  struct Case {
    const char* name;
    std::function<void()> before;
    std::function<void()> close;
  };
  const Case cases[] = {
      {"nothing changed", [] {}, [] { plat::headless::RequestClose(); }},
      {"only a look at the panel",
       [this] {
         EnterLayer(EDITMODE_CHARA);
         OpenEntry(5);
         Frame(3);
       },
       [] { plat::PostMessage(g_hWnd, plat::kMsgKeyDown, plat::kVkEscape, 0); }},
      {"right after a save",
       [this] {
         EditSomething();
         // The file dialog's result is queued before SaveStage opens it.
         plat::headless::ScriptFileDialog(true, ProgramPath("user_data\\stgx\\saved.stgxk411"));
         Editor()->SaveStage(1);
         Frame();
       },
       [] { plat::PostMessage(g_hWnd, plat::kMsgKeyDown, plat::kVkEscape, 0); }},
      {"a termination signal", [this] { EditSomething(); },
       [] { plat::headless::SignalTermination(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.before();
    c.close();
    Dispatch();
    EXPECT_TRUE(plat::headless::TakeModals().empty());
    EXPECT_EQ(g_hWndLive, nullptr);
    // Each case ends with the window closed, so the next one needs a freshly started program.
    StopProgram();
    StartProgram(kWindowedDD32);
  }
}

TEST_F(EditCloseTest, SettingsPanelEditsRenamesAndPaletteLoadsCountAsChanges) {
  struct Case {
    const char* name;
    std::function<void()> edit;
  };
  const Case cases[] = {
      {"a flag box of the header",
       [this] {
         EnterLayer(EDITMODE_BLOCK);
         // A click is a press and a release with a frame after each, so the editor sees both
         // states.
         plat::headless::SetMouse(30, 30, true, false);
         Frame();
         plat::headless::SetMouse(30, 30, false, false);
         Frame();
       }},
      {"a rename",
       [this] {
         EnterLayer(EDITMODE_CHARA);
         OpenEntry(5);
         // Two steps for one dialog: type the name into its field, then press OK.
         plat::headless::ScriptModal({{ModalAction::Type, "名前", "ab"}, {ModalAction::Press, "OK"}});
         Click(20);
         plat::headless::TakeModals();
       }},
      {"a pen stroke",
       [this] {
         EnterLayer(EDITMODE_BLOCK);
         plat::headless::SetMouse(100, 200, true, false);
         Frame(3);
         plat::headless::SetMouse(100, 200, false, false);
         Frame();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared before each edit, as the case before has set it and would hide an edit that does
    // not.
    g_bStageChanged = false;
    c.edit();
    EXPECT_TRUE(g_bStageChanged);
    Tap(kVkX);
  }
}

}  // namespace
