/*
 * Checks the input path that runs frame by frame: a reader fills a PadState from simulated keys
 * and joysticks, filters for key repeat and button edges then rewrite its fields, and a history
 * ring records them. Of the default and custom readers just one acts at a time, chosen by
 * g_KeyConfig.bCustom. Poll countdowns, repeat counters and edges depend on earlier calls, so the
 * tests call once per simulated frame and the fixture clears that state first. Mouse reading is
 * checked at the end with its own state.
 */
#include <gtest/gtest.h>

#include <vector>

#include "audio_input/pad.h"
#include "platform/input.h"

namespace {

using plat::headless::SetJoystick;
using plat::headless::SetKey;

class Pad : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::headless::ResetInput();
    // The pad itself holds the poll countdown of joystick 0; what the readers keep outside it
    // needs this separate reset.
    ResetInputReaders();
    g_Pad = PadState{};
    SetDefaultPadButtons(g_Pad.wJoyMask);
    SetDefaultKeys(&g_KeyConfig);
  }
  void TearDown() override {
    plat::headless::ResetInput();
    SetDefaultKeys(&g_KeyConfig);
  }
  // Releases every key code from 1 to 255 first, so the list is the complete set of held keys and
  // nothing carries over from an earlier call.
  static void Keys(std::initializer_list<int> held) {
    for (int vk = 1; vk < 256; ++vk) SetKey(vk, false);
    for (int vk : held) SetKey(vk, true);
  }
};

constexpr uint32_t C = 32768;  // stick centred

}  // namespace

TEST_F(Pad, DefaultReaderTakesStickOverArrowsAndStickButtonsOverKeys) {
  // Direction bits are left 1, right 2, up 4, down 8. The number is a cell of a 3 by 3 grid
  // counted from the top left: up-left is 1, centre 5, down-right 9. This reader keeps left and
  // right together as 3 and numbers them 5, as if they cancelled.
  struct Case {
    const char* name;
    std::vector<int> keys;
    bool joy;
    // Axes run from 0 to 65535. A value up to 10000 counts as low and one from 55535 as high;
    // between them the stick is centred.
    uint32_t x, y, buttons;
    uint16_t dir;
    int number;
    // A stick button replaces the key buttons when it matches a game button's mask. Bit 16 matches
    // none of the four masks, so the held C key still gives 4.
    uint16_t button;
  } cases[] = {
      {"nothing", {}, false, C, C, 0, 0, 5, 0},
      {"left and right arrows", {plat::kVkLeft, plat::kVkRight}, false, C, C, 0, 3, 5, 0},
      {"up and left arrows", {plat::kVkUp, plat::kVkLeft}, false, C, C, 0, 5, 1, 0},
      {"down and right arrows", {plat::kVkDown, plat::kVkRight}, false, C, C, 0, 10, 9, 0},
      {"Z and V", {'Z', 'V'}, false, C, C, 0, 0, 5, 9},
      {"stick left beats the up arrow", {plat::kVkUp}, true, 0, C, 0, 1, 4, 0},
      {"stick button beats keys, arrows still steer", {plat::kVkDown, 'X'}, true, C, C, 1, 8, 8, 1},
      {"stick up-right", {}, true, 65535, 0, 0, 6, 3, 0},
      {"10000 is low", {}, true, 10000, C, 0, 1, 4, 0},
      {"10001 is not", {}, true, 10001, C, 0, 0, 5, 0},
      {"55535 is high", {}, true, C, 55535, 0, 8, 8, 0},
      {"55534 is not", {}, true, C, 55534, 0, 0, 5, 0},
      {"joystick button 3 is game button 3", {}, true, C, C, 4, 0, 5, 4},
      {"joystick button 5 is no game button", {'C'}, true, C, C, 16, 0, 5, 4},
  };
  for (const Case& c : cases) {
    // Clears held keys and the poll countdown. Without it, a case with no joystick would leave the
    // countdown running, and the stick of the next case would not be polled.
    SetUp();
    for (int vk : c.keys) SetKey(vk, true);
    SetJoystick(0, c.joy, c.x, c.y, c.buttons);
    ASSERT_TRUE(ReadPadDefault(&g_Pad, 0, 3)) << c.name;
    EXPECT_EQ(g_Pad.wDir, c.dir) << c.name;
    EXPECT_EQ(g_Pad.nDirNumber, c.number) << c.name;
    EXPECT_EQ(g_Pad.wButton, c.button) << c.name;
  }
}

