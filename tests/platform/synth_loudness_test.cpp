// Loud General MIDI tunes through the synthesiser and the output stage: nothing reaches full
// scale, and the shipped tunes pass the limiter untouched.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/music.h"
#include "platform/output_limiter.h"
#include "platform/smf.h"
#include "platform/synth.h"
#include "smf_fixture.h"

namespace {

using namespace smffix;

struct Loudness {
  float peak = 0;      // of the synthesiser's own output
  long fullScale = 0;  // output samples at full scale
  long changed = 0;    // output samples the limiter changed
};

Loudness Render(plat::Synth* synth, const std::string& file) {
  auto song = std::make_shared<plat::MidiSong>();
  EXPECT_TRUE(plat::ParseSmf(reinterpret_cast<const uint8_t*>(file.data()), file.size(), song.get()));
  plat::Sequencer seq;
  seq.SetSong(song);
  plat::FrameClock clock(plat::kMixRate);
  plat::OutputLimiter limiter;
  Loudness l;
  float acc[512];
  while (!seq.AtEnd()) {
    seq.FireDue(synth);
    const int n = int(std::min<uint64_t>(512, clock.FramesFor(seq.UntilNext())));
    std::fill(acc, acc + n, 0.0f);
    synth->AddTo(acc, n);
    for (int i = 0; i < n; ++i) {
      const int16_t out = limiter.Next(acc[i]);
      l.peak = std::max(l.peak, std::fabs(acc[i]));
      l.fullScale += out >= 32767 || out <= -32767;
      l.changed += out != std::clamp(std::lround(acc[i]), -32768L, 32767L);
    }
    seq.Move(clock.Advance(uint64_t(n)));
  }
  synth->AllNotesOff();
  return l;
}

// Eight bars of 4/4 at 120 bpm, channel by channel; `notes` gives one bar's notes of a part as
// (tick, length, keys), keys from the bar's root (drums: the drum keys), all at full velocity
// and full channel volume.
struct Part {
  int channel, program;
  std::vector<std::tuple<int, int, std::vector<int>>> notes;
};
std::string LoudTune(const std::vector<Part>& parts) {
  const int roots[4] = {40, 45, 43, 38};
  std::vector<std::string> tracks;
  for (const Part& p : parts) {
    struct At {
      int tick;
      std::string bytes;
    };
    std::vector<At> evs = {{0, std::string{char(0xC0 | p.channel), char(p.program)}},
                           {0, std::string{char(0xB0 | p.channel), 7, 127}},
                           {0, std::string{char(0xB0 | p.channel), 11, 127}}};
    for (int bar = 0; bar < 8; ++bar)
      for (const auto& [tick, length, keys] : p.notes)
        for (int k : keys) {
          const char key = char((p.channel == 9 ? 0 : roots[bar % 4]) + k);
          evs.push_back({bar * 1920 + tick, std::string{char(0x90 | p.channel), key, 127}});
          evs.push_back({bar * 1920 + tick + length, std::string{char(0x80 | p.channel), key, 0}});
        }
    std::stable_sort(evs.begin(), evs.end(), [](const At& a, const At& b) { return a.tick < b.tick; });
    std::string body;
    int last = 0;
    for (const At& e : evs) {
      body += Var(uint32_t(e.tick - last)) + e.bytes;
      last = e.tick;
    }
    tracks.push_back(body + Eot(0));
  }
  return File(1, 480, tracks);
}

std::vector<std::tuple<int, int, std::vector<int>>> Every(int step, int length, std::vector<int> keys) {
  std::vector<std::tuple<int, int, std::vector<int>>> out;
  for (int t = 0; t < 1920; t += step) out.push_back({t, length, keys});
  return out;
}

// Kick and crash on each bar, snare, kick and hats on the beats.
const Part kDrums = {9, 0, {{0, 120, {36, 49}}, {480, 120, {38, 42}}, {960, 120, {36, 42}}, {1440, 120, {38, 42}}}};

}  // namespace

TEST(Synthesiser, LoudTunesStayUnderFullScale) {
  const std::string font = plat::FindSoundFont();
  if (font.empty()) GTEST_SKIP() << "no soundfont installed";
  std::unique_ptr<plat::Synth> synth = plat::Synth::Create(font, plat::kMixRate);
  ASSERT_NE(synth, nullptr);

  // Two loud tunes of our own: a rock band, and an orchestral tutti with organ and timpani.
  const std::string rock = LoudTune({{0, 33, Every(240, 200, {0})},
                                     {1, 30, Every(480, 400, {12, 19, 24})},
                                     {2, 29, Every(480, 400, {12, 19, 24})},
                                     {3, 48, Every(1920, 1900, {24, 28, 31})},
                                     {4, 61, Every(960, 300, {24, 28, 31, 36})},
                                     {5, 81, Every(240, 220, {36})},
                                     kDrums});
  const std::string tutti = LoudTune({{0, 48, Every(1920, 1900, {12, 24, 28, 31})},
                                      {1, 49, Every(1920, 1900, {24, 31, 36})},
                                      {2, 61, Every(960, 900, {12, 19, 24})},
                                      {3, 57, Every(1920, 1900, {24, 28})},
                                      {4, 52, Every(1920, 1900, {24, 28, 31})},
                                      {5, 47, Every(240, 200, {0})},
                                      {6, 19, Every(1920, 1900, {0, 12, 19})},
                                      {7, 32, Every(480, 400, {-12})},
                                      kDrums});
  for (const auto& [name, file] : {std::pair{"rock", rock}, std::pair{"tutti", tutti}}) {
    const Loudness l = Render(synth.get(), file);
    EXPECT_GT(l.peak, plat::OutputLimiter::kThreshold) << name << ": loud enough to need the limiter";
    EXPECT_EQ(l.fullScale, 0) << name;
  }

  // The shipped tunes are far from it: the limiter never touches them.
  for (const char* tune : {"Title", "Edit", "Stage01", "Stage02", "Stage03", "Stage04", "Stage05", "Stage06",
                           "Stage07"}) {
    std::ifstream in(std::string(OSTRELLE_GAME_DIR) + "/midi/" + tune + ".mid", std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(file.empty()) << tune;
    const Loudness l = Render(synth.get(), file);
    EXPECT_EQ(l.changed, 0) << tune << " peaks at " << l.peak;
  }
}
