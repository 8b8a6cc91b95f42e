// Released voices end once far under their own level; held and sustained notes play on untouched.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/music.h"
#include "platform/synth.h"

namespace {

struct Take {
  std::vector<float> out;
  std::vector<int> voices;  // after each block
};

constexpr int kBlock = 512;

// A string note (long release) on channel 0, from the first block; `offBlock` sends its note-off,
// `pedalDown` holds the sustain pedal down from the start and `pedalUpBlock` lifts it (-1: never).
Take Play(bool endTails, int offBlock, bool pedalDown, int pedalUpBlock, int blocks) {
  std::unique_ptr<plat::Synth> synth = plat::Synth::Create(plat::FindSoundFont(), plat::kMixRate);
  EXPECT_NE(synth, nullptr);
  Take t;
  if (!synth) return t;
  synth->EndFadedTails(endTails);
  synth->Event({0, 0xC0, 48, 0});
  if (pedalDown) synth->Event({0, 0xB0, 64, 127});
  synth->Event({0, 0x90, 62, 100});
  std::vector<float> acc(kBlock);
  for (int b = 0; b < blocks; ++b) {
    if (b == offBlock) synth->Event({0, 0x80, 62, 0});
    if (b == pedalUpBlock) synth->Event({0, 0xB0, 64, 0});
    std::fill(acc.begin(), acc.end(), 0.0f);
    synth->AddTo(acc.data(), kBlock);
    t.out.insert(t.out.end(), acc.begin(), acc.end());
    t.voices.push_back(synth->ActiveVoices());
  }
  return t;
}

double Energy(const std::vector<float>& a, size_t from = 0) {
  double e = 0;
  for (size_t i = from; i < a.size(); ++i) e += double(a[i]) * a[i];
  return e;
}

int FirstSilentBlock(const Take& t) {
  for (size_t b = 0; b < t.voices.size(); ++b)
    if (t.voices[b] == 0) return int(b);
  return -1;
}

}  // namespace

// The tail is timed from the release: a note held (by its key or the pedal) for longer than its
// release time keeps the first part of its release whole.
TEST(Synthesiser, TailsAreTimedFromTheRelease) {
  if (plat::FindSoundFont().empty()) GTEST_SKIP() << "no soundfont installed";
  const int release = 4 * plat::kMixRate / kBlock, blocks = release + 40;
  struct Case {
    const char* name;
    int offBlock;
    bool pedal;
    int pedalUp;
  } cases[] = {{"held", release, false, -1}, {"released under the pedal", 10, true, release}};
  for (const Case& c : cases) {
    const Take cut = Play(true, c.offBlock, c.pedal, c.pedalUp, blocks);
    const Take whole = Play(false, c.offBlock, c.pedal, c.pedalUp, blocks);
    ASSERT_EQ(cut.out.size(), whole.out.size());
    const size_t kept = size_t(release + 20) * kBlock;  // into the release
    EXPECT_TRUE(std::equal(cut.out.begin(), cut.out.begin() + kept, whole.out.begin())) << c.name;
    EXPECT_GT(cut.voices.back(), 0) << c.name;
  }
}

TEST(Synthesiser, ReleasedTailEndsFarUnderTheNote) {
  if (plat::FindSoundFont().empty()) GTEST_SKIP() << "no soundfont installed";
  const int off = 13;  // about 0.3 s
  const int blocks = 8 * plat::kMixRate / kBlock;
  const Take cut = Play(true, off, false, -1, blocks);
  const Take whole = Play(false, off, false, -1, blocks);

  // Nothing changes while the note sounds and for the first part of its release.
  size_t first = 0;
  while (first < cut.out.size() && cut.out[first] == whole.out[first]) ++first;
  ASSERT_GT(first, size_t(off + 4) * kBlock);

  // The voices end sooner: by about 60 of the release's 96 dB.
  const int endCut = FirstSilentBlock(cut), endWhole = FirstSilentBlock(whole);
  ASSERT_GT(endWhole, off);
  ASSERT_GT(endCut, off);
  EXPECT_LT(endCut - off, (endWhole - off) * 3 / 4) << endCut << " against " << endWhole;

  // What the cut takes away lies 60 dB under the note: far below anything heard beside it.
  std::vector<float> removed(cut.out.size());
  for (size_t i = 0; i < removed.size(); ++i) removed[i] = whole.out[i] - cut.out[i];
  const double note = Energy(std::vector<float>(whole.out.begin(), whole.out.begin() + off * kBlock));
  const double perSampleNote = note / (off * kBlock);
  const double perSampleRemoved = Energy(removed, first) / double(removed.size() - first);
  EXPECT_LT(10 * std::log10(perSampleRemoved / perSampleNote), -55.0);
}
