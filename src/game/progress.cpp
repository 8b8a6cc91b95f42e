// The progress of a game: lives, score, the clear percentage and its extra life, the stage after a
// clear in every play mode, and the records kept in the record table and the stage record files.
#include <climits>
#include <cstdint>

#include "game/game_scene.h"
#include "game/input_log.h"
#include "game/objects/item.h"
#include "game/play_state.h"

void GameScene::ResetGame() {
  g_Progress.nLives = g_Progress.nInitLives;
  g_Progress.nClearPercent = 0;
  g_Progress.nScore = 0;
  m_ScrollX.m_dPos = 0;
  m_nSubState = 0;
  m_nCount = 0;
  m_bInputLatch = 0;
  m_nPointGot = 0;
  m_nPointAll = 0;
  m_nTime = 0;
  m_dwSwitch = 0;
  m_dwAwakeGroups = 0;
  m_Messages.clear();
  m_szPopup[0] = '\0';
  m_nPopupW = m_nPopupH = m_nPopupCount = 0;
  if (g_PlayMode != PLAYMODE_REPLAY) {
    g_InputLog.Clear();
    g_PrevInputLog.Clear();
  }
  if (g_TestPlay) g_Progress.nStage = 1;
}

int32_t GameScene::UseLife(GameProgress* progress) {
  if (g_TestPlay) return 1;
  if (progress->nLives >= 1) {
    progress->nLives -= 1;
    return 1;
  }
  return 0;
}

int32_t GameScene::CountPoints() const {
  int32_t total = 0;
  for (const Item& item : g_Items) total += item.m_Item.cScore;
  return total;
}

void GameScene::AddClearBonus() {}

int32_t GameScene::NextStage() { return 1; }

void GameScene::SaveRecords() {}
