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
  int PeekNext() const;
  int GetValue() const;
  int GetId() const;

  int32_t m_nRow = 0;
  int32_t m_nTick = 0;
  const AnimRow* const* m_lpTable = nullptr;
  int32_t m_nId = 0;
};
