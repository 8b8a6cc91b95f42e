// The update every scene shares: a lazy Start whose thrown text closes the program, then the function
// of the current state. The menu scenes (title, select, editor) first apply the menu key repeat and
// button edges to the pad.
#pragma once

#include <cstdint>

#include "audio_input/pad.h"
#include "base/diagnostics.h"
#include "platform/message.h"

// The state field and the table of state functions given as members (the editor names them its mode
// and its handler table).
template <class Scene, class Table>
void RunSceneUpdate(Scene* scene, int32_t Scene::*state, const Table& table) {
  if (scene->*state == -1) {
    try {
      scene->Start();
    } catch (const char* text) {
      DebugLogFatal(plat::MainWindow(), "%s", text);
    }
    scene->*state = 0;
  }
  const auto handler = table[scene->*state];
  (scene->*handler)();
}

// Scene has m_nState (-1 start pending), Start() and m_pfnState, a table of its state functions.
template <class Scene>
void RunSceneUpdate(Scene* scene) {
  RunSceneUpdate(scene, &Scene::m_nState, scene->m_pfnState);
}

template <class Scene, class Table>
void RunMenuSceneUpdate(Scene* scene, int32_t Scene::*state, const Table& table) {
  ApplyKeyRepeat(&g_Pad);
  ApplyButtonEdge(&g_Pad, 0);
  RunSceneUpdate(scene, state, table);
}

template <class Scene>
void RunMenuSceneUpdate(Scene* scene) {
  RunMenuSceneUpdate(scene, &Scene::m_nState, scene->m_pfnState);
}
