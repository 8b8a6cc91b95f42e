// The scene manager: owns the scene objects, runs one frame (pacing, restore, input, switch, update,
// frame count, FPS text, present) and presents. A template over the four scene classes, so that it can
// run test scenes of the same shape; the program's instance is g_SceneManager (app/scenes.h).
#pragma once

#include <cstdint>
#include <cstdio>
#include <new>

#include "app/app_services.h"
#include "app/app_shell.h"
#include "base/diagnostics.h"
#include "base/frame_timing.h"
#include "base/scene_globals.h"
#include "base/settings.h"
#include "platform/message.h"

extern int32_t g_BltPresent;       // DirectDraw full screen: 1 copy, 0 flip

inline constexpr uint32_t kMsgRestoreDevice = plat::kMsgUser + 100;

// The DirectDraw frame limiter loop.
void WaitNextFrame();

// How the manager makes and runs an object of a scene class. A class that is not built yet specialises
// this with kBuilt = false: its number then creates nothing.
template <class T>
struct SceneTraits {
  static constexpr bool kBuilt = true;
  static T* Create() { return new (std::nothrow) T(); }
};

template <class TitleT, class SelectT, class GameT, class EditT>
class SceneManagerOf {
 public:
  explicit constexpr SceneManagerOf(GameT** liveGame) : m_ppLiveGame(liveGame) {}
  ~SceneManagerOf() { DestroyAll(); }
  SceneManagerOf(const SceneManagerOf&) = delete;
  SceneManagerOf& operator=(const SceneManagerOf&) = delete;

  bool Frame();
  void SwitchTo(int id);  // throws "Create Error" when the object cannot be made (or its constructor throws)
  void Present();
  void DestroyAll();

  TitleT* m_lpTitle = nullptr;
  SelectT* m_lpSelect = nullptr;
  void* m_lpSpare = nullptr;  // no scene number fills it
  GameT* m_lpGame = nullptr;
  EditT* m_lpEdit = nullptr;
  int32_t& m_nUserMenuRow = g_SceneRows.m_nUserMenuRow;  // kept below the scenes that write them
  int32_t& m_nStageListRow = g_SceneRows.m_nStageListRow;

 private:
  template <class T>
  static void Destroy(T*& slot) {
    if constexpr (SceneTraits<T>::kBuilt) delete slot;
    slot = nullptr;
  }
  template <class T>
  void Create(T*& slot) {
    if constexpr (SceneTraits<T>::kBuilt) {
      // A constructor that throws (std::bad_alloc from a member, or anything else) used to end the
      // process from the frame; it is a scene that cannot be made, like a failed allocation.
      try {
        slot = SceneTraits<T>::Create();
      } catch (...) {
        slot = nullptr;
      }
      if (!slot) throw "Create Error";
    }
  }
  template <class T>
  static void Update(T* scene) {
    if constexpr (SceneTraits<T>::kBuilt) {
      if (scene) scene->Update();
    }
  }

  GameT** m_ppLiveGame;  // g_GameScene
};

template <class TitleT, class SelectT, class GameT, class EditT>
bool SceneManagerOf<TitleT, SelectT, GameT, EditT>::Frame() {
  const AppServices& s = g_AppServices;
  if (!s.BackendIsD3D()) {
    WaitNextFrame();
    if (!s.DDRestore()) return false;
  }
  s.ReadPad();
  try {
    SwitchTo(g_CurrentScene);
  } catch (const char* text) {
    DebugLogFatal(g_hWndLive, "%s", text);
  }
  switch (g_CurrentScene) {
    case SCENE_TITLE: Update(m_lpTitle); break;
    case SCENE_SELECT: Update(m_lpSelect); break;
    case SCENE_GAME: Update(m_lpGame); break;
    case SCENE_EDIT: Update(m_lpEdit); break;
    default: break;
  }
  const int fps = GetFps(1);
  if constexpr (SceneTraits<GameT>::kBuilt) {
    if (m_lpGame) m_lpGame->m_nFps = fps;
  }
  if (g_Settings.nFpsDisplay == 1) {
    char text[32];
    std::snprintf(text, sizeof text, "FPS %2d", fps);
    s.PrintFpsText(text);
  }
  Present();
  return true;
}

template <class TitleT, class SelectT, class GameT, class EditT>
void SceneManagerOf<TitleT, SelectT, GameT, EditT>::SwitchTo(int id) {
  switch (id) {
    case SCENE_TITLE: if (m_lpTitle) return; break;
    case SCENE_SELECT: if (m_lpSelect) return; break;
    case SCENE_GAME: if (m_lpGame) return; break;
    case SCENE_EDIT: if (m_lpEdit) return; break;
    default: break;
  }
  if (id != SCENE_TITLE) Destroy(m_lpTitle);
  if (id != SCENE_SELECT) Destroy(m_lpSelect);
  if (id != SCENE_GAME) Destroy(m_lpGame);
  if (id != SCENE_EDIT) Destroy(m_lpEdit);
  if (id != SCENE_GAME) *m_ppLiveGame = nullptr;
  switch (id) {
    case SCENE_TITLE: Create(m_lpTitle); break;
    case SCENE_SELECT: Create(m_lpSelect); break;
    case SCENE_GAME:
      Create(m_lpGame);
      *m_ppLiveGame = m_lpGame;
      break;
    case SCENE_EDIT: Create(m_lpEdit); break;
    default: break;  // no scene for this number
  }
}

template <class TitleT, class SelectT, class GameT, class EditT>
void SceneManagerOf<TitleT, SelectT, GameT, EditT>::Present() {
  const AppServices& s = g_AppServices;
  if (!s.BackendActive()) return;
  if (s.BackendIsD3D()) {
    if (!s.DDPresentD3D(g_TargetFps) && g_hWndLive) plat::SendMessage(g_hWndLive, kMsgRestoreDevice, 0, 0);
    return;
  }
  s.DDPresentDD(g_BltPresent, static_cast<unsigned>(g_TargetFps));
}

template <class TitleT, class SelectT, class GameT, class EditT>
void SceneManagerOf<TitleT, SelectT, GameT, EditT>::DestroyAll() {
  Destroy(m_lpTitle);
  Destroy(m_lpSelect);
  Destroy(m_lpGame);
  Destroy(m_lpEdit);
  m_lpSpare = nullptr;
}