TEST_F(Pad, DefaultReaderStandsAsideForTheCustomOne) {
  g_KeyConfig.bCustom = 1;
  // An arbitrary marker: the refused call must leave the pad as it was and must not poll the
  // joystick.
  g_Pad.wDir = 0x55;
  SetKey(plat::kVkLeft, true);
  EXPECT_FALSE(ReadPadDefault(&g_Pad, 0, 3));
  EXPECT_EQ(g_Pad.wDir, 0x55);
  EXPECT_EQ(plat::headless::JoystickPollCount(0), 0);
  g_KeyConfig.bCustom = 0;
  EXPECT_FALSE(ReadPadCustom(&g_Pad, 1));
}

TEST_F(Pad, CustomReaderLeftBeatsRightAndUpBeatsDown) {
  g_KeyConfig.bCustom = 1;
  Keys({plat::kVkLeft, plat::kVkRight});
  ASSERT_TRUE(ReadPadCustom(&g_Pad, 1));
  // The custom reader drops the losing direction, so left with right gives 1, where the default
  // reader reports 3.
  EXPECT_EQ(g_Pad.wDir, 1);
  EXPECT_EQ(g_Pad.nDirNumber, 4);
  Keys({plat::kVkUp, plat::kVkDown, 'Z', 'V'});
  ReadPadCustom(&g_Pad, 1);
  EXPECT_EQ(g_Pad.wDir, 4);
  EXPECT_EQ(g_Pad.nDirNumber, 2);
  EXPECT_EQ(g_Pad.wButton, 9);
}

TEST_F(Pad, CustomReaderEntries) {
  // left: joystick 1 stick left; right: joystick 1 button 9 (code 256); up: device 9 (none);
  // down: joystick 2, beyond nJoysticks; button 1: an axis code on a button entry (mask only);
  // button 2: key 'A'; button 3: joystick 0 button 1; button 4: key 'B', beyond nCount.
  g_KeyConfig = KeyConfig{};
  // Entries 0 to 3 are left, right, up and down; 4 to 7 are the four buttons.
  g_KeyConfig.entry[0] = {1, AXIS_LEFT, 0};
  g_KeyConfig.entry[1] = {1, 256, 0};
  g_KeyConfig.entry[2] = {9, plat::kVkUp, 0};
  g_KeyConfig.entry[3] = {2, 1, 0};
  g_KeyConfig.entry[4] = {1, AXIS_LEFT, 0};
  g_KeyConfig.entry[5] = {KEY_DEVICE_KEYBOARD, 'A', 0};
  g_KeyConfig.entry[6] = {0, 1, 0};
  g_KeyConfig.entry[7] = {KEY_DEVICE_KEYBOARD, 'B', 0};
  // Entries from index nCount on are ignored, so entry 7 stays silent although B is held. Likewise
  // nJoysticks 2 admits joysticks 0 and 1 and leaves 2 unpolled.
  g_KeyConfig.nCount = 7;
  g_KeyConfig.nJoysticks = 2;
  g_KeyConfig.bCustom = 1;
  SetKey(plat::kVkUp, true);
  SetKey('A', true);
  SetKey('B', true);
  SetJoystick(0, true, C, C, 1);
  SetJoystick(1, true, 0, C, 0);
  SetJoystick(2, true, C, C, 1);
  ASSERT_TRUE(ReadPadCustom(&g_Pad, 1));
  EXPECT_EQ(g_Pad.wDir, PAD_LEFT) << "device 9 and joystick 2 never count";
  EXPECT_EQ(g_Pad.wButton, 2 | 4) << "a button entry ignores the axis; entry 7 is beyond nCount";
  EXPECT_EQ(plat::headless::JoystickPollCount(2), 0);
  // The stick is centred now, so left can come just from the button mask: the code AXIS_LEFT is
  // also bit 256, button 9. Entry 4 has the same code and, being matched as a mask, now adds
  // button 1.
  SetJoystick(1, true, C, C, 1u << 8);
  ReadPadCustom(&g_Pad, 1);
  EXPECT_EQ(g_Pad.wDir, PAD_LEFT) << "code 256 is also button 9's mask, and left beats right";
  EXPECT_EQ(g_Pad.wButton, 1 | 2 | 4);
  SetJoystick(1, true, 65535, C, 0);
  ReadPadCustom(&g_Pad, 1);
  EXPECT_EQ(g_Pad.wDir, 0) << "stick right is not the right entry's code";
}

