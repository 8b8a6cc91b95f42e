// Steps the frame sequences of the game objects.
#pragma once

#include <cstdint>

struct AnimRow {
  int32_t nValue;     // frame number, or -1 hold, -2 loop, -3 jump
  int32_t nDuration;  // ticks; for -3 the sequence to jump to
  int32_t nExtra;     // belongs to the owner's tables
};

class AnimPlayer {
 public:
  void Start(int sequence);
  int Step();
  // The value the next step shows (asked of every chara each sub-step: inline).
  int PeekNext() const {
    const AnimRow* seq = m_lpTable[m_nId];
    if (m_nTick + 1 >= seq[m_nRow].nDuration) return seq[m_nRow + 1].nValue;
    return seq[m_nRow].nValue;
  }
  int GetValue() const { return m_lpTable[m_nId][m_nRow].nValue; }
  int GetId() const { return m_nId; }

  int32_t m_nRow = 0;
  int32_t m_nTick = 0;
  const AnimRow* const* m_lpTable = nullptr;
  int32_t m_nId = 0;
};
