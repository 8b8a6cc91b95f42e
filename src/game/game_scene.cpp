#include "game/game_scene.h"

#include <new>

#include "audio_input/music.h"
#include "base/diagnostics.h"
#include "base/guarded_access.h"
#include "base/scene_globals.h"
#include "base/settings.h"
#include "game/input_log.h"
#include "game/objects/character.h"
#include "game/objects/game_object_inline.h"
#include "game/objects/item.h"
#include "game/objects/player.h"
#include "game/play_map.h"
#include "game/play_state.h"
#include "gfx/dd_surface.h"
#include "platform/message.h"
#include "stage/stage_model.h"

GameScene* g_GameScene = nullptr;

namespace {

// The scene's own surfaces, made at a fresh entry: bitmap-list rows 27, 2..24, 26 and 29.
constexpr int kSceneBitmapCount = 26;
constexpr int kSceneBitmaps[kSceneBitmapCount] = {27, 2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,
                                                  14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 26, 29};
constexpr int kBackgroundRow = 30;
constexpr int kDarknessRow = 31, kDarknessHoleRow = 32;

}  // namespace

// The faction lists and the message queue are made by the stage set-up; until then they are empty.
GameScene::GameScene() = default;

GameScene::~GameScene() {
  for (int row : kSceneBitmaps) DDReleaseSurface(&g_SurfaceTable[row]);
  DDReleaseSurface(&g_SurfaceTable[kBackgroundRow]);
  // The darkness overlay can be large; nothing reads it once the scene is gone.
  DDReleaseSurface(&g_SurfaceTable[kDarknessRow]);
  DDReleaseSurface(&g_SurfaceTable[kDarknessHoleRow]);
  ReleaseStage(!g_TestPlay);
  // The shots leave before the attack lists that point at them.
  m_ShotList.clear();
  m_FactionBodies.clear();
  m_FactionShots.clear();
}

void GameScene::ReleaseStage(int bClearCells) {
  std::vector<BlockData>().swap(g_PlayMap);
  g_CharaList.clear();
  std::vector<Item>().swap(g_Items);
  // The hero's shots point into the faction lists of this scene.
  g_Player.m_Shots.clear();
  g_InputLog.m_Words.clear();
  g_InputLog.m_nCursor = 0;
  g_PrevInputLog.m_Words.clear();
  g_PrevInputLog.m_nCursor = 0;
  if (bClearCells) {
    FreeItemMessages(g_StageGrid, true);
    FreeItemMessages(g_UndoGrid, true);
  }
}

ModalMessage& GameScene::MessageAt(ptrdiff_t i) { return GuardedAt(m_Messages, i); }

void GameScene::Update() {
  if (m_nState == GAMESTATE_INIT) {
    try {
      Start();
    } catch (const char* text) {
      DebugLogFatal(plat::MainWindow(), "%s", text);
    }
    m_nState = GAMESTATE_FADEIN;
  }
  // A stage that could not be set up shows nothing until the close it asked for arrives.
  if (m_bSetupFailed) return;
  (this->*m_pfnState[m_nState])();
}

void GameScene::Start() {
  PlayTune(&g_Music, 0, TUNE_STAGE, g_StageHeader.szBgmFile, 0, 1);
  if (g_PrevScene != SCENE_GAME) {
    if (!LoadBitmaps(g_SurfaceTable, kSceneBitmaps, kSceneBitmapCount, &g_Settings)) ShowOutOfMemory();
    ResetGame();
    UseLife(&g_Progress);
  }
  DDReleaseSurface(&g_SurfaceTable[kBackgroundRow]);
  LoadStageBackground(g_StageHeader);
  SetStage(g_StageHeader, g_StageGrid, g_CharaList, g_Items);
}

void GameScene::ResetFactionLists() {
  m_ShotGrid.Clear();
  m_BodyGrid.Clear();
  m_FactionBodies.assign(kFactions, BodyList());
  m_FactionShots.assign(kFactions, AttackList());
}

BodyList& GameScene::BodyListAt(ptrdiff_t faction) { return GuardedAt(m_FactionBodies, faction); }
AttackList& GameScene::AttackListAt(ptrdiff_t faction) { return GuardedAt(m_FactionShots, faction); }

void GameScene::RegisterBody(Actor& a) {
  BodyList& list = BodyListAt(a.m_nFaction);
  list.push_back(&a);
  // Before the faction lists exist the access hands out a scratch list, which keeps nothing.
  if (!m_FactionBodies.empty()) {
    a.m_Body.list = &list;
    a.m_Body.it = std::prev(list.end());
    const uint32_t at = static_cast<uint32_t>(&list - m_FactionBodies.data());
    m_BodyGrid.Shape(m_ScrollX.m_nWorldSize, m_ScrollY.m_nWorldSize);
    if (a.m_nKind == 1) m_BodyGrid.FileHero(a.m_Cells, a, at);
    else m_BodyGrid.FileBody(a.m_Cells, a, at);
  }
}

