/*
 * Turns one action page into spawns: a formation works out map positions and velocities, and each
 * spawn becomes a shot, a chara or an item. The Emit functions settle the box size and absolute
 * direction, Lay picks the handler from g_FormationHandlers by the page's formation byte, and the
 * handler works through the count and ends in SpawnByAction. Handlers add the scroll of
 * g_GameScene to the owner's screen rectangle, so that rectangle has to be current before Lay
 * runs. AttachSword stands apart from this path and moves an existing sword along with the hero.
 */
#include "game/formations.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "game/id_counter.h"
#include "game/objects/aim.h"
#include "game/objects/aim_inline.h"
#include "game/objects/character.h"
#include "game/objects/item.h"
#include "game/objects/player.h"
#include "game/objects/shot.h"
#include "game/trunc_to_int.h"
#include "stage/stage_model.h"

namespace {

// Degrees to radians and back, as the formations have them (not the wave motions' constant).
constexpr double kDegree = 0.017453292519943278;
constexpr double kRadian = 57.29577951308232;

// Added to a screen coordinate, this gives the map coordinate. Axis 0 is horizontal, any other
// value vertical.
double Cam(int axis) { return axis == 0 ? g_GameScene->m_ScrollX.m_dPos : g_GameScene->m_ScrollY.m_dPos; }


// A page's formation makes something for a direction 2..5 and a count of at least 1.
bool Lays(const ActionState& s, const EmitInfo& info) {
  // The later code leans on both tests: StartAngle indexes a table of four with the direction, and
  // the round formations divide 360 by the count.
  return info.nDir >= 2 && info.nDir <= 5 && s.adData.cCount >= 1;
}

bool Horizontal(const EmitInfo& info) { return info.nDir == 2 || info.nDir == 3; }

// The spawn box of a size byte: sizes outside 1..10 from a file make spawns of the clamped size.
int32_t BoxOf(int unit, int8_t size) { return unit * std::clamp<int>(size, 1, 10); }

Shot* SpawnShot(ShotList& list, int x, int y, double vx, double vy, Actor& owner, ActionState& s) {
  Shot* stored = PushNewShot(list, g_GameScene->m_nShotId, owner, ACTION_SHOT, s.adData, x, y, vx, vy);
  // The id moves on even when the push failed and stored is null.
  AdvanceId(g_GameScene->m_nShotId);
  return stored;
}

void Spawn(ShotList* list, int x, int y, double vx, double vy, Actor& owner, ActionState& s, const EmitInfo& info) {
  SpawnByAction(list, x, y, vx, vy, owner, s, info);
}

void FormStraightA(ShotList* list, Actor& o, ActionState& s, Actor*, const EmitInfo& info) {
  if (!Lays(s, info)) return;
  const int n = s.adData.cCount, v = s.adData.cSpeed, f = s.adData.cFormationValue, sz = info.nW, g = 16 * f;
  int x0 = 0, y0 = 0, sign = 0;
  if (Horizontal(info)) {
    GetEmitOrigin(x0, sign, o, info);
    // Centres the column on the sprite by stepping back half its height. With 3 boxes of 16 and
    // formation value 1 the gaps are 16, the column is 3 * 16 + 2 * 16 = 80 high, and the line
    // subtracts 2 * 8 + 3 * 8 = 40.
    y0 = TruncToInt(Cam(1)) + o.m_rcScreen[1] + (o.m_nSpriteH >> 1) - (n - 1) * 8 * f - n * (sz >> 1);
    for (int i = 0; i < n; ++i) Spawn(list, x0, y0 + i * (sz + g), v * sign, 0, o, s, info);
  } else {
    x0 = TruncToInt(o.m_rcScreen[0] + (o.m_nSpriteW >> 1) + Cam(0) - ((n - 1) * 8 * f + n * (sz >> 1)));
    GetEmitOrigin(y0, sign, o, info);
    for (int i = 0; i < n; ++i) Spawn(list, x0 + i * (sz + g), y0, 0, v * sign, o, s, info);
  }
}

void FormStraightB(ShotList* list, Actor& o, ActionState& s, Actor*, const EmitInfo& info) {
  if (!Lays(s, info)) return;
  const int n = s.adData.cCount, v = s.adData.cSpeed, f = s.adData.cFormationValue, sz = info.nW, g = 16 * f;
  // The lowest box ends on the owner's bottom row and the others stack upward. With bottom 99 and
  // size 16 the first starts at 84 and covers 84..99; formation value 1 puts the next at 52.
  const int yb = TruncToInt(o.m_dBottom + 1 - sz);
  if (Horizontal(info)) {
    int x0 = 0, sign = 0;
    GetEmitOrigin(x0, sign, o, info);
    for (int i = 0; i < n; ++i) Spawn(list, x0, yb - i * (sz + g), v * sign, 0, o, s, info);
  } else {
    // In front of the owner by its facing.
    const int x0 = o.m_nFacing != 0 ? TruncToInt(o.m_rcScreen[2] + Cam(0) + 1)
                                    : TruncToInt(o.m_rcScreen[0] + Cam(0) - 1 - sz);
    // Up or down changes only the velocity here; the column stands in the same place for both.
    const int vy = info.nDir == 4 ? -v : v;
    for (int i = 0; i < n; ++i) Spawn(list, x0, yb - i * (sz + g), 0, vy, o, s, info);
  }
}

void FormSpread(ShotList* list, Actor& o, ActionState& s, Actor*, const EmitInfo& info) {
  if (!Lays(s, info)) return;
  const int n = s.adData.cCount, v = s.adData.cSpeed, sz = info.nW;
  // The formation value is the angle between neighbours in degrees. The speed loses its sign
  // because the heading read from the probe already carries it: a negative speed turns theta by
  // half a circle.
  const double a = std::abs(v), step = s.adData.cFormationValue;
  const bool across = Horizontal(info);
  int x = 0, y = 0, sign = 0;
  if (across) {
    y = TruncToInt(Cam(1)) - (sz >> 1) + (o.m_nSpriteH >> 1) + o.m_rcScreen[1];
    GetEmitOrigin(x, sign, o, info);
  } else {
    x = TruncToInt(o.m_rcScreen[0] + (o.m_nSpriteW >> 1) + Cam(0) - (sz >> 1));
    GetEmitOrigin(y, sign, o, info);
  }
  const int kind = s.adData.cKind;
  if (kind == ACTION_SUMMON_CHARA || kind == ACTION_SUMMON_ITEM) {
    // All summons of a spread share one place. With zero velocity SpawnByAction never flips a
    // chara against its owner.
    for (int i = 0; i < n; ++i) Spawn(list, x, y, 0, 0, o, s, info);
    return;
  }
  if (kind != ACTION_SHOT || !list) return;

  // The central heading from a probe shot, aimed at the hero for an aiming page; the probe spends a
  // shot id and goes again (always made, whatever the list holds).
  Shot* probe = across ? SpawnShot(*list, x, y, v * sign, 0, o, s) : SpawnShot(*list, x, y, 0, v * sign, o, s);
  if (!probe) return;
  // Only the direction of the probe's velocity is used below, so its scale per sub-step does not
  // matter.
  if (s.adData.cShotMove == SHOTMOVE_AIM_HERO) AimAt(*probe, g_Player, v / g_StageHeader.dSubSteps, 1, 1, 0);
  const double vx = probe->m_dVX, vy = probe->m_dVY;
  double theta = 0;
  // Theta is the deviation from the page's direction, 0 when the probe flies straight along it.
  // For direction 3 with velocity (5, 0), atan2(0, -5) is 180 degrees, less 180 gives 0.
  switch (info.nDir) {
    case 2: theta = std::atan2(vy, vx) * kRadian - 180; break;
    case 3: theta = std::atan2(vy, -vx) * kRadian - 180; break;
    case 4: theta = std::atan2(vx, vy) * kRadian - 180; break;
    default: theta = std::atan2(vx, -vy) * kRadian - 180; break;
  }
  // The probe was pushed at the end, so it is the last entry. It has to go before the real shots
  // are added, or this would remove one of them.
  RemoveShot(*list, std::prev(list->end()));

  // Starts at one end of the fan so that theta is its middle. With step 10 and theta 0, a count of
  // 3 gives -10, 0, 10 and a count of 4 gives -15, -5, 5, 15.
  double alpha = n % 2 != 0 ? theta - (n >> 1) * step : theta - ((n >> 1) - 0.5) * step;
  for (int i = 0; i < n; ++i) {
    // cos(alpha + 90) equals -sin(alpha), so a positive alpha turns a sideways shot upward, as y
    // grows downward.
    if (across) Spawn(list, x, y, sign * a * std::cos(alpha * kDegree), a * std::cos((alpha + 90) * kDegree), o, s, info);
    else Spawn(list, x, y, a * std::cos((alpha + 90) * kDegree), sign * a * std::cos(alpha * kDegree), o, s, info);
    alpha += step;
  }
}

// Offsets of a row's tracks around the centre, in spawn order: the middle first, then the pairs
// outward, the lower of each pair first. m odd: 0 and +-128k; else +-64 and then +-(64 + 128k).
template <class F>
void ForEachTrack(int m, F&& at) {
  // For m = 5 the offsets are 0, -128, 128, -256, 256; for m = 4 they are -64, 64, -192, 192. Zero
  // is even and gives the same pair as 2.
  if (m % 2 != 0) {
    at(0);
    if (m > 1) {
      for (int k = 1; k <= (m >> 1); ++k) {
        at(-128 * k);
        at(128 * k);
      }
    }
    return;
  }
  at(-64);
  at(64);
  if (m > 3) {
    for (int k = 1; k <= (m >> 1) - 1; ++k) {
      at(-64 - 128 * k);
      at(64 + 128 * k);
    }
  }
}

void FormThunder(ShotList* list, Actor& o, ActionState& s, Actor* target, const EmitInfo& info) {
  if (!Lays(s, info)) return;
  // The tracks are centred on the target when there is one, otherwise on the owner.
  const Actor& t = target ? *target : o;
  const int n = s.adData.cCount, v = s.adData.cSpeed, m = s.adData.cFormationValue, sz = info.nW;
  const double cx = Cam(0), cy = Cam(1);
  if (Horizontal(info)) {
    const int yc = TruncToInt(cy) - (sz >> 1) + (t.m_nSpriteH >> 1) + t.m_rcScreen[1];
    const int sign = info.nDir == 2 ? -1 : 1;
    // The rows start at the edge of the view that the shots fly away from, and each further row
    // lies one box deeper into the view. Count 2 with 3 tracks makes 6 spawns.
    const int xs = info.nDir == 2 ? TruncToInt(cx + 640 - sz) : TruncToInt(cx);
    const int vx = v * sign;
    for (int i = 0; i < n; ++i) {
      const int x = xs + i * sz * sign;
      ForEachTrack(m, [&](int d) { Spawn(list, x, yc + d, vx, 0, o, s, info); });
    }
  } else {
    const int xc = TruncToInt((t.m_nSpriteW >> 1) + t.m_rcScreen[0] + cx - (sz >> 1));
    const int sign = info.nDir == 4 ? -1 : 1;
    const int ys = info.nDir == 4 ? TruncToInt(cy + 480 - sz) : TruncToInt(cy);
    const int vy = v * sign;
    for (int i = 0; i < n; ++i) {
      const int y = ys + i * sz * sign;
      ForEachTrack(m, [&](int d) { Spawn(list, xc + d, y, 0, vy, o, s, info); });
    }
  }
}

// The centre of an object's sprite as a spawn box's top-left.
void CentreOf(const GameObject& t, int sz, int& x, int& y) {
  x = TruncToInt((t.m_nSpriteW >> 1) + t.m_rcScreen[0] + Cam(0) - (sz >> 1));
  y = TruncToInt(Cam(1)) - (sz >> 1) + (t.m_nSpriteH >> 1) + t.m_rcScreen[1];
}

// The burst's and the surround's first angle: 2 -> 180, 3 -> 0, 4 -> 90, 5 -> 270.
double StartAngle(int dir) {
  static constexpr double kStart[4] = {180, 0, 90, 270};
  // The index is unchecked; callers must have passed Lays first.
  return kStart[dir - 2];
}

void FormBurst(ShotList* list, Actor& o, ActionState& s, Actor*, const EmitInfo& info) {
  if (!Lays(s, info)) return;
  const int n = s.adData.cCount, v = s.adData.cSpeed;
  int x = 0, y = 0;
  CentreOf(o, info.nW, x, y);
  double alpha = StartAngle(info.nDir);
  // Divides the full circle evenly. Count 4 in direction 3 flies right, up, left and down, in that
  // order.
  const double step = 360.0 / n;
  for (int i = 0; i < n; ++i) {
    Spawn(list, x, y, v * std::cos(alpha * kDegree), v * std::cos((alpha + 90) * kDegree), o, s, info);
    alpha += step;
  }
}

void FormSurround(ShotList* list, Actor& o, ActionState& s, Actor* target, const EmitInfo& info) {
  if (!Lays(s, info)) return;
  const int n = s.adData.cCount, v = s.adData.cSpeed, r = 16 * s.adData.cFormationValue;
  int cx = 0, cy = 0;
  CentreOf(target ? *target : o, info.nW, cx, cy);
  double alpha = StartAngle(info.nDir);
  const double step = 360.0 / n;
  for (int i = 0; i < n; ++i) {
    const double c = std::cos(alpha * kDegree), c90 = std::cos((alpha + 90) * kDegree);
    // The angle says where the spawn stands, and the negated velocity sends it back towards the
    // centre. With formation value 5 the radius is 80, so in direction 3 the first starts 80 to
    // the right and flies left.
    Spawn(list, TruncToInt(cx + r * c), TruncToInt(cy + r * c90), -v * c, -v * c90, o, s, info);
    alpha += step;
  }
}

// The formation of a page; bytes outside 0..5 make nothing (entry 6 takes other arguments).
void Lay(ShotList* list, Actor& owner, ActionState& s, Actor* target, const EmitInfo& info) {
  const int f = s.adData.cFormation;
  if (f >= FORMATION_STRAIGHT_A && f <= FORMATION_SURROUND) g_FormationHandlers[f].form(list, owner, s, target, info);
}

// A summon's spawn box from the palette entry of its graphic byte.
EmitInfo SummonInfo(Actor& owner, const ActionState& s, bool chara) {
  // Must come before Lay, whose handlers read the owner's screen rectangle.
  owner.UpdateScreenPos();
  const Cell& entry = CellAt(g_Palette, s.adData.cGraphic);
  EmitInfo info;
  // Charas take 32 pixels per size step, so size 3 gives a box of 96; items always take 32.
  info.nW = info.nH = chara ? BoxOf(32, entry.chara.cSize) : 32;
  info.nDir = AbsoluteDirection(s.adData.cDirection, owner.m_nFacing);
  return info;
}

}  // namespace