TEST_F(Pad, AbsentJoystickIsPolledEvery121Frames) {
  std::vector<int> polled;
  for (int frame = 0; frame < 250; ++frame) {
    // Comparing the counter around the call tells whether this frame really polled the joystick.
    int before = plat::headless::JoystickPollCount(0);
    ReadPadDefault(&g_Pad, 0, 3);
    if (plat::headless::JoystickPollCount(0) != before) polled.push_back(frame);
    // An absent joystick sets a countdown of 120 when polled on frame 0, so frames 1 to 120 are
    // skipped. One plugged in after frame 50 goes unseen until frame 121, and from then on answers
    // on each of the 129 remaining frames.
    if (frame == 50) SetJoystick(0, true, 0, C, 0);  // plugged in: noticed at the next poll
    if (frame < 121) {
      EXPECT_EQ(g_Pad.wDir, 0) << frame;
    }
  }
  ASSERT_GE(polled.size(), 2u);
  EXPECT_EQ(polled[0], 0);
  EXPECT_EQ(polled[1], 121);
  EXPECT_EQ(polled.size(), 1u + (250 - 121)) << "answering, it is polled every frame";
  EXPECT_EQ(g_Pad.wDir, PAD_LEFT);
}

TEST_F(Pad, UnpluggedJoystickIsPolledOnFrames0And121And242) {
  std::vector<int> polled;
  for (int frame = 0; frame < 300; ++frame) {
    int before = plat::headless::JoystickPollCount(0);
    ReadPadDefault(&g_Pad, 0, 3);
    if (plat::headless::JoystickPollCount(0) != before) polled.push_back(frame);
  }
  // Each failed poll starts the countdown again, giving multiples of 121.
  EXPECT_EQ(polled, (std::vector<int>{0, 121, 242}));
}

TEST_F(Pad, CustomReaderKeepsEachJoysticksCadenceAndSharesJoystickZero) {
  g_KeyConfig.bCustom = 1;
  g_KeyConfig.nJoysticks = 3;
  SetJoystick(1, true);
  // Frames 0 to 242 take in three polls of an absent joystick, at 0, 121 and 242, while joystick 1
  // answers and is polled 243 times.
  for (int frame = 0; frame < 243; ++frame) ReadPadCustom(&g_Pad, 1);
  EXPECT_EQ(plat::headless::JoystickPollCount(0), 3);
  EXPECT_EQ(plat::headless::JoystickPollCount(1), 243);
  EXPECT_EQ(plat::headless::JoystickPollCount(2), 3);
  EXPECT_EQ(g_Pad.bJoyPresent, 0);
  EXPECT_EQ(g_Pad.nJoyRetry, 120) << "joystick 0's countdown lives in the pad";
  g_KeyConfig.bCustom = 0;
  // Changing readers does not start a new poll: the default reader goes on with the countdown in
  // the pad, from 120 to 119.
  ReadPadDefault(&g_Pad, 0, 3);
  EXPECT_EQ(plat::headless::JoystickPollCount(0), 3);
  EXPECT_EQ(g_Pad.nJoyRetry, 119);
}

TEST_F(Pad, KeyRepeatPassesOnPressThenAfter24ThenEvery8) {
  std::vector<int> passed;
  for (int frame = 0; frame < 48; ++frame) {
    // The filter overwrites wDir, so the held direction has to be set again before each call, as a
    // reader would do.
    g_Pad.wDir = PAD_RIGHT;
    ApplyKeyRepeat(&g_Pad);
    if (g_Pad.wDir) passed.push_back(frame);
  }
  // The press passes at once, the first repeat comes 24 frames later, and further ones follow
  // every 8 frames.
  EXPECT_EQ(passed, (std::vector<int>{0, 24, 32, 40}));
  g_Pad.wDir = 0;
  ApplyKeyRepeat(&g_Pad);
  g_Pad.wDir = PAD_RIGHT;
  ApplyKeyRepeat(&g_Pad);
  EXPECT_EQ(g_Pad.wDir, PAD_RIGHT) << "a new press passes at once";
  g_Pad.wDir = PAD_LEFT;
  ApplyKeyRepeat(&g_Pad);
  EXPECT_EQ(g_Pad.wDir, PAD_LEFT) << "a change of direction passes at once";
}

