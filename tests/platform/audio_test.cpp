#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/audio.h"
#include "platform/fault.h"
#include "wave_fixture.h"

using plat::headless::AudioOp;

namespace {

plat::WaveData Wave(const std::string& bytes) {
  plat::WaveData w;
  EXPECT_TRUE(plat::ParseWave(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &w));
  return w;
}

std::vector<int16_t> Render(int frames) {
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
  plat::SoundBuffer b8 = plat::CreateSoundBuffer(Wave(wavefix::Mono8(std::string("\x80\xFF\x00\xC0", 4))));
  plat::PlaySound(b8, false);
  EXPECT_EQ(Render(5), (std::vector<int16_t>{0, 32512, -32768, 16384, 0}));
  // 16-bit stereo at 44.1 kHz: channels averaged, half as many frames.
  std::string data;
  for (int i = 0; i < 441; ++i) wavefix::Put16(&data, 3000), wavefix::Put16(&data, 1000);
  plat::SoundBuffer st = plat::CreateSoundBuffer(Wave(wavefix::Riff(wavefix::Fmt(1, 2, 44100, 16) + wavefix::Chunk("data", data))));
  plat::PlaySound(st, false);
  std::vector<int16_t> out = Render(230);
  EXPECT_EQ(out[0], 2000);
  EXPECT_EQ(out[220], 2000);
  EXPECT_EQ(out[221], 0) << "441 frames at 44.1 kHz are 221 at the mix rate";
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
  plat::RewindSound(b);
  plat::PlaySound(b, false);
  out = Render(120);
  EXPECT_EQ(out[99], 1000);
  EXPECT_EQ(out[100], 0);
}

TEST_F(Mixer, LoopingBufferWrapsAround) {
  plat::SoundBuffer b = Constant(500, 10);
  plat::PlaySound(b, true);
  std::vector<int16_t> out = Render(35);
  for (int16_t v : out) EXPECT_EQ(v, 500);
  EXPECT_TRUE(plat::SoundIsPlaying(b));
}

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

TEST_F(Mixer, ClipsTheSum) {
  plat::SoundBuffer a = Constant(30000, 4), b = Constant(30000, 4);
  plat::SoundBuffer c = Constant(-30000, 8), d = Constant(-30000, 8);
  for (plat::SoundBuffer x : {a, b, c, d}) plat::PlaySound(x, false);
  std::vector<int16_t> out = Render(6);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[4], -32768);
  plat::StopSound(c);
  plat::StopSound(d);
  plat::RewindSound(a);
  plat::RewindSound(b);
  plat::PlaySound(a, false);
  plat::PlaySound(b, false);
  EXPECT_EQ(Render(1)[0], 32767);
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
  EXPECT_EQ(plat::headless::AudioLog(),
            (std::vector<AudioOp>{{AudioOp::Create, a, 0}, {AudioOp::Duplicate, d, a}, {AudioOp::Volume, d, -300},
                                  {AudioOp::Stop, d, 0}, {AudioOp::Rewind, d, 0}, {AudioOp::Play, d, 0},
                                  {AudioOp::Release, a, 0}}));
}

TEST(AudioDevice, FailsWhenThereIsNoDeviceAndIsCounted) {
  plat::fault::Arm("audio.open");
  EXPECT_FALSE(plat::OpenAudio());
  EXPECT_FALSE(plat::AudioIsOpen());
  EXPECT_EQ(plat::CreateSoundBuffer(plat::WaveData{}), 0);
  ASSERT_TRUE(plat::OpenAudio());
  ASSERT_TRUE(plat::OpenAudio());
  plat::CloseAudio();
  EXPECT_TRUE(plat::AudioIsOpen()) << "still held by the first open";
  plat::CloseAudio();
  EXPECT_FALSE(plat::AudioIsOpen());
}

TEST_F(Mixer, BufferFaultsFailCreation) {
  plat::fault::Arm("audio.buffer");
  EXPECT_EQ(plat::CreateSoundBuffer(Wave(wavefix::Mono8("ab"))), 0);
  plat::SoundBuffer a = Constant(1, 4);
  plat::fault::Arm("audio.duplicate");
  EXPECT_EQ(plat::DuplicateSoundBuffer(a), 0);
  EXPECT_EQ(plat::DuplicateSoundBuffer(0), 0);
}