// The order must match the FORMATION_ values, since Lay indexes with the page's byte. Entry 6 has
// no form, and Lay stops at entry 5 so that the null is never called.
const FormationEntry g_FormationHandlers[7] = {
    {FormStraightA, nullptr}, {FormStraightB, nullptr}, {FormSpread, nullptr},  {FormThunder, nullptr},
    {FormBurst, nullptr},     {FormSurround, nullptr},  {nullptr, AttachSword},
};

int AbsoluteDirection(int8_t d, int facing) {
  if (d == DIR_FRONT) return facing == 0 ? DIR_LEFT : DIR_RIGHT;
  if (d == DIR_BACK) return facing == 0 ? DIR_RIGHT : DIR_LEFT;
  // Other values pass through unchecked; Lays later turns away those outside 2..5.
  return d;
}

void GetEmitOrigin(int& pos, int& sign, const GameObject& o, const EmitInfo& info) {
  const int w = info.nW, h = info.nH;
  switch (info.nDir) {
    case 2:
      // The box's own width is taken off because pos is its left side. With a left edge at 100, no
      // scroll and width 16, pos is 83 and the box covers 83..98.
      pos = TruncToInt(o.m_rcScreen[0] + Cam(0) - 1 - w);
      sign = -1;
      break;
    case 3:
      pos = TruncToInt(o.m_rcScreen[2] + Cam(0) + 1);
      sign = 1;
      break;
    case 4:
      pos = TruncToInt(Cam(1)) + o.m_rcScreen[1] - 1 - h;
      sign = -1;
      break;
    case 5:
      pos = TruncToInt(Cam(1)) + o.m_rcScreen[3] + 1;
      sign = 1;
      break;
    default:
      break;
  }
}

