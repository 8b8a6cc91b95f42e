/*
 * Plays scripted actions against modal dialogs on the headless host. A test queues a script, runs
 * a dialog whose body declares its widgets, and then checks the result, the variables bound to the
 * widgets or the record of what was shown. A script that runs out before the dialog closes leaves
 * it marked as abandoned.
 */
#include <gtest/gtest.h>

#include "platform/host/headless/headless.h"
#include "platform/modal.h"
#include "platform/text.h"

namespace {

using A = plat::headless::ModalAction;

// Labels go to the dialog in CP932, so the literals, written in UTF-8, are converted first.
std::string Sj(const char* utf8) {
  std::string out;
  EXPECT_TRUE(plat::Utf8ToCp932(utf8, &out));
  return out;
}

// A start-up style dialog: two radio buttons, a check box, two buttons.
struct Startup {
  int backEnd = 0;
  bool hide = false;
  int Run() {
    // The body closes with 1 or 0, so a result of -1 means the dialog ended without Close.
    return plat::RunModalDialog({Sj("起動設定"), -1}, [&](plat::ModalUi& ui) {
      ui.Text(Sj("描画方式").c_str());
      ui.RadioButton("DirectDraw", &backEnd, 0);
      ui.RadioButton("Direct3D", &backEnd, 1);
      ui.CheckBox(Sj("次回から表示しない").c_str(), &hide);
      if (ui.Button(Sj("起動").c_str()) || ui.AcceptRequested()) ui.Close(1);
      if (ui.Button(Sj("終了").c_str()) || ui.CancelRequested()) ui.Close(0);
    });
  }
};

TEST(ModalScript, ActionsReachTheWidgetsTheyName) {
  plat::headless::ScriptModal({{A::Pick, "Direct3D"}, {A::Check, Sj("次回から表示しない")}, {A::Press, Sj("起動")}});
  Startup d;
  EXPECT_EQ(d.Run(), 1);
  EXPECT_EQ(d.backEnd, 1);
  EXPECT_TRUE(d.hide);
  auto rec = plat::headless::TakeModals();
  ASSERT_EQ(rec.size(), 1u);
  EXPECT_EQ(rec[0].titleCp932, Sj("起動設定"));
  EXPECT_FALSE(rec[0].abandoned);
  EXPECT_EQ(rec[0].shown.front(), Sj("描画方式"));
}

TEST(ModalScript, KeysAndAnExhaustedScript) {
  struct Case {
    std::vector<A> script;
    int result;
    bool abandoned;
  };
  const Case cases[] = {
      {{{A::Accept}}, 1, false},
      {{{A::Cancel}}, 0, false},
      {{{A::Wait}, {A::Press, "no such button"}}, -1, true},
      {{}, -1, true},
  };
  for (const auto& c : cases) {
    plat::headless::ScriptModal(c.script);
    Startup d;
    EXPECT_EQ(d.Run(), c.result);
    // Records are taken after each run, so the count of 1 covers this dialog alone.
    auto rec = plat::headless::TakeModals();
    ASSERT_EQ(rec.size(), 1u);
    EXPECT_EQ(rec[0].abandoned, c.abandoned);
  }
}

TEST(ModalScript, TypedTextKeepsTheCp932LimitWithoutCuttingACharacter) {
  std::string name = "old";
  plat::headless::ScriptModal({{A::Type, "name", Sj("あいう")}, {A::Press, "OK"}});
  plat::RunModalDialog({"t"}, [&](plat::ModalUi& ui) {
    ui.InputText("name", &name, 5);
    if (ui.Button("OK")) ui.Close(1);
  });
  EXPECT_EQ(name, Sj("あい"));  // 5 bytes allow two double-byte characters, not half a third
}

}  // namespace

namespace {

TEST(ModalScript, ButtonRowReportsWhichButton) {
  plat::headless::ScriptModal({{A::Press, "no"}});
  int r = plat::RunModalDialog({"t"}, [](plat::ModalUi& ui) {
    int i = ui.ButtonRow({"yes", "no"});
    // ButtonRow gives the index of the pressed button, or a negative number while none is; "no"
    // has index 1, hence 10 + 1 = 11.
    if (i >= 0) ui.Close(10 + i);
  });
  EXPECT_EQ(r, 11);
}

}  // namespace
