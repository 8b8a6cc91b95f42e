#include "app/scene_manager.h"

#include "app/scenes.h"
#include "editor/edit_scene.h"
#include "frontend/title_scene.h"
#include "platform/clock.h"

int32_t g_BltPresent = 0;

template class SceneManagerOf<TitleScene, SelectScene, GameScene, EditScene>;
SceneManager g_SceneManager(&g_GameScene);

void WaitNextFrame() {
  while (!IsFrameDue(static_cast<unsigned>(g_TargetFps))) plat::SleepMs(1);
}
