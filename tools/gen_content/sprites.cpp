// The table of chara graphics: which body plan and colours each graphic number gets.
#include "sprites.h"

namespace gen {

// Nothing is drawn or cleared beyond what the chosen function paints, so c should arrive as an
// empty 32 x 32 picture. A number without a case leaves it as it was. Only graphic 1 reads flying.
void DrawCharaFrame(Image& c, int g, int f, bool flying) {
  using namespace spr;
  using W = Weapon;
  using H = Head;
  switch (g) {
    case 1: {
      // The braces fill Person in the order of its fields: skin, cloth, legs, hair, head, weapon.
      // Everything after weapon keeps its default and is set by name, so reordering the struct
      // would silently recolour the people in this table.
      Person hero{kSkin, kCobalt, kBrown, kBrown, H::Hair, W::Sword};
      hero.cape = true;
      hero.capeRamp = kRed;
      hero.headband = true;
      // The hero has wings only in the flying frames, and flying is passed on to DrawPerson as
      // well.
      hero.wings = flying;
      DrawPerson(c, hero, f, flying);
      break;
    }
    case 2: DrawBlob(c, kGreen, f, false); break;
    case 3: DrawBlob(c, kCobalt, f, false); break;
    case 4: DrawBlob(c, kRed, f, true); break;
    case 5: DrawPerson(c, {kLeaf, kBrown, kWood, kLeaf, H::Horns, W::Club}, f); break;
    case 6: DrawPerson(c, {kSkin, kRed, kSlate, kBrown, H::Helmet, W::Spear}, f); break;
    case 7: { Person k{kSkin, kSteel, kSlate, kBrown, H::Helmet, W::Sword}; k.shield = true; DrawPerson(c, k, f); break; }
    case 8: DrawPerson(c, {kStone, kStone, kStone, kStone, H::Skull, W::Sword}, f); break;
    case 9: DrawPerson(c, {kSkin, kNight, kNight, kNight, H::Mask, W::Sword}, f); break;
    case 10: DrawPerson(c, {kSkin, kViolet, kViolet, kStone, H::WizardHat, W::Staff}, f); break;
    case 11: DrawPerson(c, {kSkin, kGreen, kBrown, kGold, H::Hood, W::Bow}, f); break;
    case 12: { Person o{kLeaf, kBrown, kBrown, kNight, H::Horns, W::Axe}; o.big = true; DrawPerson(c, o, f); break; }
    // The last number picks the species inside DrawBeast, and in DrawFlyer likewise; it is not the
    // graphic number.
    case 13: DrawBeast(c, kSlate, f, 0); break;
    case 14: DrawBeast(c, kBrown, f, 1); break;
    case 15: DrawBeast(c, kOrange, f, 2); break;
    case 16: DrawBeast(c, kWood, f, 3); break;
    case 17: DrawFlyer(c, kPurple, f, 0); break;
    case 18: DrawFlyer(c, kSky, f, 1); break;
    case 19: DrawFlyer(c, kNight, f, 2); break;
    case 20: DrawGhost(c, kIce, f); break;
    case 21: DrawGhost(c, kPink, f); break;
    case 22: DrawFlame(c, kOrange, kGold, f); break;
    case 23: DrawFlame(c, kCobalt, kIce, f); break;
    case 24: DrawRobot(c, kSteel, f); break;
    case 25: DrawTank(c, kLeaf, f); break;
    case 26: DrawDrone(c, kGold, f); break;
    case 27: DrawTurret(c, kSlate, f); break;
    case 28: DrawEyeball(c, kPink, f); break;
    case 29: DrawJelly(c, kViolet, f); break;
    case 30: DrawFish(c, kOrange, f, false); break;
    case 31: DrawFish(c, kSlate, f, true); break;
    case 32: DrawOctopus(c, kRed, f); break;
    case 33: DrawCrab(c, kCoral, f); break;
    case 34: DrawSpider(c, kViolet, f); break;
    case 35: DrawBeetle(c, kTeal, f); break;
    // For kind 3 DrawFlyer uses its own gold body and ice wings, so the ramp given here has no
    // effect on the picture.
    case 36: DrawFlyer(c, kGold, f, 3); break;
    case 37: DrawSnake(c, kGreen, f); break;
    case 38: DrawFrog(c, kLeaf, f); break;
    case 39: DrawMushroom(c, kOrange, f); break;
    case 40: DrawPlant(c, kPurple, f); break;
    case 41: DrawGolem(c, kStone, f); break;
    case 42: DrawGolem(c, kIce, f); break;
    case 43: DrawDragon(c, kRed, f); break;
    case 44: DrawDragon(c, kGreen, f); break;
    case 45: DrawPerson(c, {kSand, kSand, kSand, kSand, H::Wrapped, W::Claws}, f); break;
    // wing has to be set here because its default is kIce, which graphic 47 below keeps.
    case 46: { Person d{kMaroon, kMaroon, kNight, kNight, H::Horns, W::Spear}; d.wings = true; d.wing = kPurple; DrawPerson(c, d, f); break; }
    case 47: { Person a{kSkin, kIce, kIce, kGold, H::Halo, W::Staff}; a.wings = true; DrawPerson(c, a, f); break; }
    case 48: DrawPerson(c, {kToxic, kSteel, kSteel, kToxic, H::BigHead, W::None}, f); break;
    case 49: DrawUfo(c, kSteel, f); break;
    case 50: DrawBlob(c, kStone, f, false); break;
    // Takes no ramp, so its colours cannot be changed from this table.
    case 51: DrawBoss(c, f); break;
    default: break;
  }
}

}  // namespace gen
