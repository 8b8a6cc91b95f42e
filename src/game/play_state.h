// The program-wide state of play that the front end, the game scene and the editor share: the play
// mode, the test-play flag, the path of the stage being played and the progress of the game.
#pragma once

#include <cstdint>

enum : int32_t { PLAYMODE_NORMAL = 0, PLAYMODE_HELL = 1, PLAYMODE_USER = 2, PLAYMODE_REPLAY = 3 };

struct GameProgress {
  int32_t nWorld = 0;  // 1-based; -1 a hell stage, -2 a user stage
  int32_t nStage = 0;  // 1-based
  int32_t nInitLives = 0;
  int32_t nLives = 0;
  int32_t nClearPercent = 0;
  int32_t nScore = 0;
  int32_t nStartLives = 0;  // at the stage start, for the retry
  int32_t nStartScore = 0;
};

extern int32_t g_PlayMode;  // the play mode chosen last
extern int32_t g_TestPlay;  // set by the editor's test play, cleared by the select scene
extern char g_PlayStagePath[260];
extern GameProgress g_Progress;
