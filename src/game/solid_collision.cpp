// Solid charas as moving blocks.
#include "game/game_scene.h"

// The solid charas fill this in; until then a rider is carried nowhere.
int GameScene::FollowCarrier(Actor&) { return 0; }
