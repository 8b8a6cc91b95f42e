// A stage test with the play harness on top: the stage globals, a game scene pointed at by
// g_GameScene, and the debug log on (the out-of-range line is read back).
#pragma once

#include <string>

#include "game_harness.h"
#include "stage/stage_fixture.h"

class GameTest : public StageTest {
 protected:
  void SetUp() override {
    StageTest::SetUp();
    SetLogFile(1, "debug.txt");
    g_LogStarted = 0;
  }
  void TearDown() override {
    StageTest::TearDown();
  }
  std::string DebugText() const { return dir_.Read("debug.txt"); }
  static bool HasOutOfRangeLine(const std::string& log) { return log.find("配列外参照") != std::string::npos; }

  PlayHarness play;
};
