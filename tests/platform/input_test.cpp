/*
 * Scripts keys, mouse, wheel and joysticks through the headless host's setters and checks what the
 * platform's input queries then report. Input state outlives a single test, so the fixture resets
 * it before and after each one. Some queries consume what they report: a wheel total and a
 * remembered press are gone once read, so the order of the reads is part of what is tested.
 */
#include <gtest/gtest.h>

#include "platform/input.h"

namespace {
class ScriptedInput : public ::testing::Test {
 protected:
  void SetUp() override { plat::headless::ResetInput(); }
  void TearDown() override { plat::headless::ResetInput(); }
};
}  // namespace

TEST_F(ScriptedInput, KeysByVirtualKeyWithShiftAndControlEitherSide) {
  // One side of each pair is pressed, right Shift and left Control, but the neutral codes are
  // queried, so either side must answer for its pair.
  plat::headless::SetKey(plat::kVkRShift, true);
  plat::headless::SetKey(plat::kVkLControl, true);
  plat::headless::SetKey('Z', true);
  EXPECT_TRUE(plat::KeyHeld(plat::kVkShift));
  EXPECT_TRUE(plat::KeyHeld(plat::kVkControl));
  EXPECT_TRUE(plat::KeyHeld('Z'));
  EXPECT_FALSE(plat::KeyHeld('X'));
  // 0 and 256 sit just outside the range 1 to 255, the other two further out; each must read as
  // not held.
  for (int code : {0, -1, 256, 0xFFFF}) EXPECT_FALSE(plat::KeyHeld(code)) << code;
  plat::headless::SetMouse(10, 20, true, false);
  EXPECT_TRUE(plat::KeyHeld(plat::kVkLButton));
  EXPECT_FALSE(plat::KeyHeld(plat::kVkRButton));
}

TEST_F(ScriptedInput, MouseAndWheel) {
  plat::headless::SetMouse(639, 479, false, true);
  plat::headless::AddMouseWheel(2);
  plat::headless::AddMouseWheel(-1);
  plat::MouseReading m;
  ASSERT_TRUE(plat::ReadMouse(&m));
  EXPECT_EQ(m.x, 639);
  EXPECT_EQ(m.y, 479);
  EXPECT_TRUE(m.right);
  // Wheel steps add up until taken: 2 - 1 = 1. Taking them clears the total, so the second call
  // gives 0.
  EXPECT_EQ(plat::TakeMouseWheel(), 1);
  EXPECT_EQ(plat::TakeMouseWheel(), 0);
}

TEST_F(ScriptedInput, JoysticksFailWhenAbsentAndCountPolls) {
  plat::JoyReading r;
  EXPECT_FALSE(plat::PollJoystick(0, &r));
  plat::headless::SetJoystick(3, true, 0, 65535, 0x80000001u);
  ASSERT_TRUE(plat::PollJoystick(3, &r));
  EXPECT_EQ(r.x, 0u);
  EXPECT_EQ(r.y, 65535u);
  EXPECT_EQ(r.buttons, 0x80000001u);
  EXPECT_FALSE(plat::PollJoystick(8, &r));
  // A failed poll counts too: slot 0 was absent and still shows 1.
  EXPECT_EQ(plat::headless::JoystickPollCount(0), 1);
  EXPECT_EQ(plat::headless::JoystickPollCount(3), 1);
  plat::headless::SetJoystick(3, false);
  EXPECT_FALSE(plat::PollJoystick(3, &r)) << "unplugged";
}

// A key or button pressed and released before the next read still counts once: a quick tap of a
// key, a touchpad tap or a synthetic click used to be lost.
TEST_F(ScriptedInput, APressReleasedBeforeTheNextReadCountsOnce) {
  struct Case {
    const char* name;
    int pressed, read;
  } cases[] = {{"letter", 'Z', 'Z'}, {"Escape", plat::kVkEscape, plat::kVkEscape},
               {"right Shift as Shift", plat::kVkRShift, plat::kVkShift},
               {"left Control as Control", plat::kVkLControl, plat::kVkControl}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    plat::headless::SetKey(c.pressed, true);
    plat::headless::SetKey(c.pressed, false);
    EXPECT_TRUE(plat::KeyHeld(c.read));
    EXPECT_FALSE(plat::KeyHeld(c.read)) << "cleared when read";
  }
  // Left goes down, then comes up in the same step that presses right, then both are up, so no
  // button is down at the first query.
  plat::headless::SetMouse(5, 6, true, false);
  plat::headless::SetMouse(5, 6, false, true);
  plat::headless::SetMouse(5, 6, false, false);
  // The key query and the mouse reading each see the click once.
  EXPECT_TRUE(plat::KeyHeld(plat::kVkLButton));
  EXPECT_TRUE(plat::KeyHeld(plat::kVkRButton));
  EXPECT_FALSE(plat::KeyHeld(plat::kVkLButton));
  EXPECT_FALSE(plat::KeyHeld(plat::kVkRButton));
  // The key queries above used up their own record of the clicks, not the one the mouse reading
  // goes by.
  plat::MouseReading m;
  ASSERT_TRUE(plat::ReadMouse(&m));
  EXPECT_TRUE(m.left);
  EXPECT_TRUE(m.right);
  ASSERT_TRUE(plat::ReadMouse(&m));
  EXPECT_FALSE(m.left);
  EXPECT_FALSE(m.right);
  // A key held across reads stays held and leaves nothing behind once up.
  plat::headless::SetKey('X', true);
  EXPECT_TRUE(plat::KeyHeld('X'));
  EXPECT_TRUE(plat::KeyHeld('X'));
  plat::headless::SetKey('X', false);
  EXPECT_FALSE(plat::KeyHeld('X'));
}