Shot* SpawnByAction(ShotList* list, int x, int y, double vx, double vy, Actor& owner, ActionState& s,
                    const EmitInfo&) {
  // Null is also the normal result of a summon, so it does not tell a caller that the spawn
  // failed.
  switch (s.adData.cKind) {
    case ACTION_SHOT:
      if (!list) return nullptr;
      // One crafted page can ask for millions of shots in one firing: past the cap the ids still
      // advance as if they were made.
      if (list->size() >= kShotListCap) {
        AdvanceId(g_GameScene->m_nShotId);
        return nullptr;
      }
      return SpawnShot(*list, x, y, vx, vy, owner, s);
    case ACTION_SUMMON_CHARA: {
      // The velocity only tells whether the chara is to face against its owner.
      const int32_t flip = (owner.m_nFacing == 0 && vx > 0) || (owner.m_nFacing != 0 && vx < 0) ? 1 : 0;
      g_GameScene->SpawnCharacters(g_CharaList, x, y, s.adData.cGraphic, static_cast<int8_t>(owner.m_nFacing),
                                   s.adData.cDirection, flip, &g_GameScene->m_nCharaId);
      return nullptr;
    }
    case ACTION_SUMMON_ITEM:
      g_GameScene->SpawnItem(g_Items, x, y, s.adData.cGraphic, &g_GameScene->m_nItemId);
      return nullptr;
    default:
      return nullptr;
  }
}

