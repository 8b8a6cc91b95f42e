/*
 * Runs the music devices on the headless host, where time moves when a test says so, and checks
 * positions, end notices and the soundfont search. A notice travels as a window message: wParam
 * tells how the play ended, lParam holds the device id, and pumping the queue collects it. After
 * an end notice the device runs on from the start for a while, so that a loop asked for a little
 * later joins without a gap; several tests hinge on that run-on. Others drive the music by
 * rendered frames, or check the frame clock and the synthesiser on their own.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/fault.h"
#include "platform/host/headless/headless.h"
#include "platform/message.h"
#include "platform/music.h"
#include "platform/synth.h"
#include "smf_fixture.h"
#include "support/temp_dir.h"

namespace {

intptr_t NullProc(plat::Window*, uint32_t, uintptr_t, intptr_t) { return 0; }

struct Notice {
  uintptr_t code;
  intptr_t id;
  bool operator==(const Notice&) const = default;
};

// Records events with the frame count at which they fired.
class RecordingSink : public plat::MidiSink {
 public:
  void Event(const plat::MidiEvent& e) override { events.push_back({*frame, e.status, e.data1}); }
  void AllNotesOff() override { notesOff.push_back(*frame); }
  struct Fired {
    long frame;
    uint8_t status, data1;
  };
  std::vector<Fired> events;
  std::vector<long> notesOff;
  // Must point at a live counter before the sink is installed, since each callback reads it.
  const long* frame = nullptr;
};

class MusicDevices : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.Write("midi/two.mid", smffix::Beats(2));  // 1 s at 120 bpm, notes at 0 and 500 ms
    dir.Write("midi/broken.mid", "MThd");
    dir.Write("font.sf2", "not read by the headless host");
    plat::SetSoundFontSetting(dir / "font.sf2");
    plat::headless::ClearMusicLog();
    wnd = plat::CreateMainWindow("Game", 640, 480, NullProc);
    ASSERT_NE(wnd, nullptr);
  }
  void TearDown() override {
    // A sink is a local of the test body and gone by now, so it is detached before the devices are
    // closed.
    plat::headless::SetMusicSink(nullptr);
    for (plat::MusicId id : opened) plat::CloseMusicDevice(id);
    plat::headless::SetMusicDrivenByRender(false);
    plat::SetSoundFontSetting("");
    plat::headless::SetSoundFontDefaults(plat::UsualSoundFontPlaces());
    plat::DestroyWindow(wnd);
    Notices();
  }
  plat::MusicId Open(const char* path = "midi\\two.mid") {
    plat::MusicId id = plat::OpenMusic(path, nullptr);
    if (id) opened.push_back(id);
    return id;
  }
  void Advance(uint32_t ms) {
    plat::headless::AdvanceMs(ms);
    plat::PollMusic();
  }
  std::vector<Notice> Notices() {
    std::vector<Notice> out;
    plat::Msg m;
    // Takes out every waiting message but keeps the music notices; the rest are dropped without
    // dispatch.
    while (plat::PeekMessage(&m, true))
      if (m.message == plat::kMsgMciNotify) out.push_back({m.wParam, m.lParam});
    return out;
  }
  // What the program does on the notice: stop the slot, then play it from the loop position.
  void Loop(plat::MusicId id) {
    plat::StopMusic(id);
    plat::PlayMusic(id, 0, wnd);
  }
  TempDir dir;
  plat::Window* wnd = nullptr;
  std::vector<plat::MusicId> opened;
};

}  // namespace

TEST_F(MusicDevices, EndNoticeArrivesAtTheEndOfTrack) {
  plat::MusicId id = Open();
  ASSERT_NE(id, 0u);
  ASSERT_TRUE(plat::PlayMusic(id, 0, wnd));
  // One millisecond short of the end: two beats of 500 ms make 1000 ms.
  Advance(999);
  EXPECT_TRUE(Notices().empty());
  EXPECT_EQ(plat::MusicPositionMs(id), 999);
  Advance(1);
  EXPECT_EQ(Notices(), (std::vector<Notice>{{plat::kMusicNotifySuccessful, intptr_t(id)}}));
  std::string sid = std::to_string(id);
  EXPECT_EQ(plat::headless::MusicLog(), (std::vector<std::string>{"open " + sid, "play " + sid + " from 0 notify", "end " + sid}));
}

TEST_F(MusicDevices, MessagePumpAloneDeliversTheEndNotice) {
  // A whole-program headless run only pumps messages; the notice must still come when time passes.
  plat::MusicId id = Open();
  ASSERT_TRUE(plat::PlayMusic(id, 0, wnd));
  // No PollMusic here, unlike in Advance: the peek inside Notices has to bring the music up to
  // date.
  plat::headless::AdvanceMs(1000);
  EXPECT_EQ(Notices(), (std::vector<Notice>{{plat::kMusicNotifySuccessful, intptr_t(id)}}));
}

TEST_F(MusicDevices, PlayWithoutNoticeEndsSilently) {
  plat::MusicId id = Open();
  plat::PlayMusic(id, 0, nullptr);
  Advance(1500);
  EXPECT_TRUE(Notices().empty());
  EXPECT_FALSE(plat::MusicIsPlaying(id));
}

TEST_F(MusicDevices, LoopAskedForOnTheNoticeGoesOnWithoutAGap) {
  plat::MusicId id = Open();
  plat::PlayMusic(id, 0, wnd);
  Advance(1000);
  ASSERT_EQ(Notices().size(), 1u);
  Advance(17);  // the notice waits a frame in the queue
  // A play from 0 after the notice takes over the run-on instead of starting anew: 1017 ms since
  // the first play is 17 ms into the second pass. Then 17 + 982 = 999 brings no notice, and 1 ms
  // more ends the pass.
  Loop(id);
  EXPECT_EQ(plat::MusicPositionMs(id), 17) << "the loop started at the end, not when it was asked for";
  Advance(982);
  EXPECT_TRUE(Notices().empty());
  Advance(1);
  EXPECT_EQ(Notices(), (std::vector<Notice>{{plat::kMusicNotifySuccessful, intptr_t(id)}}));
}

TEST_F(MusicDevices, UnansweredNoticeStopsTheRunOn) {
  plat::MusicId id = Open();
  plat::PlayMusic(id, 0, wnd);
  Advance(1000);
  EXPECT_TRUE(plat::MusicIsPlaying(id));
  // Without an answer the run-on lasts one more pass at most: at 1000 + 1001 = 2001 ms it has
  // ended, and it sends no second notice.
  Advance(1001);
  EXPECT_FALSE(plat::MusicIsPlaying(id));
  EXPECT_EQ(Notices().size(), 1u);
}

TEST_F(MusicDevices, StopAfterTheNoticeStopsWhenTimeMovesOn) {
  plat::MusicId id = Open();
  plat::PlayMusic(id, 0, wnd);
  Advance(1000);
  // A stop that follows the notice may be the first half of a loop, so it takes effect when the
  // clock moves on, here by 1 ms, with no play in between.
  plat::StopMusic(id);
  Advance(1);
  EXPECT_FALSE(plat::MusicIsPlaying(id));
  plat::PlayMusic(id, 0, wnd);
  EXPECT_EQ(plat::MusicPositionMs(id), 0) << "a later play starts afresh";
}

TEST_F(MusicDevices, OtherEndsGiveOtherCodes) {
  plat::MusicId id = Open();
  plat::PlayMusic(id, 0, wnd);
  // The new play displaces the one still running, which reports superseded; stopping or closing
  // reports aborted. The id is the same throughout, so the code alone tells them apart.
  plat::PlayMusic(id, 200, wnd);
  EXPECT_EQ(plat::MusicPositionMs(id), 200);
  EXPECT_EQ(Notices(), (std::vector<Notice>{{plat::kMusicNotifySuperseded, intptr_t(id)}}));
  plat::StopMusic(id);
  EXPECT_EQ(Notices(), (std::vector<Notice>{{plat::kMusicNotifyAborted, intptr_t(id)}}));
  plat::PlayMusic(id, 0, wnd);
  plat::CloseMusicDevice(id);
  EXPECT_EQ(Notices(), (std::vector<Notice>{{plat::kMusicNotifyAborted, intptr_t(id)}}));
  Advance(2000);
  EXPECT_TRUE(Notices().empty());
}

TEST_F(MusicDevices, PauseAndResume) {
  plat::MusicId id = Open();
  plat::PlayMusic(id, 0, nullptr);
  Advance(300);
  plat::PauseMusic(id);
  Advance(5000);
  EXPECT_EQ(plat::MusicPositionMs(id), 300);
  // -1 resumes from the paused position rather than seeking. The 5000 ms in between did not count,
  // so 1000 - 300 = 700 ms remain, and the window given here gets the notice though the first play
  // named none.
  plat::PlayMusic(id, -1, wnd);
  Advance(700);
  EXPECT_EQ(Notices().size(), 1u);
}

TEST_F(MusicDevices, IdsAreUniqueAndUnknownIdsAreHarmless) {
  plat::MusicId a = Open(), b = Open();
  EXPECT_NE(a, 0u);
  EXPECT_NE(b, 0u);
  EXPECT_NE(a, b);
  EXPECT_TRUE(plat::CloseMusicDevice(a));
  plat::MusicId c = Open();
  // A closed id is not handed out again here, so a late call with it cannot reach the new device.
  EXPECT_NE(c, a);
  EXPECT_FALSE(plat::CloseMusicDevice(a));
  EXPECT_FALSE(plat::CloseMusicDevice(0));
  EXPECT_FALSE(plat::PlayMusic(0, 0, wnd));
  EXPECT_FALSE(plat::StopMusic(12345));
}

TEST_F(MusicDevices, RiffMidiFilePlaysLikeAPlainOne) {
  dir.Write("midi/two.rmi", smffix::Rmid(smffix::Beats(2)));
  plat::MusicId id = Open("midi\\two.rmi");
  ASSERT_NE(id, 0u);
  ASSERT_TRUE(plat::PlayMusic(id, 0, wnd));
  Advance(1000);
  EXPECT_EQ(Notices(), (std::vector<Notice>{{plat::kMusicNotifySuccessful, intptr_t(id)}}));
}

TEST_F(MusicDevices, OpenFails) {
  std::string problem;
  EXPECT_EQ(plat::OpenMusic("midi\\missing.mid", &problem), 0u);
  EXPECT_EQ(plat::OpenMusic("midi\\broken.mid", &problem), 0u);
  plat::fault::Arm("music.open");
  EXPECT_EQ(plat::OpenMusic("midi\\two.mid", &problem), 0u);
  EXPECT_TRUE(problem.empty()) << "only a missing soundfont is worth a line";
  EXPECT_FALSE(plat::AudioIsOpen()) << "a failed open holds no device";
}

TEST_F(MusicDevices, NoSoundFontFailsLikeAMissingFileWithOneLine) {
  const char* env = std::getenv("SDL_SOUNDFONTS");
  std::string saved = env ? env : "";
  // The setting, this variable and the defaults are the places searched; each is made to lead
  // nowhere.
  unsetenv("SDL_SOUNDFONTS");
  plat::SetSoundFontSetting(dir / "nowhere.sf2");
  plat::headless::SetSoundFontDefaults({dir / "also-nowhere.sf2"});
  std::string problem;
  EXPECT_EQ(plat::OpenMusic("midi\\two.mid", &problem), 0u);
  EXPECT_FALSE(problem.empty());
  EXPECT_EQ(problem.find('\n'), std::string::npos);
  if (env) setenv("SDL_SOUNDFONTS", saved.c_str(), 1);
}

TEST_F(MusicDevices, SoundFontSearchOrder) {
  const char* env = std::getenv("SDL_SOUNDFONTS");
  std::string saved = env ? env : "";
  dir.Write("a.sf2", "a");
  dir.Write("b.sf2", "b");
  plat::headless::SetSoundFontDefaults({dir / "missing.sf2", dir / "b.sf2"});
  struct Case {
    std::string setting;
    const char* env;
    std::string found;
  } cases[] = {
      {dir / "a.sf2", nullptr, dir / "a.sf2"},
      {dir / "missing.sf2", nullptr, dir / "b.sf2"},
      {"", "", dir / "b.sf2"},
      {dir / "missing.sf2", "", dir / "b.sf2"},
  };
  // The variable holds a colon-separated list whose missing first entry must be skipped. b.sf2
  // still stands in the defaults, so finding a.sf2 also shows that the variable comes before them.
  std::string envList = dir / "missing.sf2" + ":" + dir / "a.sf2";
  for (const Case& c : cases) {
    plat::SetSoundFontSetting(c.setting);
    unsetenv("SDL_SOUNDFONTS");
    EXPECT_EQ(plat::FindSoundFont(), c.found) << c.setting;
  }
  plat::SetSoundFontSetting("");
  setenv("SDL_SOUNDFONTS", envList.c_str(), 1);
  EXPECT_EQ(plat::FindSoundFont(), dir / "a.sf2") << "the first readable entry of the list";
  plat::headless::SetSoundFontDefaults({});
  setenv("SDL_SOUNDFONTS", (dir / "missing.sf2").c_str(), 1);
  EXPECT_EQ(plat::FindSoundFont(), "");
  if (env) setenv("SDL_SOUNDFONTS", saved.c_str(), 1);
  else unsetenv("SDL_SOUNDFONTS");
}

TEST_F(MusicDevices, RenderedFramesFireEventsOnTheirSampleAndLoopSeamlessly) {
  // As on the SDL host: the device follows the rendered frames; one frame per render here.
  long frame = 0;
  RecordingSink sink;
  sink.frame = &frame;
  plat::headless::SetMusicSink(&sink);
  plat::headless::SetMusicDrivenByRender(true);
  plat::MusicId id = Open();
  ASSERT_TRUE(plat::OpenAudio());
  plat::PlayMusic(id, 0, wnd);
  int16_t s;
  bool looped = false;
  // Two passes of 1 s at 22050 frames, plus 10 frames to see the run-on after the second end. The
  // first notice is answered with a loop, the second is not.
  for (; frame < 2 * 22050 + 10; ++frame) {
    plat::headless::RenderAudio(&s, 1);
    if (!looped && !Notices().empty()) {
      EXPECT_EQ(frame, 22050) << "the notice comes at the End-of-Track's sample";
      Loop(id);
      looped = true;
    }
  }
  plat::CloseAudio();
  ASSERT_TRUE(looped);
  std::vector<long> noteOns;
  for (const auto& e : sink.events)
    if (e.status == 0x90) noteOns.push_back(e.frame);
  // 500 ms is 11025 frames, so a pass sounds at its start and 11025 frames on; 44100 belongs to
  // the unanswered run-on.
  EXPECT_EQ(noteOns, (std::vector<long>{0, 11025, 22050, 33075, 44100})) << "the run-on after the second notice too";
  EXPECT_EQ(sink.notesOff, (std::vector<long>{22050, 44100}));
}

TEST(Sequencer, FrameClockNeverDrifts) {
  plat::FrameClock clock(22050);
  uint64_t us = 0;
  // One frame lasts about 45.35 microseconds and the clock returns whole ones, so it must carry
  // the remainder. Cutting it off each time would give 66150 * 45 = 2976750 instead of 3000000.
  for (int i = 0; i < 22050 * 3; ++i) us += clock.Advance(1);
  EXPECT_EQ(us, 3000000u);
  plat::FrameClock c2(22050);
  EXPECT_EQ(c2.FramesFor(500000), 11025u);
  // 1 microsecond is about 0.02 of a frame and rounds up to 1, so a wait counted in frames does
  // not end early.
  EXPECT_EQ(c2.FramesFor(1), 1u);
  EXPECT_EQ(c2.FramesFor(0), 0u);
}

TEST(Synthesiser, RendersSoundFromASong) {
  std::string font = plat::FindSoundFont();
  if (font.empty()) GTEST_SKIP() << "no soundfont installed";
  std::unique_ptr<plat::Synth> synth = plat::Synth::Create(font, 22050);
  ASSERT_NE(synth, nullptr);
  // Status 0x90 is a note-on on the first channel: key 60 at velocity 120.
  synth->Event({0, 0x90, 60, 120});
  std::vector<float> acc(4410, 0.0f);
  synth->AddTo(acc.data(), 4410);
  float peak = 0;
  for (float v : acc) peak = std::max(peak, std::abs(v));
  EXPECT_GT(peak, 100.0f);
  plat::fault::Arm("synth.create");
  EXPECT_EQ(plat::Synth::Create(font, 22050), nullptr);
  EXPECT_EQ(plat::Synth::Create("/nonexistent.sf2", 22050), nullptr);
}
