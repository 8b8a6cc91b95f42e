/*
 * Checks the conversion between CP932 and UTF-8 in both directions, the byte classes behind it and
 * the cutting of text to a stored size. Decoding accepts any bytes and marks what it cannot read,
 * while encoding refuses the whole text and leaves the output as it was. Truncation counts bytes
 * as they will be stored, which can differ from the length in memory.
 */
#include <gtest/gtest.h>

#include "platform/text.h"

namespace {

struct DecodeCase {
  const char* name;
  std::string cp932;
  std::string utf8;
};

// Each broken part becomes U+FFFD, the bytes EF BF BD. A lead byte without a valid trail uses up
// only itself, so the space or line feed after it survives. The byte 0x5C after a lead belongs to
// the character and is no backslash.
TEST(Cp932Text, DecodesWithThePolicyForBrokenSequences) {
  const DecodeCase cases[] = {
      {"backslash and tilde stay ASCII", "a\\b~", "a\\b~"},
      {"0x5C as a trail byte", "\x83\x5C\x81\x5B\x83\x68", "ソード"},
      {"half-width katakana", "\xB6\xC0", "ｶﾀ"},
      {"dangling lead at the end", "ab\x83", "ab\xEF\xBF\xBD"},
      {"lead before a non-trail ASCII byte keeps the byte", "\x83 1\\", "\xEF\xBF\xBD 1\\"},
      {"lead before a control byte", "\x81\x0A", "\xEF\xBF\xBD\n"},
      {"unmapped single byte", "x\xA0y", "x\xEF\xBF\xBDy"},
      {"empty", "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(plat::Cp932ToUtf8(c.cp932), c.utf8) << c.name;
}

TEST(Cp932Text, EncodesAndRefusesWhatCp932Lacks) {
  std::string out = "unchanged";
  ASSERT_TRUE(plat::Utf8ToCp932("bmp\\背景＿草原.bmp", &out));
  EXPECT_EQ(plat::Cp932ToUtf8(out), "bmp\\背景＿草原.bmp");
  EXPECT_EQ(out.substr(0, 4), "bmp\\");
  ASSERT_TRUE(plat::Utf8ToCp932("ソ", &out));
  EXPECT_EQ(out, "\x83\x5C");

  // A known value makes it visible if a refused conversion writes part of its result.
  out = "unchanged";
  EXPECT_FALSE(plat::Utf8ToCp932("smile \xF0\x9F\x98\x80", &out));  // U+1F600
  EXPECT_EQ(out, "unchanged");
  EXPECT_FALSE(plat::Utf8ToCp932("\xC3", &out));  // cut UTF-8
  EXPECT_EQ(out, "unchanged");
  EXPECT_FALSE(plat::Utf8ToCp932("100¥", &out));  // never onto the backslash
  EXPECT_FALSE(plat::Utf8ToCp932("a‾", &out));
  EXPECT_EQ(out, "unchanged");
}

// The wave dash and the fullwidth tilde look alike, but CP932 text decodes only to the tilde. The
// lenient encoder maps one to the other, so the text does not come back identical; the exact one
// refuses instead.
TEST(Cp932Text, LookAlikesAreTextButNotNames) {
  std::string out;
  ASSERT_TRUE(plat::Utf8ToCp932("波〜線", &out));  // what input methods here type
  EXPECT_EQ(plat::Cp932ToUtf8(out), "波～線");
  EXPECT_FALSE(plat::Utf8ToCp932Exact("波〜線", &out));
  ASSERT_TRUE(plat::Utf8ToCp932Exact("波～線", &out));
  EXPECT_EQ(plat::Cp932ToUtf8(out), "波～線");
}

// Tries the ends of both lead ranges, 0x81 to 0x9F and 0xE0 to 0xFC, and values in the gap between
// them.
TEST(Cp932Text, LeadAndTrailRanges) {
  EXPECT_TRUE(plat::IsCp932Lead(0x81));
  EXPECT_TRUE(plat::IsCp932Lead(0x9F));
  EXPECT_TRUE(plat::IsCp932Lead(0xE0));
  EXPECT_TRUE(plat::IsCp932Lead(0xFC));
  EXPECT_FALSE(plat::IsCp932Lead(0x80));
  EXPECT_FALSE(plat::IsCp932Lead(0xA0));
  EXPECT_FALSE(plat::IsCp932Lead(0xB6));  // half-width katakana
  EXPECT_TRUE(plat::IsCp932Trail(0x5C));
  EXPECT_FALSE(plat::IsCp932Trail(0x7F));
  EXPECT_FALSE(plat::IsCp932Trail(0x3F));
}

}  // namespace

namespace {

TEST(Cp932Text, TruncationKeepsWholeCharactersAndCountsBreaksAsAsked) {
  const struct {
    std::string in;
    size_t max, breakBytes;
    std::string out;
  } cases[] = {
      {"ab\x93\xFA", 3, 1, "ab"},      // a two-byte character does not fit in one byte
      {"ab\x93\xFA", 4, 1, "ab\x93\xFA"},
      {"a\nb\nc", 4, 1, "a\nb\n"},
      {"a\nb\nc", 4, 2, "a\nb"},       // stored as CR LF: "a\r\nb" is 4 bytes, the next break makes 6
      {"a\nb\nc", 6, 2, "a\nb\n"},
      {"\n\n\n", 5, 2, "\n\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(plat::TruncateCp932(c.in, c.max, c.breakBytes), c.out) << c.in << " " << c.max;
    // Measures the result with the same break size, since the limit applies to stored bytes: two
    // breaks at 2 bytes fill 4 of 5, and a third would need 6.
    EXPECT_LE(plat::Cp932StoredSize(plat::TruncateCp932(c.in, c.max, c.breakBytes), c.breakBytes), c.max);
  }
}

}  // namespace
