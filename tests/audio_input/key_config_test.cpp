/*
 * Checks how the custom key file becomes a KeyConfig, and what the default keys are. Record and
 * Put32 build the file byte by byte, so the expected layout does not depend on how the compiler
 * lays out the struct. The reading tests write such bytes into a temporary directory and load them
 * through a path with a backslash. One test goes on to feed extreme values to the pad reader,
 * which takes its settings from the global g_KeyConfig.
 */
#include <gtest/gtest.h>

#include <string>

#include "audio_input/pad.h"
#include "support/temp_dir.h"

namespace {

// Writes the lowest byte first: 0x12345678 becomes 78 56 34 12. Negative fields arrive here as
// their two's complement bits.
void Put32(std::string* s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s->push_back(char((v >> (8 * i)) & 0xFF));
}

// The 76-byte record: eight entries, then nCount, nJoysticks, bCustom.
std::string Record(const KeyEntry (&e)[8], int32_t count, int32_t joysticks, int32_t custom) {
  std::string s;
  for (const KeyEntry& k : e) {
    Put32(&s, uint32_t(k.nDevice));
    s.push_back(char(k.wCode & 0xFF));
    s.push_back(char(k.wCode >> 8));
    // Two filler bytes complete an 8-byte entry, giving 8 * 8 + 3 * 4 = 76. They are non-zero so
    // that a reader taking them for part of the code would show a wrong value.
    s += "\xEE\xEE";
  }
  Put32(&s, uint32_t(count));
  Put32(&s, uint32_t(joysticks));
  Put32(&s, uint32_t(custom));
  return s;
}

// Device -5 and code 0xFFFF check that the sign and the full 16 bits survive; the reader stores
// entries without judging them.
const KeyEntry kEntries[8] = {{0, AXIS_LEFT, 0}, {0, AXIS_RIGHT, 0}, {8, 'W', 0}, {8, 'S', 0},
                              {0, 1, 0},         {0, 2, 0},          {-5, 0xFFFF, 0}, {1000, 4, 0}};

}  // namespace

TEST(CustomKey, ReadsTheRecordFieldByField) {
  TempDir dir;
  std::string bytes = Record(kEntries, 6, 2, 1);
  ASSERT_EQ(bytes.size(), 76u);
  dir.Write("user_data/CustomKey.dat", bytes + "trailing bytes are ignored");
  KeyConfig c{};
  ASSERT_TRUE(ReadCustomKey("user_data\\CustomKey.dat", &c));
  for (int k = 0; k < 8; ++k) {
    EXPECT_EQ(c.entry[k].nDevice, kEntries[k].nDevice) << k;
    EXPECT_EQ(c.entry[k].wCode, kEntries[k].wCode) << k;
  }
  EXPECT_EQ(c.nCount, 6);
  EXPECT_EQ(c.nJoysticks, 2);
  EXPECT_EQ(c.bCustom, 1);
}

TEST(CustomKey, ClampsTheJoystickCount) {
  struct Case {
    // The count is limited to 0..8: 9 reads as 8, and -1 reads as 0 rather than as a large
    // unsigned number.
    int32_t stored, read;
  } cases[] = {{0, 0}, {1, 1}, {8, 8}, {9, 8}, {0x7FFFFFFF, 8}, {-1, 0}, {INT32_MIN, 0}};
  TempDir dir;
  for (const Case& c : cases) {
    dir.Write("user_data/CustomKey.dat", Record(kEntries, 8, c.stored, 1));
    KeyConfig k{};
    ASSERT_TRUE(ReadCustomKey("user_data\\CustomKey.dat", &k));
    EXPECT_EQ(k.nJoysticks, c.read) << c.stored;
  }
}

TEST(CustomKey, ShortOrMissingFileLeavesTheConfigAlone) {
  TempDir dir;
  KeyConfig c;
  SetDefaultKeys(&c);
  EXPECT_FALSE(ReadCustomKey("user_data\\CustomKey.dat", &c));
  // 64 bytes hold the eight entries without the counts, and 75 is one byte short of a record. Both
  // must be refused without storing the part that was read.
  for (size_t n : {size_t(0), size_t(1), size_t(64), size_t(75)}) {
    dir.Write("user_data/CustomKey.dat", Record(kEntries, 8, 1, 1).substr(0, n));
    EXPECT_FALSE(ReadCustomKey("user_data\\CustomKey.dat", &c)) << n;
    EXPECT_EQ(c.bCustom, 0) << n;
    EXPECT_EQ(c.entry[0].wCode, plat::kVkLeft) << n;
  }
}

TEST(CustomKey, HostileValuesAreHarmlessToTheReader) {
  // Devices that name nothing, codes beyond any key, a huge entry count and joystick count.
  TempDir dir;
  KeyEntry e[8];
  for (KeyEntry& k : e) k = {0x7FFFFFFF, 0xFFFF, 0};
  dir.Write("user_data/CustomKey.dat", Record(e, 0x7FFFFFFF, 0x7FFFFFFF, 1));
  // Loaded into the global because ReadPadCustom reads its entries there. The stored joystick
  // count is clamped to 8, hence one poll for each of joysticks 0 to 7 below.
  ASSERT_TRUE(ReadCustomKey("user_data\\CustomKey.dat", &g_KeyConfig));
  plat::headless::ResetInput();
  PadState pad{};
  ASSERT_TRUE(ReadPadCustom(&pad, 1));
  EXPECT_EQ(pad.wDir, 0);
  EXPECT_EQ(pad.wButton, 0);
  for (int j = 0; j < 8; ++j) EXPECT_EQ(plat::headless::JoystickPollCount(j), 1) << j;
  // The global outlives this test, so the defaults are put back for later ones.
  SetDefaultKeys(&g_KeyConfig);
}

TEST(CustomKey, Defaults) {
  KeyConfig c{};
  SetDefaultKeys(&c);
  // Virtual key codes in entry order: left, right, up, down, then Z, X, C, V.
  const uint16_t codes[8] = {37, 39, 38, 40, 90, 88, 67, 86};
  for (int k = 0; k < 8; ++k) {
    EXPECT_EQ(c.entry[k].nDevice, 8);
    EXPECT_EQ(c.entry[k].wCode, codes[k]);
  }
  EXPECT_EQ(c.nCount, 8);
  EXPECT_EQ(c.nJoysticks, 1);
  EXPECT_EQ(c.bCustom, 0);
  uint16_t masks[4] = {};
  SetDefaultPadButtons(masks);
  EXPECT_EQ(masks[0], 1);
  EXPECT_EQ(masks[3], 8);
}
