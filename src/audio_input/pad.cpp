/*
 * Turns joystick, keyboard and mouse readings into pad and mouse state. ReadPadDefault and
 * ReadPadCustom fill the same direction and button fields, and g_KeyConfig.bCustom decides which
 * of them works; the other returns false. The history, repeat and edge functions run on the pad
 * after a read, and the last two clear bits in place, so their order matters to what the history
 * records. Directions are also kept as a number from 1 at the upper left to 9 at the lower right,
 * with 5 for none.
 */
#include "audio_input/pad.h"

PadState g_Pad;

namespace {

constexpr int32_t kRetryFrames = 120;
// Both limits are inclusive: 10000 is already left or up, 55535 already right or down, and 10001
// to 55534 count as centred.
constexpr uint32_t kLow = 10000, kHigh = 55535;

struct JoyPoll {
  int32_t bPresent;
  int32_t nRetry;
};
// Joysticks 1..7 of the custom reader; joystick 0 keeps its state in the pad.
JoyPoll s_JoyPolls[plat::kMaxJoysticks];

// An absent joystick is asked again only every 121 frames.
bool PollJoy(unsigned id, int32_t* present, int32_t* retry, plat::JoyReading* r) {
  // Only an absent joystick waits. A count of 120 is used up by 120 calls that return at once, and
  // the next one polls; a zeroed state polls on its first call.
  if (!*present && *retry > 0) {
    --*retry;
    return false;
  }
  if (plat::PollJoystick(id, r)) {
    *present = 1;
    return true;
  }
  *present = 0;
  *retry = kRetryFrames;
  return false;
}

bool Held(int vk) { return plat::KeyHeld(vk); }

// Counts frames an axis has kept its bits; wraps back into the repeat cadence instead of overflowing.
int32_t NextCount(int32_t n) { return n >= 0x7FFFFFF0 ? 24 : n + 1; }

}  // namespace

void SetDefaultPadButtons(uint16_t masks[4]) {
  // The masks become 1, 2, 4 and 8, so each pad button starts on the joystick button of the same
  // place.
  for (int k = 0; k < 4; ++k) masks[k] = uint16_t(1u << k);
}

bool IsAxisCodeActive(const plat::JoyReading* r, int code) {
  switch (code) {
    case AXIS_LEFT: return r->x <= kLow;
    case AXIS_RIGHT: return r->x >= kHigh;
    case AXIS_UP: return r->y <= kLow;
    case AXIS_DOWN: return r->y >= kHigh;
    default: return false;
  }
}

bool ReadPadDefault(PadState* pad, unsigned joystick, int what) {
  if (g_KeyConfig.bCustom) return false;
  plat::JoyReading r;
  bool answered = PollJoy(joystick, &pad->bJoyPresent, &pad->nJoyRetry, &r);
  // Kept apart so that the joystick overrides the keyboard separately for direction and buttons: a
  // stick pushed left with Z held gives left and the first button.
  bool moved = false, pressed = false;
  // If the joystick does not answer and bit 2 of what is clear, the pad keeps its earlier
  // direction and buttons.
  if (answered && (what & 1)) {
    pad->nDirNumber = 5;
    pad->wDir = 0;
    if (r.x <= kLow) pad->wDir |= PAD_LEFT, pad->nDirNumber = 4;
    else if (r.x >= kHigh) pad->wDir |= PAD_RIGHT, pad->nDirNumber = 6;
    // The horizontal test has set 4, 5 or 6 by now, so left with up gives 4 - 3 = 1.
    if (r.y <= kLow) pad->wDir |= PAD_UP, pad->nDirNumber -= 3;
    else if (r.y >= kHigh) pad->wDir |= PAD_DOWN, pad->nDirNumber += 3;
    pad->wButton = 0;
    for (int k = 0; k < 4; ++k)
      if (pad->wJoyMask[k] & r.buttons) pad->wButton |= uint16_t(1u << k);
    moved = pad->nDirNumber != 5;
    pressed = pad->wButton != 0;
  }
  if (what & 2) {
    if (!moved) {
      pad->nDirNumber = 5;
      pad->wDir = 0;
      // Opposite keys both count here: left and right together set both bits, and the number comes
      // back to 5.
      if (Held(plat::kVkLeft)) pad->wDir |= PAD_LEFT, pad->nDirNumber -= 1;
      if (Held(plat::kVkRight)) pad->wDir |= PAD_RIGHT, pad->nDirNumber += 1;
      if (Held(plat::kVkUp)) pad->wDir |= PAD_UP, pad->nDirNumber -= 3;
      if (Held(plat::kVkDown)) pad->wDir |= PAD_DOWN, pad->nDirNumber += 3;
    }
    if (!pressed) {
      pad->wButton = 0;
      static const int kKeys[4] = {'Z', 'X', 'C', 'V'};
      for (int k = 0; k < 4; ++k)
        if (Held(kKeys[k])) pad->wButton |= uint16_t(1u << k);
    }
  }
  return true;
}

