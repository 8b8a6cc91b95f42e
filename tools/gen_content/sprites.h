// Procedural sprites of the charas: people (sprites_people.cpp), creatures and machines
// (sprites_creatures.cpp) and the table of the 51 graphics (sprites.cpp).
#pragma once

#include "gen.h"

namespace gen {

// Draws frame f (0 stand, 1 walk, 2-3 attack) of chara graphic g (1..51) facing left into a 32 x 32
// picture; `flying` gives the hero's flying frames.
void DrawCharaFrame(Image& c, int g, int f, bool flying);

namespace spr {

using namespace pal;

// The pose of a frame: 0 stand, 1 walk (lifted, legs apart), 2 wind-up, 3 strike.
struct Pose {
  int f;
  int bob;      // body lift in pixels
  int stride;   // leg spread
  bool windup;  // attack frame 2
  bool strike;  // attack frame 3
};

inline Pose MakePose(int f) { return {f, f == 1 ? 1 : 0, f == 1 ? 2 : (f == 3 ? 1 : 0), f == 2, f == 3}; }

inline void Eye(Image& c, int x, int y, uint8_t white = kWhite, uint8_t pupil = kOutline) {
  c.Set(x, y, white), c.Set(x + 1, y, white), c.Set(x, y + 1, pupil), c.Set(x + 1, y + 1, white);
}

inline void Thick(Image& c, double x0, double y0, double x1, double y1, uint8_t col, int w = 2) {
  for (int d = 0; d < w; ++d) Line(c, int(x0), int(y0) + d, int(x1), int(y1) + d, col);
}

// Every sprite ends with its dark outline.
inline void Finish(Image& c) { Outline(c, 0, 0, 32, 32); }

enum class Head { Hair, Helmet, Hood, Skull, WizardHat, Horns, Mask, Wrapped, BigHead, Crown, Halo };
enum class Weapon { None, Sword, Spear, Staff, Bow, Club, Axe, Claws };

struct Person {
  Ramp skin, cloth, legs, hair;
  Head head;
  Weapon weapon;
  bool big = false;
  bool wings = false;
  Ramp wing = kIce;
  bool cape = false;
  Ramp capeRamp = kRed;
  bool shield = false;
  bool headband = false;
};

void DrawPerson(Image& c, const Person& s, int f, bool flying = false);
void DrawBoss(Image& c, int f);

void DrawBlob(Image& c, Ramp r, int f, bool crown);
void DrawBeast(Image& c, Ramp r, int f, int kind);  // 0 wolf, 1 boar, 2 tiger, 3 bear
void DrawFlyer(Image& c, Ramp r, int f, int kind);  // 0 bat, 1 bird, 2 crow, 3 bee
void DrawGhost(Image& c, Ramp r, int f);
void DrawFlame(Image& c, Ramp outer, Ramp inner, int f);
void DrawRobot(Image& c, Ramp r, int f);
void DrawTank(Image& c, Ramp r, int f);
void DrawDrone(Image& c, Ramp r, int f);
void DrawTurret(Image& c, Ramp r, int f);
void DrawEyeball(Image& c, Ramp r, int f);
void DrawJelly(Image& c, Ramp r, int f);
void DrawFish(Image& c, Ramp r, int f, bool shark);
void DrawOctopus(Image& c, Ramp r, int f);
void DrawCrab(Image& c, Ramp r, int f);
void DrawSpider(Image& c, Ramp r, int f);
void DrawBeetle(Image& c, Ramp r, int f);
void DrawSnake(Image& c, Ramp r, int f);
void DrawFrog(Image& c, Ramp r, int f);
void DrawMushroom(Image& c, Ramp r, int f);
void DrawPlant(Image& c, Ramp r, int f);
void DrawGolem(Image& c, Ramp r, int f);
void DrawDragon(Image& c, Ramp r, int f);
void DrawUfo(Image& c, Ramp r, int f);

}  // namespace spr
}  // namespace gen