void EmitShots(ShotList& list, Actor& owner, ActionState& s, Actor* target) {
  // Tested once per firing. A firing that begins at 50000 shots or fewer may still grow the list,
  // until kShotListCap stops it in SpawnByAction.
  if (g_GameScene->m_nFps <= 5 || list.size() > 50000) return;
  EmitInfo info;
  info.nW = info.nH = BoxOf(16, s.adData.cSize);
  info.nDir = AbsoluteDirection(s.adData.cDirection, owner.m_nFacing);
  ActionState copy = s;  // the stored page never changes
  if (owner.m_nKind == 2) {
    const int cx = TruncToInt(g_GameScene->m_ScrollX.m_dPos), cy = TruncToInt(g_GameScene->m_ScrollY.m_dPos);
    object_ops::SetScreenPos(owner, cx, cy);
    // The target is the hero, whose rectangle the memo keeps.
    if (target) {
      double x, y;
      object_ops::TargetScreenCentre(*target, cx, cy, x, y);
    }
  }
  // A clone count of 0 lays the formation once. With 2 it is laid three times, first at the page's
  // own speed.
  for (int i = 0; i < copy.adData.cCloneCount + 1; ++i) {
    Lay(&list, owner, copy, target, info);
    // Works on the copy, so the clone speed adds up from round to round.
    AddSpeedAndRange(copy.adData.cSpeed, copy.adData.cCloneSpeed, nullptr, 0);
  }
}

