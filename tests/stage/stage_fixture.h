// Shared set-up of the stage tests: a temporary game directory, a main window whose close
// requests are counted, the default palette in the globals, and a clean message-box record.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/diagnostics.h"
#include "platform/host/headless/headless.h"
#include "platform/message.h"
#include "stage/edit_data.h"
#include "stage/stage_model.h"
#include "support/temp_dir.h"

class StageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::headless::Reset();
    plat::headless::TakeMessageBoxes();
    closes_ = 0;
    SetBackgroundSurfaceBuilder([](const char*) { return true; });  // no graphics device here
    window_ = plat::CreateMainWindow("stage test", 640, 480, &StageTest::Proc);
    ASSERT_NE(window_, nullptr);
    CreateDefaultPalette(g_Palette, g_BlockNames, g_CharaNames, g_ItemNames);
    NewStage(g_StageHeader, g_StageGrid, &g_UndoGrid);
  }
  void TearDown() override {
    DrainQueue();
    plat::DestroyWindow(window_);
    FreeItemMessages(g_StageGrid, true);
    FreeItemMessages(g_UndoGrid, true);
    FreeItemMessages(g_Palette, true);
    SetLogFile(0, "");
    SetBackgroundSurfaceBuilder(nullptr);
  }

  // Close requests posted to the main window so far (taken from the queue).
  int TakeCloseRequests() {
    DrainQueue();
    int n = closes_;
    closes_ = 0;
    return n;
  }
  std::vector<std::string> TakeBoxTexts() {
    std::vector<std::string> out;
    for (auto& b : plat::headless::TakeMessageBoxes()) out.push_back(b.text);
    return out;
  }

  static int closes_;
  plat::Window* window_ = nullptr;
  TempDir dir_;

 private:
  void DrainQueue() {
    plat::Msg m;
    while (plat::PeekMessage(&m, true)) {
      if (m.message == plat::kMsgClose) ++closes_;
    }
  }
  static intptr_t Proc(plat::Window*, uint32_t, uintptr_t, intptr_t) { return 0; }
};
inline int StageTest::closes_ = 0;

// A cell's item with a message text.
inline void SetMessage(ItemData& item, const char* text) {
  item.message = ItemMessage::FromString(text);
  item.nMessageLength = static_cast<int32_t>(item.message.size());
}
