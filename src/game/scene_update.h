// The update every scene shares: a lazy Start whose thrown text closes the program, then the function
// of the current state. The menu scenes (title, select, editor) first apply the menu key repeat and
// button edges to the pad.
#pragma once

#include "audio_input/pad.h"
#include "base/diagnostics.h"
#include "platform/message.h"

// Scene has m_nState (-1 start pending), Start() and m_pfnState, a table of its state functions.
template <class Scene>
void RunSceneUpdate(Scene* scene) {
  if (scene->m_nState == -1) {
    try {
      scene->Start();
    } catch (const char* text) {
      DebugLogFatal(plat::MainWindow(), "%s", text);
    }
    scene->m_nState = 0;
  }
  (scene->*(scene->m_pfnState[scene->m_nState]))();
}

template <class Scene>
void RunMenuSceneUpdate(Scene* scene) {
  ApplyKeyRepeat(&g_Pad);
  ApplyButtonEdge(&g_Pad, 0);
  RunSceneUpdate(scene);
}
