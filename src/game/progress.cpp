// The progress of a game: lives, score, the clear percentage and its extra life, the stage after a
// clear in every play mode, and the records kept in the record table and the stage record files.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "base/scene_globals.h"
#include "base/settings.h"
#include "game/game_scene.h"
#include "game/input_log.h"
#include "game/objects/character.h"
#include "game/objects/item.h"
#include "game/play_state.h"
#include "stage/records.h"
#include "stage/stage_loader.h"

namespace {

// A record index from a 1-based number; -1 outside the tables (only a fault gets there: the counts
// are clamped when read).
int RecordIndex(int32_t number) { return number >= 1 && number <= kRecordEntries ? number - 1 : -1; }

// Counts a player can drive up stay within int32.
int32_t AddClamped(int32_t a, int64_t b) {
  const int64_t s = static_cast<int64_t>(a) + b;
  return static_cast<int32_t>(std::clamp<int64_t>(s, INT32_MIN, INT32_MAX));
}

// The open count after number was cleared: number + 1 when it was not above it, at most count.
void OpenNext(int32_t& open, int32_t number, int32_t count) {
  if (open <= number) open = ClampOpenCount(std::min(number + 1, count));
}

void ClearBothLogs() {
  g_InputLog.Clear();
  g_PrevInputLog.Clear();
}

}  // namespace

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
  if (g_PlayMode != PLAYMODE_REPLAY) ClearBothLogs();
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
  for (const Character& c : g_CharaList) total += c.m_CarriedItem.m_Item.cScore;
  for (const Item& item : g_Items) total += item.m_Item.cScore;
  return total;
}

int32_t ClearPercent(int32_t got, int32_t all) {
  if (all == 0) return 0;
  const int64_t p = static_cast<int64_t>(got) * 100 / all;
  return static_cast<int32_t>(std::clamp<int64_t>(p, INT32_MIN, INT32_MAX));
}

void GameScene::AddClearBonus() {
  const int32_t old = g_Progress.nScore / 100;
  g_Progress.nScore = AddClamped(g_Progress.nScore, g_Progress.nClearPercent);
  if (g_Progress.nScore / 100 > old) {
    g_Progress.nLives = std::min(g_Progress.nLives + 1, 99);
    ShowText("1UP!!", 0);
  }
  SaveRecords();
}

int32_t GameScene::NextStage() {
  switch (g_PlayMode) {
    case PLAYMODE_NORMAL: {
      const int32_t cleared = g_Progress.nStage, world = g_Progress.nWorld;
      g_Progress.nStage = m_nGoalStage;
      ReleaseStage(1);
      std::snprintf(g_PlayStagePath, sizeof g_PlayStagePath, "data\\通常%d-%d.%s", world, g_Progress.nStage, "stgxk");
      if (LoadNewestStageFile(g_PlayStagePath)) {
        ClearBothLogs();
        return SCENE_GAME;
      }
      g_Progress.nStage = cleared;
      // A load given up (too slow, or a quit) is not the end of the world: nothing is recorded.
      if (g_StageLoader.Abandoned()) return SCENE_SELECT;
      const int i = RecordIndex(world);
      if (i >= 0) {
        g_RecordTable.nWorldCleared[i] = 1;
        OpenNext(g_RecordTable.nWorldsOpen, world, g_Construction.nWorldCount);
        WriteRecordFile(g_RecordTable);
      }
      return SCENE_SELECT;
    }
    case PLAYMODE_HELL: {
      const int32_t stage = g_Progress.nStage;
      const int i = RecordIndex(stage);
      if (i >= 0) {
        g_RecordTable.nHellCleared[i] = 1;
        OpenNext(g_RecordTable.nHellOpen, stage, g_Construction.nHellCount);
        WriteRecordFile(g_RecordTable);
      }
      return SCENE_SELECT;
    }
    case PLAYMODE_USER: {
      if (g_TestPlay) return SCENE_EDIT;
      if (!g_CurrentFiles.bSeries) return SCENE_SELECT;
      const int32_t cleared = g_Progress.nStage;
      g_Progress.nStage = m_nGoalStage;
      if (g_Progress.nStage > 9) {
        SaveRecords();
        return SCENE_SELECT;
      }
      ReleaseStage(1);
      // The record name ends in its dot: the series' base name without it.
      char base[260];
      std::snprintf(base, sizeof base, "%s", g_CurrentFiles.szRecordName);
      const size_t n = std::strlen(base);
      if (n > 0 && base[n - 1] == '.') base[n - 1] = '\0';
      std::snprintf(g_PlayStagePath, sizeof g_PlayStagePath, "%s-%d.%s", base, g_Progress.nStage, "stgxk");
      if (LoadNewestStageFile(g_PlayStagePath)) {
        ClearBothLogs();
        return SCENE_GAME;
      }
      g_Progress.nStage = cleared;
      if (g_StageLoader.Abandoned()) return SCENE_SELECT;
      SaveRecords();
      return SCENE_SELECT;
    }
    case PLAYMODE_REPLAY:
      return SCENE_GAME;
    default:
      return SCENE_SELECT;
  }
}

void GameScene::SaveRecords() {
  if (g_TestPlay) return;
  switch (g_PlayMode) {
    case PLAYMODE_NORMAL: {
      const int i = RecordIndex(g_Progress.nWorld);
      if (i >= 0 && g_Progress.nScore >= g_RecordTable.nWorldBest[i]) {
        g_RecordTable.nWorldBest[i] = g_Progress.nScore;
        WriteRecordFile(g_RecordTable);
      }
      break;
    }
    case PLAYMODE_HELL: {
      const int i = RecordIndex(g_Progress.nStage);
      if (i >= 0 && g_Progress.nClearPercent >= g_RecordTable.nHellBest[i]) {
        g_RecordTable.nHellBest[i] = g_Progress.nClearPercent;
        WriteRecordFile(g_RecordTable);
      }
      break;
    }
    case PLAYMODE_USER:
      if (g_Progress.nScore >= g_CurrentFiles.nBestScore) {
        g_CurrentFiles.nBestScore = g_Progress.nScore;
        WriteStageRecord(g_CurrentFiles);
      }
      break;
    default:
      break;
  }
}