TEST_F(Pad, KeyRepeatAxesAreIndependent) {
  std::vector<uint16_t> out;
  for (int frame = 0; frame < 30; ++frame) {
    // Right is held from frame 0 and down from frame 5. Each axis counts for itself, so right
    // repeats on frame 24 and down on frame 5 + 24 = 29.
    g_Pad.wDir = PAD_RIGHT | (frame >= 5 ? PAD_DOWN : 0);
    g_Pad.nDirNumber = 9;
    ApplyKeyRepeat(&g_Pad);
    out.push_back(g_Pad.wDir);
    EXPECT_EQ(g_Pad.nDirNumber, 9) << "the number is left alone";
  }
  EXPECT_EQ(out[0], PAD_RIGHT);
  EXPECT_EQ(out[5], PAD_DOWN);
  EXPECT_EQ(out[24], PAD_RIGHT);
  EXPECT_EQ(out[29], PAD_DOWN);
  // Four bits per frame: right and down make 2 | 8 = 0xA, repeated four times. These are the bits
  // before filtering, since the filtered ones were mostly 0.
  EXPECT_EQ(g_Pad.wDirRecent, uint16_t(0xAAAA)) << "the raw bits of the last four frames";
}

TEST_F(Pad, ButtonEdgeReportsOnlyTheFirstPressAfterAllWereReleased) {
  // Button 1 from frame 0, button 2 added on frame 5, both released on 10, button 2 again on 12.
  std::vector<uint16_t> seen;
  for (int frame = 0; frame < 14; ++frame) {
    uint16_t held = 0;
    if (frame < 10) held |= 1;
    if ((frame >= 5 && frame < 10) || frame >= 12) held |= 2;
    g_Pad.wButton = held;
    // The argument 0 filters both buttons used here; in the next test, 1 narrows the filter to
    // button 1.
    ApplyButtonEdge(&g_Pad, 0);
    seen.push_back(g_Pad.wButton);
  }
  // Button 2 on frame 5 is swallowed because button 1 was still down. On frame 12 it passes, since
  // the frame before had no button held.
  EXPECT_EQ(seen, (std::vector<uint16_t>{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0}));
}

TEST_F(Pad, ButtonEdgeLetsBitsOutsideTheMaskPass) {
  std::vector<uint16_t> seen;
  for (int frame = 0; frame < 3; ++frame) {
    g_Pad.wButton = 1 | 2;
    ApplyButtonEdge(&g_Pad, 1);
    seen.push_back(g_Pad.wButton);
  }
  EXPECT_EQ(seen, (std::vector<uint16_t>{3, 2, 2}));
}

TEST_F(Pad, DirectionNumbersAndClearing) {
  // Here left beats right and up beats down: 3 gives 4, 12 gives 2, and 15 gives 1. The default
  // reader's own number differs for 3, where it gives 5.
  struct Case {
    uint16_t dir;
    int number;
  } cases[] = {{0, 5}, {1, 4}, {2, 6}, {3, 4}, {4, 2}, {8, 8}, {12, 2}, {5, 1}, {6, 3}, {9, 7}, {10, 9}, {15, 1}};
  for (const Case& c : cases) {
    g_Pad.wDir = c.dir;
    EXPECT_EQ(GetDirectionNumber(&g_Pad), c.number) << c.dir;
  }
  g_Pad.wButton = 3;
  // Clearing the direction also returns the number to the centre, 5, so the two fields stay in
  // step; the buttons have a call of their own.
  ClearPadDirection(&g_Pad);
  EXPECT_EQ(g_Pad.wDir, 0);
  EXPECT_EQ(g_Pad.nDirNumber, 5);
  EXPECT_EQ(g_Pad.wButton, 3);
  ClearPadButtons(&g_Pad);
  EXPECT_EQ(g_Pad.wButton, 0);
}

