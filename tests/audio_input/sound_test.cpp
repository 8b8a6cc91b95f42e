/*
 * Checks the sound effects through the headless audio layer, by its operation log and by rendered
 * samples. DS_Init opens the device and sets the mix format; a group then loads a wave into one or
 * more buffers, and DSPlay takes those buffers in turn. The fixture writes a constant wave for
 * each table entry at its own level, so a single sample tells which sounds are mixed. The device
 * and the groups are globals, released after each fixture test, and the last test runs with no
 * device.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "audio_input/sound.h"
#include "platform/audio.h"
#include "platform/fault.h"
#include "platform/file.h"
#include "platform/wave_fixture.h"
#include "support/temp_dir.h"

using plat::headless::AudioOp;

namespace {

// Maps the program's path to the host's form the same way for each test file. The directories are
// created first because an ofstream cannot open a file in a missing one.
void WriteProgramFile(const char* programPath, const std::string& bytes) {
  std::filesystem::path host = plat::HostPath(programPath);
  std::filesystem::create_directories(host.parent_path());
  std::ofstream(host, std::ios::binary) << bytes;
}

class SoundEffects : public ::testing::Test {
 protected:
  void SetUp() override {
    // Entry i gets 50 samples of level 100 * (i + 1): the first plays at 100, the seventh at 700.
    for (int i = 0; i < kSoundGroups; ++i) WriteProgramFile(g_WaveTable[i].lpszFile, wavefix::Mono16Constant(int16_t(100 * (i + 1)), 50));
    ASSERT_TRUE(DS_Init(nullptr, 22050, 8, 1));
    plat::headless::ClearAudioLog();
  }
  // DS_Release has to see the groups to free their buffers, so they are zeroed after it, not
  // before.
  void TearDown() override {
    DS_Release();
    for (SoundGroup& g : g_SoundGroups) g = SoundGroup{};
  }
  // Rendering also moves playback on by n samples, so successive calls continue where the last one
  // ended.
  static std::vector<int16_t> Render(int n) {
    std::vector<int16_t> out(static_cast<size_t>(n));
    plat::headless::RenderAudio(out.data(), n);
    return out;
  }
  TempDir dir;
};

}  // namespace

TEST_F(SoundEffects, InitSetsTheMixFormatAndLoadsEveryGroup) {
  ASSERT_NE(g_lpDS, nullptr);
  // Mono at 8 bits is one byte per sample, hence 22050 bytes per second.
  EXPECT_EQ(g_lpDSPrimary->nBlockAlign, 1);
  EXPECT_EQ(g_lpDSPrimary->nAvgBytesPerSec, 22050);
  ASSERT_TRUE(DSCreateBufferGroup(g_SoundGroups, g_WaveTable));
  for (int i = 0; i < kSoundGroups; ++i) {
    EXPECT_EQ(g_SoundGroups[i].nBuffers, 1) << i;
    EXPECT_STREQ(g_SoundGroups[i].szName, g_WaveTable[i].lpszFile) << i;
  }
  DSPlay(&g_SoundGroups[SOUND_SWORD], 0);
  // In Shift-JIS the second byte of ソ equals the backslash. Splitting the path on raw bytes would
  // cut the name in two, so it must be converted as text first.
  EXPECT_EQ(Render(1)[0], 700) << "ソード's name holds the byte 0x5C and still finds its file";
  EXPECT_TRUE(DSCreateBufferGroup(g_SoundGroups, g_WaveTable)) << "existing groups are kept";
}

TEST_F(SoundEffects, StartUpFailsOnAnyMissingWave) {
  for (int missing = 0; missing < kSoundGroups; ++missing) {
    std::filesystem::remove(plat::HostPath(g_WaveTable[missing].lpszFile));
    EXPECT_FALSE(DSCreateBufferGroup(g_SoundGroups, g_WaveTable)) << missing;
    // Existing groups are kept by the next call, so without this release a loaded group would hide
    // that its file is missing. Restoring the file below leaves exactly one missing wave per
    // round.
    for (SoundGroup& g : g_SoundGroups) DSReleaseBufferGroup(&g);
    WriteProgramFile(g_WaveTable[missing].lpszFile, wavefix::Mono8("ab"));
  }
}

TEST_F(SoundEffects, StartUpFailsOnARefusedWave) {
  WriteProgramFile(g_WaveTable[SOUND_SCROLL].lpszFile,
                   wavefix::Riff(wavefix::Fmt(0xFFFE, 1, 22050, 16, -1, 40) + wavefix::Chunk("data", "abcd")));
  EXPECT_FALSE(DSCreateBufferGroup(g_SoundGroups, g_WaveTable));
  // Groups are loaded in table order, so the one before the refused wave is already in place when
  // the load stops.
  EXPECT_NE(g_SoundGroups[SOUND_SCROLL - 1].lpBuffers, nullptr);
  EXPECT_EQ(g_SoundGroups[SOUND_SCROLL].lpBuffers, nullptr) << "the failed group keeps nothing";
}

TEST_F(SoundEffects, GroupFailuresLeaveNothingBehind) {
  SoundGroup g{};
  plat::fault::Arm("ds.alloc");
  // The three armed failures strike at different depths: the group's array, the duplicate of a
  // loaded buffer, and the first buffer. Just the second gets as far as creating a buffer, which
  // must then be released, hence one of each below.
  EXPECT_FALSE(DSCreateBufferGropeFromFile(&g, g_WaveTable[0].lpszFile, 2, 0));
  plat::fault::Arm("audio.duplicate");
  EXPECT_FALSE(DSCreateBufferGropeFromFile(&g, g_WaveTable[0].lpszFile, 2, 0));
  plat::fault::Arm("audio.buffer");
  EXPECT_FALSE(DSCreateBufferGropeFromFile(&g, g_WaveTable[0].lpszFile, 1, 0));
  EXPECT_EQ(g.lpBuffers, nullptr);
  int released = 0, created = 0;
  for (const AudioOp& op : plat::headless::AudioLog()) {
    created += op.kind == AudioOp::Create || op.kind == AudioOp::Duplicate;
    released += op.kind == AudioOp::Release && op.buffer != 0;
  }
  EXPECT_EQ(created, 1);
  EXPECT_EQ(released, 1);
}

TEST_F(SoundEffects, PlaysRoundRobinAndRestarts) {
  SoundGroup g{};
  ASSERT_TRUE(DSCreateBufferGropeFromFile(&g, g_WaveTable[0].lpszFile, 3, 0));
  plat::headless::ClearAudioLog();
  for (int i = 0; i < 4; ++i) DSPlay(&g, 0);
  std::vector<AudioOp> want;
  // Each play stops, rewinds and starts its buffer. The fourth play comes back to buffer 0 and
  // leaves nNext at 1.
  for (int b : {0, 1, 2, 0})
    for (AudioOp::Kind k : {AudioOp::Stop, AudioOp::Rewind, AudioOp::Play}) want.push_back({k, g.lpBuffers[b], 0});
  EXPECT_EQ(plat::headless::AudioLog(), want);
  EXPECT_EQ(g.nNext, 1);
  // 3 * 100, not 400: the fourth play restarts a sounding buffer instead of adding another voice.
  EXPECT_EQ(Render(1)[0], 300) << "three buffers sound together, the first restarted";
  DSReleaseBufferGroup(&g);

  // One buffer played again before it ends starts over.
  SoundGroup one{};
  ASSERT_TRUE(DSCreateBufferGropeFromFile(&one, g_WaveTable[0].lpszFile, 1, 0));
  DSPlay(&one, 0);
  // Stops 10 samples before the end. If the second play went on without a rewind, sound would end
  // after out[9] instead of out[49].
  Render(40);
  DSPlay(&one, 0);
  std::vector<int16_t> out = Render(60);
  EXPECT_EQ(out[49], 100);
  EXPECT_EQ(out[50], 0);
  DSReleaseBufferGroup(&one);
}

TEST_F(SoundEffects, VolumeIsClampedAndCanBeRelative) {
  SoundGroup g{};
  ASSERT_TRUE(DSCreateBufferGropeFromFile(&g, g_WaveTable[0].lpszFile, 2, -500));
  EXPECT_EQ(DSGetVolume(&g, 0), -500);
  EXPECT_EQ(DSGetVolume(&g, 1), -500) << "the table's volume is set on every buffer";
  struct Case {
    int volume;
    bool relative;
    int result;
  } cases[] = {{-300, true, -800}, {-12000, false, -10000}, {500, false, 0}, {-20000, true, -10000}, {-1, false, -1}};
  for (const Case& c : cases) {
    EXPECT_EQ(DSSetVolume(&g, 0, c.volume, c.relative), c.result) << c.volume;
    EXPECT_EQ(DSGetVolume(&g, 0), c.result) << c.volume;
  }
  EXPECT_EQ(DSSetVolume(&g, 2, -100, false), 0) << "no such buffer";
  DSReleaseBufferGroup(&g);
}

TEST_F(SoundEffects, CursorSoundOnInputPlaysPerAxis) {
  ASSERT_TRUE(DSCreateBufferGroup(g_SoundGroups, g_WaveTable));
  // Axis bit 1 covers left and right, bit 2 up and down. One sound is played per selected axis
  // that has a direction, so right with down under 3 plays twice.
  struct Case {
    uint16_t dir;
    int axes;
    int plays;
  } cases[] = {{PAD_LEFT, 1, 1}, {PAD_UP, 1, 0}, {PAD_UP, 2, 1}, {PAD_RIGHT | PAD_DOWN, 3, 2}, {0, 3, 0}};
  for (const Case& c : cases) {
    plat::headless::ClearAudioLog();
    PadState pad{};
    pad.wDir = c.dir;
    DSPlayOnInput(&pad, c.axes, SOUND_CURSOR);
    int plays = 0;
    for (const AudioOp& op : plat::headless::AudioLog()) plays += op.kind == AudioOp::Play;
    EXPECT_EQ(plays, c.plays) << c.dir << " " << c.axes;
  }
}

TEST_F(SoundEffects, ReleaseFreesEverythingAndClosesTheDevice) {
  ASSERT_TRUE(DSCreateBufferGroup(g_SoundGroups, g_WaveTable));
  // TearDown calls DS_Release again after this, so it must also cope with a device already closed.
  DS_Release();
  EXPECT_EQ(g_lpDS, nullptr);
  EXPECT_EQ(g_lpDSPrimary, nullptr);
  EXPECT_FALSE(plat::AudioIsOpen());
  for (const SoundGroup& g : g_SoundGroups) EXPECT_EQ(g.lpBuffers, nullptr);
}

TEST(SoundEffectsWithoutDevice, EveryCallSucceedsAndDoesNothing) {
  // Uses no fixture, so no wave files are written and the failed open is the first thing that
  // happens. Loading still reports success, which lets the program run on in silence.
  plat::fault::Arm("audio.open");
  EXPECT_FALSE(DS_Init(nullptr, 22050, 8, 1));
  EXPECT_EQ(g_lpDS, nullptr);
  EXPECT_TRUE(DSCreateBufferGroup(g_SoundGroups, g_WaveTable)) << "no file is even read";
  DSPlay(&g_SoundGroups[0], 0);
  EXPECT_EQ(DSSetVolume(&g_SoundGroups[0], 0, -100, false), 0);
  EXPECT_EQ(DSGetVolume(&g_SoundGroups[0], 0), 0);
  DSReleaseBufferGroup(&g_SoundGroups[0]);
  DS_Release();
  EXPECT_EQ(g_SoundGroups[0].lpBuffers, nullptr);
}
