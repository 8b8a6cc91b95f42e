// Hits between the factions' shots and bodies.
#include "game/game_scene.h"

// The hit detection fills this in; until then nothing hits.
int GameScene::CheckFactionHits() { return 0; }