bool ReadPadCustom(PadState* pads, int count) {
  if (!g_KeyConfig.bCustom || count < 1) return !!g_KeyConfig.bCustom;
  PadState* pad = &pads[0];
  int nJoy = g_KeyConfig.nJoysticks;  // already clamped to 0..8 when read
  if (nJoy < 0) nJoy = 0;
  // The count bounds the local arrays below, so it is limited here whatever g_KeyConfig holds.
  if (nJoy > plat::kMaxJoysticks) nJoy = plat::kMaxJoysticks;
  plat::JoyReading readings[plat::kMaxJoysticks];
  bool answered[plat::kMaxJoysticks] = {};
  for (int j = 0; j < nJoy; ++j) {
    if (j == 0) answered[0] = PollJoy(0, &pad->bJoyPresent, &pad->nJoyRetry, &readings[0]);
    else answered[j] = PollJoy(unsigned(j), &s_JoyPolls[j].bPresent, &s_JoyPolls[j].nRetry, &readings[j]);
  }
  auto active = [&](const KeyEntry& e, bool axes) {
    if (e.nDevice == KEY_DEVICE_KEYBOARD) return Held(e.wCode);
    // This test keeps an entry from using a reading that was never filled in, or one outside the
    // joysticks polled.
    if (e.nDevice < 0 || e.nDevice >= nJoy || !answered[e.nDevice]) return false;
    const plat::JoyReading& r = readings[e.nDevice];
    // Button entries pass axes as false, so their code is matched only against the joystick's
    // button bits.
    return (axes && IsAxisCodeActive(&r, e.wCode)) || (r.buttons & e.wCode) != 0;
  };
  const KeyEntry* en = g_KeyConfig.entry;
  pad->nDirNumber = 5;
  pad->wDir = 0;
  pad->wButton = 0;
  if (active(en[0], true)) pad->wDir |= PAD_LEFT, pad->nDirNumber -= 1;
  else if (active(en[1], true)) pad->wDir |= PAD_RIGHT, pad->nDirNumber += 1;
  if (active(en[2], true)) pad->wDir |= PAD_UP, pad->nDirNumber -= 3;
  else if (active(en[3], true)) pad->wDir |= PAD_DOWN, pad->nDirNumber += 3;
  // Entries 4 to 7 give button bits 0 to 3, and a smaller nCount leaves the later ones out: with
  // 6, only bits 0 and 1 can be set.
  for (int e = 4; e < g_KeyConfig.nCount && e < 8; ++e)
    if (active(en[e], false)) pad->wButton |= uint16_t(1u << (e - 4));
  return true;
}

int GetDirectionNumber(const PadState* pad) {
  int n = 5;
  if (pad->wDir & PAD_LEFT) n = 4;
  else if (pad->wDir & PAD_RIGHT) n = 6;
  if (pad->wDir & PAD_UP) n -= 3;
  else if (pad->wDir & PAD_DOWN) n += 3;
  return n;
}

void RecordInputHistory(PadState* pad) {
  // Equal values in a row share one entry with a count, and a change moves on to the next of 32,
  // replacing the oldest. A direction held for 10 calls takes one entry with count 10.
  const uint16_t values[2] = {pad->wDir, pad->wButton};
  for (int c = 0; c < 2; ++c) {
    InputHistoryEntry& newest = pad->history[c][pad->nHistoryIndex[c]];
    if (newest.value == values[c]) {
      if (newest.count < 0x7FFFFFFF) ++newest.count;
    } else {
      pad->nHistoryIndex[c] = (pad->nHistoryIndex[c] + 1) % 32;
      pad->history[c][pad->nHistoryIndex[c]] = {values[c], 1};
    }
  }
}