void GameScene::UnregisterBody(Actor& a) {
  m_BodyGrid.Unfile(a.m_Cells);
  if (a.m_Body.list) {
    a.m_Body.list->erase(a.m_Body.it);
    a.m_Body.list = nullptr;
    return;
  }
  // Listed without its place remembered: the first entry that points to it.
  BodyList& list = BodyListAt(a.m_nFaction);
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (*it == &a) {
      list.erase(it);
      return;
    }
  }
}

namespace {

// A shot just stored at the end of its list into its faction's attack list and the hit check's grid.
Shot* RegisterStoredShot(ShotList& list, Shot& stored) {
  stored.m_Attack.owner = &list;
  AttackList& attacks = g_GameScene->AttackListAt(stored.m_Act.cFaction);
  try {
    attacks.push_back(&stored);
  } catch (const std::bad_alloc&) {
    list.pop_back();
    ShowOutOfMemory();
    return nullptr;
  }
  // Before the faction lists exist the access hands out a scratch list, which keeps nothing.
  if (!g_GameScene->m_FactionShots.empty()) {
    stored.m_Attack.it = std::prev(attacks.end());
    stored.m_Attack.set = true;
    const int32_t cells[4] = {stored.m_nCellL, stored.m_nCellT, stored.m_nCellR, stored.m_nCellB};
    g_GameScene->m_ShotGrid.Shape(g_GameScene->m_ScrollX.m_nWorldSize, g_GameScene->m_ScrollY.m_nWorldSize);
    g_GameScene->m_ShotGrid.File(stored.m_Cells, stored,
                                 static_cast<uint32_t>(&attacks - g_GameScene->m_FactionShots.data()),
                                 stored.m_bClash != 0, cells);
  }
  return &stored;
}

}  // namespace

Shot* PushShot(ShotList& list, const Shot& shot) {
  try {
    list.push_back(shot);
  } catch (const std::bad_alloc&) {
    ShowOutOfMemory();
    return nullptr;
  }
  return RegisterStoredShot(list, list.back());
}

Shot* PushNewShot(ShotList& list, int id, const Actor& owner, int kind, ActionData& ad, double x, double y, double vx,
                  double vy) {
  Shot* stored;
  try {
    stored = &list.emplace_back();
  } catch (const std::bad_alloc&) {
    // The page as a set-up made elsewhere leaves it.
    Shot::FixPage(ad);
    ShowOutOfMemory();
    return nullptr;
  }
  stored->Setup(id, owner, kind, ad, x, y, vx, vy);
  return RegisterStoredShot(list, *stored);
}

void ActivateShots(ShotList& list) {
  // No shot of the list is held here: the holes left by removals can be closed.
  list.Compact();
  ApplyShotActivation(list);
  list.m_Activation = {true, g_GameScene->m_ScrollX.m_dPos, g_GameScene->m_ScrollY.m_dPos,
                       static_cast<uint32_t>(list.Places())};
}

void ApplyShotActivation(ShotList& list) {
  ShotList::Activation& a = list.m_Activation;
  if (!a.pending) return;
  a.pending = false;
  for (auto it = list.begin(); it != list.end() && it->m_Attack.place < a.end; ++it) {
    if (const Shot* ahead = list.Ahead(it, kShotsAhead)) ahead->PrefetchBox();
    it->m_bActive = object_ops::IsOnScreenAt(*it, a.cx, a.cy);
  }
}

ShotList::iterator RemoveShot(ShotList& list, ShotList::iterator it) {
  AttackList& attacks = g_GameScene->AttackListAt(it->m_Act.cFaction);
  if (it->m_Attack.set) {
    attacks.erase(it->m_Attack.it);
  } else {
    for (auto a = attacks.begin(); a != attacks.end(); ++a) {
      if (*a == &*it) {
        attacks.erase(a);
        break;
      }
    }
  }
  return list.erase(it);
}

void RemoveShot(Shot& shot) {
  if (ShotList* owner = shot.m_Attack.owner) {
    RemoveShot(*owner, owner->IteratorTo(shot));
    return;
  }
  // A shot pushed before the lists kept its place: searched in the list of its side.
  ShotList& list = shot.m_nKind == 1 ? g_Player.m_Shots : g_GameScene->m_ShotList;
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (&*it == &shot) {
      RemoveShot(list, it);
      return;
    }
  }
}
