/*
 * Checks the music player through the command log of the headless audio layer and a virtual clock.
 * PlayTune opens a file in a slot and starts it with a request for an end notice. Run advances the
 * clock, polls the music and dispatches messages, so that the notice reaches Proc and then
 * OnMusicNotify, which starts the tune again. The player g_Music is a global that the fixture
 * resets, enables and gives one slot before each test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "audio_input/music.h"
#include "base/diagnostics.h"
#include "platform/audio.h"
#include "platform/fault.h"
#include "platform/host/headless/headless.h"
#include "platform/message.h"
#include "platform/smf_fixture.h"
#include "support/temp_dir.h"

namespace {

// The window procedure's share of the music: the end notice loops the tune.
intptr_t Proc(plat::Window* wnd, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
  if (msg == plat::kMsgMciNotify) OnMusicNotify(wnd, wParam, lParam);
  return 0;
}

class Music : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* f : {"midi/Title.mid", "midi/Edit.mid", "midi/Stage01.mid", "midi/Other.mid"})
      dir.Write(f, smffix::Beats(2));  // each one second long
    // One byte is enough for tunes to play here, whereas having no sound font makes PlayTune fail,
    // as a later test checks.
    dir.Write("font.sf2", "x");
    plat::SetSoundFontSetting(dir / "font.sf2");
    wnd = plat::CreateMainWindow("Game", 640, 480, Proc);
    ASSERT_NE(wnd, nullptr);
    g_Music = MusicPlayer{};
    EnableMusic(&g_Music);
    ASSERT_TRUE(ResizeSound(&g_Music, 1));
    // -1 stands for no tune. An unforced request for the tune already in nTune is skipped, so a
    // leftover number could swallow a test's first request.
    g_Music.nTune = -1;
    plat::headless::ClearMusicLog();
  }
  // The music is closed while its window still exists. The sound font defaults are restored
  // because one test empties them, and the last Pump drains messages still queued so that they do
  // not run into the next test.
  void TearDown() override {
    CloseMusic(&g_Music);
    DisableMusic(&g_Music);
    plat::SetSoundFontSetting("");
    plat::headless::SetSoundFontDefaults(plat::UsualSoundFontPlaces());
    plat::DestroyWindow(wnd);
    Pump();
  }
  static void Pump() {
    plat::Msg m;
    while (plat::PeekMessage(&m, true)) plat::DispatchMessage(m);
  }
  // Runs the program's loop for ms of virtual time, a frame at a time.
  static void Run(uint32_t ms) {
    // Polling comes before Pump so that an end notice raised in a step is handled in that same
    // step. Run(1000) takes 100 steps and reaches the end of a one-second tune exactly in the
    // last.
    for (uint32_t t = 0; t < ms; t += 10) {
      plat::headless::AdvanceMs(10);
      plat::PollMusic();
      Pump();
    }
  }
  // Empties the log as it returns it, so the next comparison sees just the commands issued since.
  std::vector<std::string> TakeLog() {
    std::vector<std::string> log = plat::headless::MusicLog();
    plat::headless::ClearMusicLog();
    return log;
  }
  // The log names a device by its decimal id. The slot array must exist when this is called.
  static std::string Id() { return std::to_string(g_Music.lpSlots[0].wDeviceID); }
  TempDir dir;
  plat::Window* wnd = nullptr;
};

}  // namespace

TEST_F(Music, SameTuneGoesOnAndOthersReplaceIt) {
  ASSERT_TRUE(PlayTune(&g_Music, 0, TUNE_TITLE, g_TuneTable[TUNE_TITLE].lpszFile, 0, 0));
  std::string title = Id();
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"open " + title, "play " + title + " from 0 notify"}));
  EXPECT_EQ(g_Music.nTune, TUNE_TITLE);
  EXPECT_EQ(g_Music.nPlaying, 0);
  Run(300);
  // The select scene asks for the same tune: nothing happens.
  ASSERT_TRUE(PlayTune(&g_Music, 0, TUNE_TITLE, g_TuneTable[TUNE_TITLE].lpszFile, 0, 0));
  EXPECT_TRUE(TakeLog().empty());
  // The editor's tune replaces it: stop, close, open, play.
  ASSERT_TRUE(PlayTune(&g_Music, 0, TUNE_EDIT, g_TuneTable[TUNE_EDIT].lpszFile, 0, 0));
  std::string edit = Id();
  // A new open gets a new id, which lets the log below tell the old tune's commands from the new
  // one's.
  EXPECT_NE(edit, title);
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"stop " + title, "close " + title, "open " + edit,
                                                 "play " + edit + " from 0 notify"}));
  // Back to the title tune: from the beginning.
  ASSERT_TRUE(PlayTune(&g_Music, 0, TUNE_TITLE, g_TuneTable[TUNE_TITLE].lpszFile, 0, 0));
  EXPECT_EQ(TakeLog().back(), "play " + Id() + " from 0 notify");
}

TEST_F(Music, ForcedTuneRestartsTheSameFile) {
  ASSERT_TRUE(PlayTune(&g_Music, 0, TUNE_STAGE, "midi\\Other.mid", 0, 1));
  std::string first = Id();
  Run(500);
  // The last argument, 1, forces a restart although the tune number is unchanged. It shows as a
  // new device id and as a position back at 0 after 500 ms of play.
  ASSERT_TRUE(PlayTune(&g_Music, 0, TUNE_STAGE, "midi\\Other.mid", 0, 1));
  EXPECT_NE(Id(), first);
  EXPECT_EQ(plat::MusicPositionMs(g_Music.lpSlots[0].wDeviceID), 0);
}

TEST_F(Music, TuneLoopsAtTheEndNotice) {
  ASSERT_TRUE(PlayTune(&g_Music, 0, TUNE_TITLE, g_TuneTable[TUNE_TITLE].lpszFile, 0, 0));
  std::string id = Id();
  TakeLog();
  Run(1000);
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"end " + id, "stop " + id, "play " + id + " from 0 notify"}));
  EXPECT_EQ(plat::MusicPositionMs(g_Music.lpSlots[0].wDeviceID), 0) << "the loop started right at the end";
  // The second round proves that the loop's own play asked for a notice again; without that the
  // tune would fall silent after one repeat.
  Run(1000);
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"end " + id, "stop " + id, "play " + id + " from 0 notify"}));
}

TEST_F(Music, StoppedOrReplacedTunesDoNotLoop) {
  ASSERT_TRUE(PlayTune(&g_Music, 0, TUNE_TITLE, g_TuneTable[TUNE_TITLE].lpszFile, 0, 0));
  StopMusicSlot(&g_Music, 0);
  EXPECT_EQ(g_Music.nPlaying, -1);
  TakeLog();
  // Twice the tune's length, so a notice left over from the stopped tune would have had time to
  // show in the log.
  Run(2000);
  EXPECT_TRUE(TakeLog().empty());

  // A success notice of the tune just replaced is stale: it does not restart the new tune.
  ASSERT_TRUE(PlayTune(&g_Music, 0, TUNE_EDIT, g_TuneTable[TUNE_EDIT].lpszFile, 0, 0));
  plat::MusicId old = g_Music.lpSlots[0].wDeviceID;
  ASSERT_TRUE(PlayTune(&g_Music, 0, TUNE_STAGE, g_TuneTable[TUNE_STAGE].lpszFile, 0, 0));
  // lParam carries the device id. The first notice reports success but names the old device; the
  // second names the current device but reports an abort. A restart needs both success and the
  // slot's current id.
  plat::PostMessage(wnd, plat::kMsgMciNotify, plat::kMusicNotifySuccessful, intptr_t(old));
  plat::PostMessage(wnd, plat::kMsgMciNotify, plat::kMusicNotifyAborted, intptr_t(g_Music.lpSlots[0].wDeviceID));
  // Drops the commands of the replacement itself, so what follows is the effect of the two notices
  // alone.
  TakeLog();
  Pump();
  EXPECT_TRUE(TakeLog().empty());
}

TEST_F(Music, PauseAndOtherStopModes) {
  ASSERT_TRUE(PlayTune(&g_Music, 0, TUNE_TITLE, g_TuneTable[TUNE_TITLE].lpszFile, 0, 0));
  TakeLog();
  // Mode 2 is no known stop mode. The log taken after the mode 1 call holds a lone pause, which
  // also proves that this call sent nothing.
  StopMusicSlot(&g_Music, 2);
  EXPECT_EQ(g_Music.nPlaying, 0) << "no command, still playing";
  StopMusicSlot(&g_Music, 1);
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"pause " + Id()}));
  EXPECT_EQ(g_Music.nPlaying, -1);
  // The argument 1 resumes from the paused position, and notify 0 leaves the word notify out of
  // the logged command.
  PlayMusicSlot(wnd, &g_Music, 0, 0, 1, 0);
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"play " + Id() + " resume"}));
  // Without resume the slot is first stopped. A notify value of 3 then sends no play, yet nPlaying
  // becomes 0, so that field tells which slot was asked to play rather than proving that it
  // sounds.
  PlayMusicSlot(wnd, &g_Music, 0, 3, 0, 0);
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"stop " + Id()})) << "notify 3 sends no play";
  EXPECT_EQ(g_Music.nPlaying, 0);
}

TEST_F(Music, MissingFileFailsAndTheNextRequestTriesAgain) {
  std::filesystem::remove(dir / "midi/Title.mid");
  EXPECT_FALSE(PlayTune(&g_Music, 0, TUNE_TITLE, g_TuneTable[TUNE_TITLE].lpszFile, 0, 0));
  // A failed request must not record its tune number, or the same request below would pass for a
  // repeat and be skipped.
  EXPECT_EQ(g_Music.nTune, -1);
  dir.Write("midi/Title.mid", smffix::Beats(1));
  EXPECT_TRUE(PlayTune(&g_Music, 0, TUNE_TITLE, g_TuneTable[TUNE_TITLE].lpszFile, 0, 0));
  EXPECT_EQ(g_Music.nTune, TUNE_TITLE);
}

TEST_F(Music, NoSoundFontFailsLikeAMissingFileWithOneReportLine) {
  ASSERT_TRUE(CreateReport("Report.txt"));
  // The environment variable, the setting and the default places are emptied together, because any
  // one of them could still supply a sound font.
  unsetenv("SDL_SOUNDFONTS");
  plat::SetSoundFontSetting("");
  plat::headless::SetSoundFontDefaults({});
  EXPECT_FALSE(PlayTune(&g_Music, 0, TUNE_TITLE, g_TuneTable[TUNE_TITLE].lpszFile, 0, 0));
  EXPECT_EQ(g_Music.nTune, -1);
  EXPECT_FALSE(PlayTune(&g_Music, 0, TUNE_EDIT, g_TuneTable[TUNE_EDIT].lpszFile, 0, 0));
  std::string report = dir.Read("Report.txt");
  EXPECT_NE(report.find("soundfont"), std::string::npos) << report;
  // Two requests failed but one line was written: the missing sound font is reported once, not per
  // attempt.
  EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 1) << report;
}

TEST_F(Music, MusicOffMakesNoCommandAndReportsSuccess) {
  CloseMusic(&g_Music);
  DisableMusic(&g_Music);
  TakeLog();
  EXPECT_TRUE(ResizeSound(&g_Music, 1));
  EXPECT_TRUE(PlayTune(&g_Music, 0, TUNE_TITLE, g_TuneTable[TUNE_TITLE].lpszFile, 0, 0));
  // Even a missing file counts as success while music is off, so callers need no separate path for
  // a silent game.
  EXPECT_TRUE(PlayTune(&g_Music, 0, TUNE_STAGE, "midi\\Missing.mid", 0, 1));
  EXPECT_TRUE(OpenMusicSlot(&g_Music, 0, "sequencer", "midi\\Edit.mid"));
  PlayMusicSlot(wnd, &g_Music, 0, 1, 0, 0);
  StopMusicSlot(&g_Music, 0);
  OnMusicNotify(wnd, plat::kMusicNotifySuccessful, 1);
  CloseMusic(&g_Music);
  EXPECT_TRUE(TakeLog().empty());
  EXPECT_FALSE(plat::AudioIsOpen());
}

TEST_F(Music, SlotArrayFailureAndBadSlots) {
  // The armed failure hits a single allocation. It leaves the player without slots, so opening
  // slot 0 fails until the next ResizeSound succeeds.
  plat::fault::Arm("music.slots");
  EXPECT_FALSE(ResizeSound(&g_Music, 1));
  EXPECT_FALSE(OpenMusicSlot(&g_Music, 0, "sequencer", "midi\\Title.mid")) << "no slots";
  ASSERT_TRUE(ResizeSound(&g_Music, 1));
  // With one slot, index 0 is the sole valid one, and device types other than the sequencer are
  // refused. The successful PlayTune at the end shows that these refusals leave the player usable.
  EXPECT_FALSE(OpenMusicSlot(&g_Music, 1, "sequencer", "midi\\Title.mid"));
  EXPECT_FALSE(OpenMusicSlot(&g_Music, 0, "waveaudio", "midi\\Title.mid"));
  EXPECT_FALSE(PlayTune(&g_Music, 3, TUNE_TITLE, g_TuneTable[TUNE_TITLE].lpszFile, 0, 0));
  EXPECT_TRUE(PlayTune(&g_Music, 0, TUNE_TITLE, g_TuneTable[TUNE_TITLE].lpszFile, 0, 0));
}
