// The scene numbers and what the scenes share with the scene manager (app/scene_manager.h), which
// sits above them: the current, next and previous scene and the select scene's remembered rows.
#pragma once

#include <cstdint>

enum : int32_t { SCENE_TITLE = 0, SCENE_SELECT = 1, SCENE_GAME = 2, SCENE_EDIT = 3 };

extern int32_t g_CurrentScene;
extern int32_t g_NextScene;
extern int32_t g_PrevScene;

// The manager's remembered cursor rows (its m_nUserMenuRow and m_nStageListRow name these).
struct SceneRows {
  int32_t m_nUserMenuRow = 0;   // the select scene's user-stage menu
  int32_t m_nStageListRow = 0;  // the select scene's world or hell-stage list
};
extern SceneRows g_SceneRows;
