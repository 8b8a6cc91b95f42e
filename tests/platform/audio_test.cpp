/*
 * Plays small generated waves through the headless mixer and compares the rendered samples with
 * values worked out by hand. A wave is built as bytes, parsed, turned into a sound buffer, started
 * and then pulled out frame by frame with Render. Rendering is what moves time on, so the number
 * of frames asked for decides where each sound stands at the next step. The fixture opens the
 * device before a test and closes it after, while the device test does its own opening and
 * closing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/audio.h"
#include "platform/fault.h"
#include "platform/output_limiter.h"
#include "wave_fixture.h"

using plat::headless::AudioOp;

namespace {

// A failed parse is recorded with EXPECT, since ASSERT cannot be used in a function that returns a
// value; the wave is returned either way.
plat::WaveData Wave(const std::string& bytes) {
  plat::WaveData w;
  EXPECT_TRUE(plat::ParseWave(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &w));
  return w;
}

std::vector<int16_t> Render(int frames) {
  // Filled with 1 rather than 0, so a silent sample in a result must have been written by the
  // mixer.
  std::vector<int16_t> out(size_t(frames), 1);
  plat::headless::RenderAudio(out.data(), frames);
  return out;
}

class Mixer : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(plat::OpenAudio()); }
  void TearDown() override { plat::CloseAudio(); }
  plat::SoundBuffer Constant(int16_t v, int n) {
    plat::SoundBuffer b = plat::CreateSoundBuffer(Wave(wavefix::Mono16Constant(v, n)));
    EXPECT_NE(b, 0);
    return b;
  }
};

}  // namespace

TEST_F(Mixer, ConvertsEveryFormatToTheMixFormat) {
  // 8-bit unsigned: 0x80 is silence, 0x00 the negative peak.
  plat::SoundBuffer b8 = plat::CreateSoundBuffer(Wave(wavefix::Mono8(std::string("\x80\xF0\x10\xC0\x7F", 5))));
  plat::PlaySound(b8, false);
  // A sample becomes (byte - 128) * 256: 0xF0 gives 112 * 256 = 28672 and 0x7F gives -256. The
  // sixth frame lies past the five samples and is silent.
  EXPECT_EQ(Render(6), (std::vector<int16_t>{0, 28672, -28672, 16384, -256, 0}));
  // 16-bit stereo at 44.1 kHz: channels averaged, half as many frames.
  std::string data;
  // The two channels average to (3000 + 1000) / 2 = 2000.
  for (int i = 0; i < 441; ++i) wavefix::Put16(&data, 3000), wavefix::Put16(&data, 1000);
  plat::SoundBuffer st = plat::CreateSoundBuffer(Wave(wavefix::Riff(wavefix::Fmt(1, 2, 44100, 16) + wavefix::Chunk("data", data))));
  plat::PlaySound(st, false);
  std::vector<int16_t> out = Render(230);
  EXPECT_NEAR(out[110], 2000, 2);
  // Halving 441 frames gives 220.5, rounded up to 221, so the last sounding index is 220.
  EXPECT_EQ(out[221], 0) << "441 frames at 44.1 kHz are 221 at the mix rate";
  // At the mix rate nothing but the mix-down touches the samples.
  std::string noise;
  // The values stay within -30000 and 30000. Both earlier sounds have run out by now, so this one
  // is heard alone and can be compared exactly.
  for (int i = 0; i < 300; ++i) wavefix::Put16(&noise, uint16_t((i * 7919) % 60001 - 30000));
  plat::SoundBuffer same = plat::CreateSoundBuffer(Wave(wavefix::Riff(wavefix::Fmt(1, 1, 22050, 16) + wavefix::Chunk("data", noise))));
  plat::PlaySound(same, false);
  out = Render(300);
  for (int i = 0; i < 300; ++i) ASSERT_EQ(out[i], int16_t((i * 7919) % 60001 - 30000)) << i;
}

namespace {

// A one-second 16-bit mono sine at `rate`, of amplitude `amp`.
plat::WaveData Sine(int rate, double hz, double amp) {
  std::string data;
  for (int i = 0; i < rate; ++i) wavefix::Put16(&data, uint16_t(int16_t(std::lround(amp * std::sin(2 * M_PI * hz * i / rate)))));
  return Wave(wavefix::Riff(wavefix::Fmt(1, 1, rate, 16) + wavefix::Chunk("data", data)));
}

}  // namespace

// The mix rate of 22050 Hz holds tones up to 11025 Hz. A 16000 Hz tone that was not filtered out
// would fold back to 22050 - 16000 = 6050 Hz, so the first two cases demand near silence.
TEST_F(Mixer, ConvertsOtherRatesWithoutFoldingBackWhatTheMixCannotHold) {
  // Peak level in dBFS of the converted second, away from its edges.
  struct Case {
    int rate;
    double hz, amp;
    double lowDb, highDb;
  } cases[] = {
      {44100, 15000, 32767, -200, -50},  // linear interpolation made a 7,050 Hz tone at -9 dBFS of it
      {48000, 16000, 32767, -200, -50},
      {44100, 1000, 16384, -7, -5},  // the pass band keeps its level (-6 dBFS)
      {48000, 7000, 16384, -7, -5},
      {11025, 1000, 16384, -7, -5},  // and so does a wave at a lower rate
      {8000, 3000, 16384, -7, -5},
  };
  for (const Case& c : cases) {
    plat::SoundBuffer b = plat::CreateSoundBuffer(Sine(c.rate, c.hz, c.amp));
    ASSERT_NE(b, 0) << c.rate << " " << c.hz;
    plat::PlaySound(b, false);
    std::vector<int16_t> out = Render(plat::kMixRate);
    int peak = 0;
    // A thousand samples at either end are skipped, as the conversion has no neighbours to work
    // from beyond the edges.
    for (int i = 1000; i < plat::kMixRate - 1000; ++i) peak = std::max(peak, std::abs(int(out[i])));
    // Half amplitude, 16384 / 32768, gives about -6 dB. Taking at least 1 keeps the logarithm
    // finite; full silence then reads about -90 dB.
    const double db = 20 * std::log10(std::max(peak, 1) / 32768.0);
    EXPECT_GE(db, c.lowDb) << c.rate << " " << c.hz;
    EXPECT_LE(db, c.highDb) << c.rate << " " << c.hz;
    plat::ReleaseSoundBuffer(b);
  }
}

// The limit is counted in converted frames: 60 * 22050 = 1323000. At 11025 Hz one frame over the
// minute converts to 1323002, and at 44100 Hz the extra half frame rounds up to 1323001, so both
// are refused.
TEST_F(Mixer, RefusesEffectsLongerThanAMinuteAtTheMixRate) {
  auto mono8 = [](int rate, size_t frames) {
    return Wave(wavefix::Riff(wavefix::Fmt(1, 1, rate, 8) + wavefix::Chunk("data", std::string(frames, '\x80'))));
  };
  struct Case {
    int rate;
    size_t frames;
    bool made;
  } cases[] = {
      {100, 1000000, false},  // a 1 MB wave at 100 Hz would be 2.5 hours at the mix rate
      {22050, 60 * 22050, true},
      {22050, 60 * 22050 + 1, false},
      {11025, 60 * 11025, true},
      {11025, 60 * 11025 + 1, false},
      {44100, 60 * 44100, true},
      {44100, 60 * 44100 + 1, false},
  };
  for (const Case& c : cases) {
    plat::SoundBuffer b = plat::CreateSoundBuffer(mono8(c.rate, c.frames));
    EXPECT_EQ(b != 0, c.made) << c.rate << " " << c.frames;
    // Refused cases pass 0 here, so releasing 0 has to be accepted.
    plat::ReleaseSoundBuffer(b);
  }
}

TEST_F(Mixer, PlaysOnceStopsKeepsPositionAndRestartsAfterRewind) {
  plat::SoundBuffer b = Constant(1000, 100);
  plat::PlaySound(b, false);
  EXPECT_TRUE(plat::SoundIsPlaying(b));
  EXPECT_EQ(Render(60)[59], 1000);
  plat::StopSound(b);
  EXPECT_EQ(Render(10)[0], 0);
  plat::PlaySound(b, false);  // from where it stopped: 40 left
  std::vector<int16_t> out = Render(50);
  EXPECT_EQ(out[39], 1000);
  EXPECT_EQ(out[40], 0);
  EXPECT_FALSE(plat::SoundIsPlaying(b));
  plat::StopSound(b);
  // Stopping keeps the position, here the end of the sound, so the rewind is what makes all 100
  // samples play again.
  plat::RewindSound(b);
  plat::PlaySound(b, false);
  out = Render(120);
  EXPECT_EQ(out[99], 1000);
  EXPECT_EQ(out[100], 0);
}

TEST_F(Mixer, LoopingBufferWrapsAround) {
  plat::SoundBuffer b = Constant(500, 10);
  plat::PlaySound(b, true);
  // Thirty-five frames of a ten-sample loop cross the seam three times and end in the middle of a
  // pass.
  std::vector<int16_t> out = Render(35);
  for (int16_t v : out) EXPECT_EQ(v, 500);
  EXPECT_TRUE(plat::SoundIsPlaying(b));
}

// The copy takes over the volume set so far, after which the two volumes are set separately. The
// first sound is 50 frames ahead, so the next render has 50 frames of 1000 + 1000 and then 50 of
// the copy alone.
TEST_F(Mixer, DuplicatesShareSamplesButNotPositions) {
  plat::SoundBuffer a = Constant(1000, 100);
  plat::SetSoundVolume(a, -2000);
  plat::SoundBuffer d = plat::DuplicateSoundBuffer(a);
  ASSERT_NE(d, 0);
  EXPECT_EQ(plat::GetSoundVolume(d), -2000);
  plat::SetSoundVolume(a, 0);
  plat::SetSoundVolume(d, 0);
  plat::PlaySound(a, false);
  Render(50);
  plat::PlaySound(d, false);
  std::vector<int16_t> out = Render(100);
  EXPECT_EQ(out[0], 2000);
  EXPECT_EQ(out[49], 2000);
  EXPECT_EQ(out[50], 1000);
  // The samples outlive the buffer they were loaded into.
  plat::ReleaseSoundBuffer(a);
  plat::RewindSound(d);
  plat::PlaySound(d, false);
  EXPECT_EQ(Render(1)[0], 1000);
  EXPECT_FALSE(plat::SoundIsPlaying(a));
}

// The factor is 10^(volume / 2000): -600 gives 0.501, and 10000 becomes 5012. Volumes are held to
// -10000..0, and at the lower end 10000 * 0.00001 = 0.1 rounds to 0.
TEST_F(Mixer, VolumeIsTenToTheVolumeOver2000AndClamped) {
  struct Case {
    int set, stored;
    int16_t rendered;
  } cases[] = {{0, 0, 10000}, {-2000, -2000, 1000}, {-4000, -4000, 100}, {-600, -600, 5012},
               {-12000, -10000, 0}, {500, 0, 10000}};
  for (const Case& c : cases) {
    plat::SoundBuffer b = Constant(10000, 4);
    plat::SetSoundVolume(b, c.set);
    EXPECT_EQ(plat::GetSoundVolume(b), c.stored) << c.set;
    plat::PlaySound(b, false);
    EXPECT_EQ(Render(1)[0], c.rendered) << c.set;
    plat::ReleaseSoundBuffer(b);
  }
}

TEST_F(Mixer, LimitsTheSumBelowFullScale) {
  // Below the limiter's threshold the sum passes as it is.
  plat::SoundBuffer a = Constant(14000, 4), b = Constant(14000, 4);
  plat::PlaySound(a, false);
  plat::PlaySound(b, false);
  EXPECT_EQ(Render(1)[0], 28000);
  // -60,000 comes out at the threshold.
  const int limit = int(plat::OutputLimiter::kThreshold);
  plat::SoundBuffer c = Constant(-30000, 8), d = Constant(-30000, 8);
  plat::PlaySound(c, false);
  plat::PlaySound(d, false);
  // The first two sounds have three frames left, so the sum is 28000 - 60000 = -32000 for three
  // frames and -60000 for five. Both come out at the threshold, and the last two frames are
  // silent.
  EXPECT_EQ(Render(10), (std::vector<int16_t>{-limit, -limit, -limit, -limit, -limit, -limit, -limit, -limit, 0, 0}));
  // The scale stays down a while after the peak, and 100 ms later a quiet sound is untouched again.
  plat::RewindSound(a);
  plat::PlaySound(a, false);
  const int16_t after = Render(1)[0];
  EXPECT_GT(after, 0);
  EXPECT_LT(after, 14000);
  // At 22050 Hz, 2205 frames are the 100 ms the limiter needs to recover.
  Render(2205);
  plat::RewindSound(a);
  plat::PlaySound(a, false);
  EXPECT_EQ(Render(1)[0], 14000);
  // Thirty loud effects at once still stay under full scale.
  plat::StopSound(a);
  std::vector<plat::SoundBuffer> many;
  for (int i = 0; i < 30; ++i) many.push_back(Constant(i % 2 ? 32767 : -20000, 100));
  for (plat::SoundBuffer x : many) plat::PlaySound(x, false);
  // Fifteen sounds at 32767 and fifteen at -20000 sum to 191505, far over the threshold, so the
  // output sits exactly on it.
  for (int16_t v : Render(100)) EXPECT_EQ(std::abs(v), limit);
}

TEST_F(Mixer, LogsWhatTheProgramAsked) {
  plat::headless::ClearAudioLog();
  plat::SoundBuffer a = Constant(1, 4);
  plat::SoundBuffer d = plat::DuplicateSoundBuffer(a);
  plat::SetSoundVolume(d, -300);
  plat::StopSound(d);
  plat::RewindSound(d);
  plat::PlaySound(d, false);
  plat::ReleaseSoundBuffer(a);
  // The third value is the source buffer for a duplicate and the level for a volume change; the
  // other operations carry 0.
  EXPECT_EQ(plat::headless::AudioLog(),
            (std::vector<AudioOp>{{AudioOp::Create, a, 0}, {AudioOp::Duplicate, d, a}, {AudioOp::Volume, d, -300},
                                  {AudioOp::Stop, d, 0}, {AudioOp::Rewind, d, 0}, {AudioOp::Play, d, 0},
                                  {AudioOp::Release, a, 0}}));
}

TEST(AudioDevice, FailsWhenThereIsNoDeviceAndIsCounted) {
  // An armed fault is used up by one call, so the opens further down succeed.
  plat::fault::Arm("audio.open");
  EXPECT_FALSE(plat::OpenAudio());
  EXPECT_FALSE(plat::AudioIsOpen());
  EXPECT_EQ(plat::CreateSoundBuffer(plat::WaveData{}), 0);
  ASSERT_TRUE(plat::OpenAudio());
  // Opens are counted: two opens need two closes before the device is gone.
  ASSERT_TRUE(plat::OpenAudio());
  plat::CloseAudio();
  EXPECT_TRUE(plat::AudioIsOpen()) << "still held by the first open";
  plat::CloseAudio();
  EXPECT_FALSE(plat::AudioIsOpen());
}

TEST_F(Mixer, BufferFaultsFailCreation) {
  plat::fault::Arm("audio.buffer");
  EXPECT_EQ(plat::CreateSoundBuffer(Wave(wavefix::Mono8("ab"))), 0);
  // Memory running out in the conversion fails the buffer; nothing is thrown.
  plat::fault::Arm("audio.convert");
  EXPECT_EQ(plat::CreateSoundBuffer(Wave(wavefix::Mono8("ab"))), 0);
  plat::SoundBuffer a = Constant(1, 4);
  plat::fault::Arm("audio.duplicate");
  EXPECT_EQ(plat::DuplicateSoundBuffer(a), 0);
  // The fault was spent on the call above, so this 0 comes from the invalid source handle.
  EXPECT_EQ(plat::DuplicateSoundBuffer(0), 0);
}
