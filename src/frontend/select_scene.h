// Scene 1, the select scene: the open worlds (play mode 0) or hell stages (mode 1) with their bests
// and clear marks, or the user-stage menu (mode 2: play a file, edit, back). The mode is g_PlayMode,
// fixed for the object's life.
#pragma once

#include <cstdint>

class SelectScene {
 public:
  SelectScene();
  ~SelectScene();
  SelectScene(const SelectScene&) = delete;
  SelectScene& operator=(const SelectScene&) = delete;

  void Update();
  void Start();
  void StateFadeIn();
  void StateSelect();
  void StateFadeOut();
  void DrawStageList();
  void DrawUserMenu();

  int32_t m_nState = -1;  // -1 start pending, 0 fade-in, 1 select, 2 fade-out
  void (SelectScene::*m_pfnState[3])() = {&SelectScene::StateFadeIn, &SelectScene::StateSelect,
                                          &SelectScene::StateFadeOut};
  int32_t m_nBitmapIds[3] = {27, 2, 26};  // Window, Font32, Accessory
  int32_t m_nListTop = 0;                 // first list row shown (modes 0 and 1)

 private:
  void Draw(bool cursor);
  void DecideStage();
  void DecideUserMenu();
  void PlayUserFile();
  void Leave(int32_t scene);
};
