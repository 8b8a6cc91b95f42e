#include "app/scene_manager.h"

#include <algorithm>

#include "app/scenes.h"
#include "editor/edit_scene.h"
#include "frontend/select_scene.h"
#include "frontend/title_scene.h"
#include "platform/clock.h"

int32_t g_BltPresent = 0;

template class SceneManagerOf<TitleScene, SelectScene, GameScene, EditScene>;
SceneManager g_SceneManager(&g_GameScene);

// One sleep to the due time: polling with 1 ms sleeps woke the program some 600 times a second.
void WaitNextFrame() {
  const unsigned fps = static_cast<unsigned>(g_TargetFps);
  while (!IsFrameDue(fps)) plat::SleepMs(std::max<uint32_t>(1, MsUntilFrameDue(fps)));
}
