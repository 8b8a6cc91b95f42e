// Chara scenarios: a floating hero, chara pages and the sub-step loop with a look after each sub-step.
#pragma once

#include <functional>

#include "game_fixture.h"

class CharaPlay : public GameTest {
 protected:
  // A hero that floats where it is put (no gravity, no input) unless it walks.
  Player& Hero(int column, int row, int8_t flight = 1) {
    return play.AddHero(HeroChara(1, flight), column, row, PadState{});
  }
  static CharaData Mover(int8_t type, int8_t speed, int8_t facing = 1, int8_t flight = 0, int8_t range = 0) {
    CharaData cd = TestChara(1, 1, flight);
    cd.cMoveType = type;
    cd.cSpeed = speed;
    cd.cFacing = facing;
    cd.cMoveRange = range;
    return cd;
  }
  // Frames of sub-steps with a look after each sub-step, then the frame's drawing.
  void Each(int frames, const std::function<void()>& look) {
    for (int i = 0; i < frames; ++i) {
      for (int d = 1; d <= g_StageHeader.nSubSteps; ++d) {
        play.SubStep(d);
        look();
      }
      if (play.drawing) play.Draw();
      ++play.frame;
    }
  }
  // A camera that never moves.
  static StageSettings Still(int b = 1) {
    StageSettings s;
    s.hitLevel = b;
    s.scrollMinX = s.scrollMaxX = 0;
    s.scrollMinY = s.scrollMaxY = 0;
    return s;
  }
};
