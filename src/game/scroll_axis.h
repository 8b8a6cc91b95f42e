// One axis of the game's camera: the view position with its scroll limits and the map's extent.
#pragma once

#include <cstdint>

struct StageHeader;

struct ScrollAxis {
  // Keeps the position inside the limits (the minimum wins when the range is narrower than the screen).
  void Clamp();
  // The automatic scroll of one sub-step.
  void Step();
  // Speed from a stage or item code; back to following (speed 0, not locked) recentres on the hero.
  void SetSpeed(int8_t code);

  double m_dPos = 0;        // left or top edge of the view, map pixels
  int32_t m_bClamped = 0;   // the last Clamp had to move the position
  int32_t m_nAxis = 0;      // 0 x, 1 y
  int32_t m_nScreenSize = 0;  // 640 or 480
  int32_t m_nMin = 0;       // smallest position
  int32_t m_nMax = 0;       // largest position + screen size
  int32_t m_nStageStart = 0;  // first pixel of the stage area (the margin)
  int32_t m_nStageEnd = 0;
  int32_t m_nMarginCells = 0;  // W/2 or 10
  int32_t m_nWorldSize = 0;    // the whole play map, pixels
  int32_t m_nMapCells = 0;     // 2W columns or H + 20 rows
  int32_t m_nRowShift = 0;     // log2 of the map's columns (x), 0 (y)
  double m_dSpeed = 0;         // automatic scroll, pixels per sub-step; 0 follows the hero
  int32_t m_bLocked = 0;       // the axis does not move
};

// The camera of a stage: extents and limits from the header, speed and lock from its speed codes
// (set directly: going through SetSpeed would recentre on the hero of the previous stage). The
// positions are the caller's.
void SetupScrollAxes(ScrollAxis& x, ScrollAxis& y, const StageHeader& header);
// Speed from a stage or item code: 121 locks the axis, anything else is code tenths of a pixel a frame.
void SetScrollSpeedFields(ScrollAxis& axis, int code, double subSteps);
