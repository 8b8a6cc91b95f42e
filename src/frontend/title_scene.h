// Scene 0, the title: the title picture with a menu of the play modes the game composition offers,
// then the replay entry and quit. A play mode goes to the select scene, a replay straight to the game.
#pragma once

#include <cstdint>

class TitleScene {
 public:
  TitleScene();
  ~TitleScene();
  TitleScene(const TitleScene&) = delete;
  TitleScene& operator=(const TitleScene&) = delete;

  void Update();
  void Start();
  void StateFadeIn();
  void StateMenu();
  void StateFadeOut();
  void DrawMenu();

  enum : int32_t { ITEM_WORLDS = 0, ITEM_HELL = 1, ITEM_USER = 2, ITEM_REPLAY = 3, ITEM_QUIT = 4 };

  int32_t m_nState = -1;  // -1 start pending, 0 fade-in, 1 menu, 2 fade-out
  void (TitleScene::*m_pfnState[3])() = {&TitleScene::StateFadeIn, &TitleScene::StateMenu, &TitleScene::StateFadeOut};
  int32_t m_nBitmapIds[5] = {28, 29, 26, 27, 2};  // Title, FontSP, Accessory, Window, Font32
  int32_t m_nItemCount = 0;
  int32_t m_nItems[5] = {};  // the play mode of each menu row

 private:
  void Draw(bool cursor);
  void Decide();
};
