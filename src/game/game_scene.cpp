#include "game/game_scene.h"

#include <new>

#include "base/diagnostics.h"
#include "base/guarded_access.h"

GameScene* g_GameScene = nullptr;

// The faction lists are made by the stage set-up; until then they are empty.
GameScene::GameScene() = default;

void GameScene::ResetFactionLists() {
  m_FactionBodies.assign(kFactions, BodyList());
  m_FactionShots.assign(kFactions, AttackList());
}

BodyList& GameScene::BodyListAt(ptrdiff_t faction) { return GuardedAt(m_FactionBodies, faction); }
AttackList& GameScene::AttackListAt(ptrdiff_t faction) { return GuardedAt(m_FactionShots, faction); }

Shot* PushShot(ShotList& list, const Shot& shot) {
  try {
    list.push_back(shot);
  } catch (const std::bad_alloc&) {
    ShowOutOfMemory();
    return nullptr;
  }
  Shot& stored = list.back();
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
  }
  return &stored;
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
