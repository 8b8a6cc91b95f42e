// The root of every object that moves in play: hit box, motion, sprite geometry and animation.
#pragma once

#include <cstdint>

#include "base/anim_player.h"

struct BlockData;

// Hit classes of a cell for an object, ranked: solid above death above none.
int8_t GetBlockHit(const BlockData& cell, int faction);

// Set while an object's map cells are watched (a shot filed in the hit check's grid); a copy is not
// watched, and an object assigned to keeps its own.
struct CellWatch {
  CellWatch() = default;
  CellWatch(const CellWatch&) {}
  CellWatch& operator=(const CellWatch&) { return *this; }
  bool on = false;
};

class GameObject;
// Called when a watched object's map cells change.
void CellsChanged(GameObject& o);

class GameObject {
 public:
  GameObject() = default;
  GameObject(const GameObject&) = default;
  GameObject& operator=(const GameObject&) = default;
  virtual ~GameObject() = default;

  // Copies the GameObject part of another object.
  void CopyRoot(const GameObject& o) { GameObject::operator=(o); }

  void Init(int kind, int id, int faction, int graphic, const AnimRow* const* table, int sequence, int drawOffX,
            int drawOffY, int hitW, int hitH, int spriteW, int spriteH, int facing, int flight, int8_t scale);
  void SetGravityMode(int mode);
  void SetScale(int n, int o);
  int ClampX(int mode);
  int ClampY(int mode);
  void UpdateScreenPos();
  bool IsOnScreen() const;
  bool IsOnScreenAxes(bool skipX, bool skipY) const;
  bool IsInStage(bool wholeMap) const;
  int StepX(int mode);
  int StepY(int mode);
  void ApplyGravity();
  void ApplyFriction(double& v) const;
  int FacingSign() const { return m_nFacing != 0 ? 1 : -1; }
  bool IsInBlock() const;
  // The hit box against another's, edges inclusive.
  bool Overlaps(const GameObject& o) const { return OverlapsRect(o.m_dX, o.m_dY, o.m_dRight, o.m_dBottom) != 0; }
  bool OverlapsX(const GameObject& other, int reachL, int reachR, int rangeKind) const;
  // The hit box overlaps the rectangle (edges inclusive).
  int OverlapsRect(double left, double top, double right, double bottom) const {
    return m_dX <= right && left <= m_dRight && m_dY <= bottom && top <= m_dBottom ? 1 : 0;
  }
  static void CalcKnockSpeed(double& outX, double& outY, int8_t strength, double dx, double dy);
  static int SelectSheet(int sheet, bool scaled);

  // Cells of the edges after an axis changed.
  void UpdateCellsX();
  void UpdateCellsY();

  // The fields are ordered by how often the passes read them, so that a pass touches few cache
  // lines of an object (a chara's or a shot's node starts on a line). The first two lines: every
  // pass over thousands of shots and every chara pass, every sub-step (the activation reads the box,
  // the moves the motion, the cells and the size).
  double m_dX = 0, m_dY = 0;
  double m_dRight = 0, m_dBottom = 0;  // inclusive
  int32_t m_bActive = 0;
  int32_t m_bFlying = 0;
  double m_dVX = 0, m_dVY = 0;
  double m_dForceX = 0, m_dForceY = 0;
  int32_t m_nCellL = 0, m_nCellT = 0, m_nCellR = 0, m_nCellB = 0;
  int32_t m_nHitW = 0, m_nHitH = 0;
  int32_t m_nFaction = 0;  // the shots' block test
  int32_t m_nWavePhase = 0;
  int32_t m_nGraphic = 0;
  int32_t m_nFacing = 0;     // 1 right, 0 left
  uint8_t m_byWallMode = 0;  // flying: 0 passes through blocks, 1 solid, 2 destroyed by any block
  CellWatch m_CellWatch;
  // The third line: hot every sub-step for some kinds of charas (the animation for all of them,
  // the base hit size for walkers' probes, the screen rectangle and sprite geometry for aiming).
  AnimPlayer m_Anim;
  int32_t m_nBaseHitW = 0, m_nBaseHitH = 0;
  int32_t m_rcScreen[4] = {};  // left, top, right, bottom (inclusive)
  int32_t m_nDrawOffX = 0, m_nDrawOffY = 0;
  int32_t m_nSpriteW = 0, m_nSpriteH = 0;
  // Cold: the hits, the draw, the friction of a force, set-up (a chara's actor fields follow).
  int32_t m_nKind = 0;  // side: 1 the hero's, 2 the charas'
  int32_t m_nId = 0;
  int32_t m_nBaseDrawOffX = 0, m_nBaseDrawOffY = 0, m_nBaseSpriteW = 0, m_nBaseSpriteH = 0;
  double m_dFriction = 0;
  double m_dMaxSpeed = 0;
};

// Two rectangles (left, top, right, bottom), edges inclusive.
inline bool RectsOverlap(const double a[4], const double b[4]) {
  return a[0] <= b[2] && a[2] >= b[0] && a[1] <= b[3] && a[3] >= b[1];
}

// Flying through blocks (wall mode 0): no cell and no solid chara ever stops it.
inline bool PassesThrough(const GameObject& o) { return o.m_bFlying && o.m_byWallMode == 0; }

// Sine motions of amplitude A pixels and F degrees a frame: the speed per sub-step and the acceleration
// per sub-step squared at the phase, which then advances by step and wraps at 360 b.
double WaveSpeed(int amplitude, int frequency, int32_t& phase, int step, int offset);
double WaveAccel(int amplitude, int frequency, int32_t& phase, int step, int offset);
// A clone's or volley's step of speed (clamped to the frame speed limit) and range (0..10; 255 stays).
void AddSpeedAndRange(int8_t& speed, int d, int8_t* range, int dRange);
