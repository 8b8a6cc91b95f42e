/*
 * Defines the shared scene state; all numbers start at SCENE_TITLE.
 */
#include "base/scene_globals.h"

int32_t g_CurrentScene = 0;
int32_t g_NextScene = 0;
int32_t g_PrevScene = 0;
SceneRows g_SceneRows;