TEST_F(Pad, HistoryIsRunLengthAndLooksBack) {
  // Directions 1 for three frames, 2 for one, then 4 (now).
  for (uint16_t d : {1, 1, 1, 2, 4}) {
    g_Pad.wDir = d;
    RecordInputHistory(&g_Pad);
  }
  const uint16_t expect[] = {4, 2, 1, 1, 1};
  // Equal values in a row share one entry with a count. Looking back subtracts counts from the
  // newest entry on, so the three frames of 1 answer for 2, 3 and 4 frames ago.
  for (int ago = 0; ago < 5; ++ago) EXPECT_EQ(GetInputHistory(&g_Pad, 0, ago), expect[ago]) << ago;
  // Beyond every entry the 32 steps pass the unwritten ones and come round to the newest.
  EXPECT_EQ(GetInputHistory(&g_Pad, 0, 5), 4);
  EXPECT_EQ(GetInputHistory(&g_Pad, 0, 1000000), 4);
  EXPECT_EQ(GetInputHistory(&g_Pad, 2, 0), 0) << "no third channel";
}

TEST_F(Pad, HistoryOfAButtonPressedThisFrameLooksBackOneFrame) {
  g_Pad.wButton = 0;
  RecordInputHistory(&g_Pad);
  g_Pad.wButton = 1;
  RecordInputHistory(&g_Pad);
  EXPECT_EQ(GetInputHistory(&g_Pad, 1, 0), 1);
  EXPECT_EQ(GetInputHistory(&g_Pad, 1, 1), 0);
}

TEST_F(Pad, HistoryRingWrapsAndCountsSaturate) {
  // Forty different values need forty entries, so the 32-entry ring overwrites the oldest eight.
  // The index moves on before a write, which leaves it at 8, and the oldest value kept is 9.
  for (int i = 0; i < 40; ++i) {
    g_Pad.wButton = uint16_t(i + 1);
    RecordInputHistory(&g_Pad);
  }
  EXPECT_EQ(g_Pad.nHistoryIndex[1], 40 % 32);
  for (int ago = 0; ago < 32; ++ago) EXPECT_EQ(GetInputHistory(&g_Pad, 1, ago), 40 - ago) << ago;
  EXPECT_EQ(GetInputHistory(&g_Pad, 1, 32), 40) << "32 steps back come round to the newest";
  InputHistoryEntry& newest = g_Pad.history[0][g_Pad.nHistoryIndex[0]];
  // One below the largest int. The first of the two records reaches the limit, and the second must
  // hold there, as one more would overflow a signed count.
  newest.count = 0x7FFFFFFE;
  g_Pad.wDir = newest.value;
  RecordInputHistory(&g_Pad);
  RecordInputHistory(&g_Pad);
  EXPECT_EQ(newest.count, 0x7FFFFFFF);
  EXPECT_EQ(GetInputHistory(&g_Pad, 0, 0x7FFFFFFF), 0) << "no overflow looking far back";
}

TEST_F(Pad, MouseReaderReportsPressAndReleaseOnce) {
  MouseState m{};
  struct Step {
    bool left, right;
    // Presses and releases come from comparison with the previous call, so one MouseState has to
    // live through the whole sequence. In the third step left is still held, so its press is not
    // reported again.
    int heldL, pressedL, releasedL, pressedR, releasedR;
  } steps[] = {
      {false, false, 0, 0, 0, 0, 0}, {true, false, 1, 1, 0, 0, 0}, {true, true, 1, 0, 0, 1, 0},
      {true, true, 1, 0, 0, 0, 0},   {false, true, 0, 0, 1, 0, 0}, {false, false, 0, 0, 0, 0, 1},
      {true, false, 1, 1, 0, 0, 0},
  };
  int i = 0;
  for (const Step& s : steps) {
    plat::headless::SetMouse(100 + i, 200, s.left, s.right);
    ASSERT_TRUE(ReadMouseState(&m, 7, 1));
    EXPECT_EQ(m.pt.x, 100 + i);
    EXPECT_EQ(m.pt.y, 200);
    EXPECT_EQ(m.bHeldL, s.heldL) << i;
    EXPECT_EQ(m.bPressedL, s.pressedL) << i;
    EXPECT_EQ(m.bReleasedL, s.releasedL) << i;
    EXPECT_EQ(m.bPressedR, s.pressedR) << i;
    EXPECT_EQ(m.bReleasedR, s.releasedR) << i;
    ++i;
  }
  m = MouseState{};
  plat::headless::SetMouse(0, 0, false, false);
  ReadMouseState(&m, 1, 0);
  plat::headless::SetMouse(0, 0, true, false);
  // With what 1 the held state is still updated, but no press edge is produced.
  ReadMouseState(&m, 1, 0);
  EXPECT_EQ(m.bPressedL, 0) << "edges only with what bit 2";
  EXPECT_EQ(m.bHeldL, 1);
}
