// The program's scene manager over its four scene classes.
#pragma once

#include "app/scene_manager.h"
#include "game/game_scene.h"

class TitleScene;
class SelectScene;
class GameScene;
class EditScene;

// Scene classes join as they are built: a class not built yet specialises SceneTraits with kBuilt
// false here, and a built one has its header included in app/scene_manager.cpp, where the manager is
// instantiated.

using SceneManager = SceneManagerOf<TitleScene, SelectScene, GameScene, EditScene>;
extern template class SceneManagerOf<TitleScene, SelectScene, GameScene, EditScene>;

extern SceneManager& g_SceneManager;
// g_GameScene (game/game_scene.h) is the same object as g_SceneManager.m_lpGame.