void EmitCharas(Actor& owner, ActionState& s, Actor* target) {
  const EmitInfo info = SummonInfo(owner, s, true);
  // Without a shot list, a page of kind ACTION_SHOT makes nothing here.
  Lay(nullptr, owner, s, target, info);
}

void EmitItems(Actor& owner, ActionState& s, Actor* target) {
  const EmitInfo info = SummonInfo(owner, s, false);
  Lay(nullptr, owner, s, target, info);
}

int AttachSword(Shot& w, Player& o) {
  w.m_nFacing = o.m_nFacing;
  o.UpdateScreenRect();
  const double cx = g_GameScene->m_ScrollX.m_dPos;
  if (w.m_nFacing == 0) w.m_dX = o.m_rcScreen[0] + cx - w.m_nSpriteW;
  else w.m_dX = o.m_rcScreen[2] + cx + 1;
  w.ClampToMapX();
  // Sets the size of the swing's steps. A sprite 48 high gives t = 8, so the sword is held 16
  // above the centre of the hit box, then 8, then level with it.
  const int t = w.m_nSpriteH / 6;
  w.m_dY = (o.m_nHitH >> 1) + o.m_dY - (w.m_nSpriteH >> 1) - 2 * t;
  const int b = g_StageHeader.nSubSteps;
  // The age counts sub-steps, so the limits scale with their number per frame. With 4 per frame
  // the sword drops at ages 29 and 57.
  if (w.m_bMoveStarted > 14 * b) w.m_dY += 2 * t;
  else if (w.m_bMoveStarted > 7 * b) w.m_dY += t;
  w.ClampY(2);
  // The tests above use the age before this increment.
  return ++w.m_bMoveStarted;
}
