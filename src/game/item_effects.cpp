// Items, their effects and the zones the hero enters.
#include "game/game_scene.h"
#include "game/objects/character.h"

// The item effects fill these in; until then a destroyed chara gives nothing and no zone is entered.
int GameScene::DestroyCharacter(Character* c, CharaList&) {
  c->m_bDead = 1;
  return 0;
}
int GameScene::CheckItemZones(Player&, std::vector<Item>&) { return 0; }
