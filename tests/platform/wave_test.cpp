/*
 * Checks the WAVE reader against files built in memory by the fixture. Good files must give their
 * format and sample bytes, and bad ones must be refused without touching the result. The last two
 * tests cut a good file at each length and overwrite each of its bytes in turn, to show that
 * damaged sizes and fields do not lead the reader astray.
 */
#include <gtest/gtest.h>

#include "platform/wave.h"
#include "wave_fixture.h"

using namespace wavefix;

namespace {

bool Parse(const std::string& bytes, plat::WaveData* out) {
  return plat::ParseWave(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), out);
}

// Gives n frames of four bytes, the left sample positive and the right one its negative, so five
// frames make the 20 bytes expected below.
std::string Stereo16(int n) {
  std::string data;
  for (int i = 0; i < n; ++i) {
    Put16(&data, uint16_t(1000 + i));
    Put16(&data, uint16_t(-1000 - i));
  }
  return data;
}

}  // namespace

// Covers chunks in unusual places and both ends of the accepted rates, 100 and 200,000. A RIFF
// chunk of another form ahead of the WAVE one is passed over.
TEST(WaveReader, ReadsGoodFiles) {
  struct Case {
    const char* name;
    std::string bytes;
    int channels, rate, bits;
    size_t dataSize;
  } cases[] = {
      {"8-bit mono", Mono8("\x80\x90\xA0"), 1, 22050, 8, 3},
      {"16-bit stereo 44.1 kHz", Riff(Fmt(1, 2, 44100, 16) + Chunk("data", Stereo16(5))), 2, 44100, 16, 20},
      {"LIST before fmt", Riff(Chunk("LIST", "INFOabcd") + Fmt(1, 1, 11025, 8) + Chunk("data", "xy")), 1, 11025, 8, 2},
      {"odd chunk with its pad byte", Riff(Fmt(1, 1, 22050, 8) + Chunk("junk", "abc") + Chunk("data", "12345")), 1,
       22050, 8, 5},
      {"18-byte fmt", Riff(Fmt(1, 1, 8000, 16, -1, 18) + Chunk("data", "abcd")), 1, 8000, 16, 4},
      {"another RIFF form first", Chunk("RIFF", "AVI junk") + Mono8("z"), 1, 22050, 8, 1},
      {"lowest rate", Riff(Fmt(1, 1, 100, 8) + Chunk("data", "ab")), 1, 100, 8, 2},
      {"highest rate", Riff(Fmt(1, 2, 200000, 16) + Chunk("data", Stereo16(1))), 2, 200000, 16, 4},
  };
  for (const Case& c : cases) {
    plat::WaveData w;
    ASSERT_TRUE(Parse(c.bytes, &w)) << c.name;
    EXPECT_EQ(w.channels, c.channels) << c.name;
    EXPECT_EQ(w.rate, c.rate) << c.name;
    EXPECT_EQ(w.bits, c.bits) << c.name;
    EXPECT_EQ(w.samples.size(), c.dataSize) << c.name;
  }
  plat::WaveData w;
  ASSERT_TRUE(Parse(Riff(Fmt(1, 1, 22050, 8) + Chunk("junk", "abc") + Chunk("data", "12345")), &w));
  // The three-byte junk chunk is followed by a pad byte. A reader that did not skip it would look
  // for the next chunk one byte too early, so the content is compared and not just the size.
  EXPECT_EQ(std::string(w.samples.begin(), w.samples.end()), "12345");
}

TEST(WaveReader, RefusesBadFiles) {
  std::string data = Chunk("data", "abcd");
  // Claims 0x1000 = 4096 bytes of data where four follow. The size bytes need an explicit length,
  // because they contain zeros that would end a plain C string.
  std::string beyond = Riff(Fmt(1, 1, 22050, 8) + "data" + std::string("\x00\x10\x00\x00", 4) + "abcd");
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty file", ""},
      {"not RIFF", "RIFX" + Mono8("ab").substr(4)},
      {"RIFF of another form", Riff(Fmt(1, 1, 22050, 8) + data, "AVI ")},
      {"extensible fmt of 40 bytes", Riff(Fmt(0xFFFE, 2, 44100, 16, -1, 40) + data)},
      {"float tag 3", Riff(Fmt(3, 1, 22050, 32) + data)},
      {"fmt of 14 bytes", Riff(Fmt(1, 1, 22050, 8, -1, 14) + data)},
      {"no fmt", Riff(data)},
      {"no data", Riff(Fmt(1, 1, 22050, 8))},
      {"data only before fmt", Riff(data + Fmt(1, 1, 22050, 8))},
      {"data size beyond the file", beyond},
      {"zero channels", Riff(Fmt(1, 0, 22050, 8, 1) + data)},
      {"three channels", Riff(Fmt(1, 3, 22050, 8) + data)},
      {"12 bits", Riff(Fmt(1, 1, 22050, 12, 2) + data)},
      {"block align not channels x bits / 8", Riff(Fmt(1, 2, 22050, 16, 2) + data)},
      {"rate 0", Riff(Fmt(1, 1, 0, 8) + data)},
      {"rate 1", Riff(Fmt(1, 1, 1, 8) + data)},
      {"rate 99", Riff(Fmt(1, 1, 99, 8) + data)},
      {"rate 200,001", Riff(Fmt(1, 1, 200001, 8) + data)},
      {"truncated header", Mono8("abcd").substr(0, 30)},
  };
  for (const Case& c : cases) {
    plat::WaveData w;
    // A marker that none of the files carries, to show below that the parser writes its result
    // only on success.
    w.rate = 1234;
    EXPECT_FALSE(Parse(c.bytes, &w)) << c.name;
    EXPECT_EQ(w.rate, 1234) << c.name << ": refused files leave the result alone";
  }
}

// The data chunk comes last and its 32 bytes need no pad, so each cut, even by one byte, takes
// away something the file needs.
TEST(WaveReader, SurvivesEveryTruncation) {
  std::string good = Riff(Chunk("LIST", "INFOxyz") + Fmt(1, 2, 44100, 16) + Chunk("data", Stereo16(8)));
  for (size_t n = 0; n < good.size(); ++n) {
    plat::WaveData w;
    EXPECT_FALSE(Parse(good.substr(0, n), &w)) << n;
  }
}

TEST(WaveReader, SurvivesMutatedFiles) {
  std::string good = Riff(Chunk("LIST", "INFOx") + Fmt(1, 2, 44100, 16) + Chunk("data", Stereo16(3)));
  for (size_t i = 0; i < good.size(); ++i) {
    // Values at the edges of signed and unsigned bytes, which turn sizes and counts into zero,
    // small or huge ones.
    for (int v : {0x00, 0x01, 0x7F, 0x80, 0xFF}) {
      std::string bad = good;
      bad[i] = char(v);
      plat::WaveData w;
      // Both outcomes are allowed, since a changed sample byte still leaves a good file. If it
      // parses, the fields must agree with each other and the samples cannot outgrow the file.
      if (Parse(bad, &w)) {
        EXPECT_EQ(w.blockAlign, w.channels * w.bits / 8);
        EXPECT_LE(w.samples.size(), bad.size());
      }
    }
  }
}
