/*
 * Turns a stage header into the map extent, scroll limits and automatic speed of both camera axes,
 * leaving m_dPos for the caller to set and clamp afterwards.
 */
#include "game/scroll_axis.h"

#include <algorithm>
#include <climits>

#include "stage/stage_model.h"

namespace {

// (limit + offset) x 32; a limit from a file can be any int32, so the product is kept in range.
int32_t LimitPx(int32_t limit, int offset) {
  const int64_t px = (static_cast<int64_t>(limit) + offset) * 32;
  return static_cast<int32_t>(std::clamp<int64_t>(px, INT_MIN, INT_MAX));
}

}  // namespace

void SetScrollSpeedFields(ScrollAxis& a, int code, double subSteps) {
  if (code == 121) {
    a.m_dSpeed = 0.0;
    a.m_bLocked = 1;
  } else {
    a.m_dSpeed = code * 0.1 / subSteps;
    a.m_bLocked = 0;
  }
}

void SetupScrollAxes(ScrollAxis& x, ScrollAxis& y, const StageHeader& h) {
  const int w = h.nWidth, m = h.nWidth / 2;
  x.m_nAxis = 0;
  x.m_nScreenSize = 640;
  x.m_nMarginCells = m;
  x.m_nWorldSize = 2 * w * 32;
  x.m_nMapCells = 2 * w;
  x.m_nRowShift = h.nWidthShift + 1;
  x.m_nStageStart = m * 32;
  x.m_nStageEnd = (2 * w - m) * 32;
  // A limit of -1 means the stage edge; others count stage cells and are shifted by the margin:
  // with nWidth 40, limit 5 gives (5 + 20) * 32 = 800.
  x.m_nMin = h.nScrollMinX == -1 ? m * 32 : LimitPx(h.nScrollMinX, m);
  // The extra 20 columns are one 640-pixel screen, so equal minimum and maximum limits leave
  // exactly one screen of range.
  x.m_nMax = h.nScrollMaxX == -1 ? x.m_nStageEnd : LimitPx(h.nScrollMaxX, 20 + m);
  if (x.m_nMax < x.m_nMin) x.m_nMax = x.m_nMin;
  SetScrollSpeedFields(x, h.nAutoScrollX, h.dSubSteps);

  y.m_nAxis = 1;
  y.m_nScreenSize = 480;
  y.m_nMarginCells = 10;
  y.m_nWorldSize = h.nHeight * 32 + 640;
  y.m_nMapCells = h.nHeight + 20;
  y.m_nRowShift = 0;
  y.m_nStageStart = 320;
  y.m_nStageEnd = (h.nHeight + 10) * 32;
  y.m_nMin = h.nScrollMinY == -1 ? 320 : LimitPx(h.nScrollMinY, 10);
  // 25 is the margin of 10 plus the 15 rows of a 480-pixel screen.
  y.m_nMax = h.nScrollMaxY == -1 ? y.m_nStageEnd : LimitPx(h.nScrollMaxY, 25);
  if (y.m_nMax < y.m_nMin) y.m_nMax = y.m_nMin;
  SetScrollSpeedFields(y, h.nAutoScrollY, h.dSubSteps);
}
