#include "base/anim_player.h"

// Sequences end with a control row (-1 hold, -2 loop, -3 jump); rows are read without bounds.

void AnimPlayer::Start(int sequence) {
  m_nRow = 0;
  m_nTick = 0;
  m_nId = sequence;
}

int AnimPlayer::Step() {
  ++m_nTick;
  if (m_nTick >= m_lpTable[m_nId][m_nRow].nDuration) {
    m_nTick = 0;
    ++m_nRow;
    const AnimRow& row = m_lpTable[m_nId][m_nRow];
    if (row.nValue == -3) Start(row.nDuration);
    else if (row.nValue == -2) m_nRow = 0;
    else if (row.nValue == -1) --m_nRow;
  }
  return GetValue();
}
