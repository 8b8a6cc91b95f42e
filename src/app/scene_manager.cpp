#include "app/scene_manager.h"

#include <algorithm>

#include "app/scenes.h"
#include "editor/edit_scene.h"
#include "frontend/select_scene.h"
#include "game/game_scene.h"
#include "frontend/title_scene.h"
#include "platform/clock.h"

int32_t g_BltPresent = 0;

template class SceneManagerOf<TitleScene, SelectScene, GameScene, EditScene>;
// Never destroyed: after an exit from inside a library (the X connection lost) its destructor
// released the scenes' surfaces into the graphics library's globals, already gone, and crashed.
// The shutdown destroys the scenes.
SceneManager& g_SceneManager = *new SceneManager(&g_GameScene);

// One sleep to the due time: polling with 1 ms sleeps woke the program some 600 times a second.
void WaitNextFrame() {
  const unsigned fps = static_cast<unsigned>(g_TargetFps);
  while (!IsFrameDue(fps)) plat::SleepMs(std::max<uint32_t>(1, MsUntilFrameDue(fps)));
}