uint16_t GetInputHistory(const PadState* pad, int channel, int framesAgo) {
  if (channel < 0 || channel > 1) return 0;
  // Zero frames ago is the newest value, hence the added 1. With a newest run of 3 and one of 5
  // before it, framesAgo 4 starts at 5, drops to 2 and stops in the older run.
  int64_t n = int64_t(framesAgo) + 1;
  int i = pad->nHistoryIndex[channel] & 31;
  for (int k = 0; k < 32; ++k) {
    const InputHistoryEntry& e = pad->history[channel][i];
    if (n > e.count) {
      n -= e.count;
      // Adding 31 steps back one entry without going negative: 0 becomes 31.
      i = (i + 31) % 32;
    }
  }
  return pad->history[channel][i].value;
}

void ClearPadDirection(PadState* pad) {
  pad->wDir = 0;
  pad->nDirNumber = 5;
}

void ClearPadButtons(PadState* pad) { pad->wButton = 0; }

void ApplyKeyRepeat(PadState* pad) {
  uint16_t prev = pad->wDirRecent & 0xF;
  // The direction is stored before the loop below clears any bits. Otherwise a suppressed
  // direction would look like a change at the next call and restart the count.
  pad->wDirRecent = uint16_t((pad->wDirRecent << 4) | (pad->wDir & 0xF));
  struct Axis {
    uint16_t bits;
    int32_t* counter;
  } axes[2] = {{PAD_LEFT | PAD_RIGHT, &pad->nRepeatH}, {PAD_UP | PAD_DOWN, &pad->nRepeatV}};
  for (const Axis& a : axes) {
    // A change passes at once. After that the direction is held back until the count reaches 24,
    // the first multiple of 8 from 20 on, and then passes at every eighth call.
    if ((pad->wDir & a.bits) != (prev & a.bits)) {
      *a.counter = 0;
      continue;
    }
    *a.counter = NextCount(*a.counter);
    if (!(*a.counter >= 20 && *a.counter % 8 == 0)) pad->wDir &= uint16_t(~a.bits);
  }
}

void ApplyButtonEdge(PadState* pad, int mask) {
  // A mask of 0 stands for all four buttons.
  uint16_t m = mask ? uint16_t(mask) : uint16_t(0xF);
  bool held = pad->wButton & m;
  // The first call with a masked button held lets it through and sets the latch; later calls clear
  // the masked bits until none is held. The latch is shared, so a second button pressed meanwhile
  // is held back too.
  if (!pad->bButtonLatch) {
    if (held) pad->bButtonLatch = 1;
    return;
  }
  pad->wButton &= uint16_t(~m);
  if (!held) pad->bButtonLatch = 0;
}

namespace {
struct MouseMemory {
  int32_t heldL, heldR;      // held at the previous call
  int32_t latchL, latchR;    // one report per press
};
MouseMemory s_Mouse;

// Reports 1 on the first held call after a release and 0 while the button stays down.
void PressEdge(int32_t held, int32_t* latch, int32_t* pressed) {
  if (!held) *latch = 0, *pressed = 0;
  else if (*latch) *pressed = 0;
  else *latch = 1, *pressed = 1;
}
}  // namespace

bool ReadMouseState(MouseState* mouse, int what, int) {
  plat::MouseReading r;
  if (!plat::ReadMouse(&r)) return false;
  // The host gives picture pixels directly; the old window-frame arithmetic was a pixel or more off.
  mouse->pt = {r.x, r.y};
  // The held states are renewed on each successful read, whatever what asks for, so a release is
  // judged against the last read. The latches move only when bit 2 is asked for.
  int32_t prevL = s_Mouse.heldL, prevR = s_Mouse.heldR;
  int32_t nowL = plat::KeyHeld(plat::kVkLButton), nowR = plat::KeyHeld(plat::kVkRButton);
  s_Mouse.heldL = nowL;
  s_Mouse.heldR = nowR;
  if (what & 1) {
    mouse->bHeldL = nowL;
    mouse->bHeldR = nowR;
  }
  if (what & 2) {
    PressEdge(nowL, &s_Mouse.latchL, &mouse->bPressedL);
    PressEdge(nowR, &s_Mouse.latchR, &mouse->bPressedR);
  }
  if (what & 4) {
    mouse->bReleasedL = prevL && !nowL;
    mouse->bReleasedR = prevR && !nowR;
  }
  return true;
}

void ResetInputReaders() {
  // Forgets held buttons and latches, and lets joysticks 1 to 7 be polled at once; joystick 0
  // keeps its retry count in the pad.
  s_Mouse = {};
  for (JoyPoll& p : s_JoyPolls) p = {};
}
