// Cost of the sound device's work per second of audio, as a ratio to real time: the effects
// mixer with many voices, and the General MIDI synthesiser playing a busy song.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/audio.h"
#include "platform/music.h"
#include "platform/synth.h"

namespace {

constexpr int kBlock = 512;

plat::WaveData Tone(int frames, double hz) {
  plat::WaveData w;
  w.channels = 1;
  w.rate = plat::kMixRate;
  w.bits = 16;
  w.blockAlign = 2;
  for (int i = 0; i < frames; ++i) {
    auto v = int16_t(8000 * std::sin(i * hz * 2 * M_PI / plat::kMixRate));
    w.samples.push_back(uint8_t(v & 0xFF));
    w.samples.push_back(uint8_t((v >> 8) & 0xFF));
  }
  return w;
}

// Two bars a loop at 120 bpm: melody in eighths, bass, three-note chords, drums in sixteenths.
std::shared_ptr<plat::MidiSong> BusySong() {
  auto song = std::make_shared<plat::MidiSong>();
  auto add = [&](uint64_t us, uint8_t st, uint8_t a, uint8_t b) { song->events.push_back({us, st, a, b}); };
  add(0, 0xC0, 0, 0);
  add(0, 0xC1, 33, 0);
  add(0, 0xC2, 48, 0);
  for (int s = 0; s < 32; ++s) {  // sixteenths of two bars
    uint64_t t = uint64_t(s) * 125000;
    add(t, 0x99, s % 4 == 0 ? 36 : 42, 100);
    add(t + 60000, 0x89, s % 4 == 0 ? 36 : 42, 0);
    if (s % 2 == 0) {
      add(t, 0x90, uint8_t(72 + (s % 7)), 90);
      add(t + 240000, 0x80, uint8_t(72 + (s % 7)), 0);
    }
    if (s % 4 == 0) {
      add(t, 0x91, 36, 100);
      add(t + 480000, 0x81, 36, 0);
      for (uint8_t n : {60, 64, 67}) {
        add(t, 0x92, n, 70);
        add(t + 480000, 0x82, n, 0);
      }
    }
  }
  std::stable_sort(song->events.begin(), song->events.end(),
                   [](const plat::MidiEvent& a, const plat::MidiEvent& b) { return a.timeUs < b.timeUs; });
  song->endUs = 4000000;
  return song;
}

void BM_EffectsMixer(benchmark::State& state) {
  const int voices = int(state.range(0));
  plat::OpenAudio();
  std::vector<plat::SoundBuffer> buffers;
  for (int i = 0; i < voices; ++i) {
    buffers.push_back(plat::CreateSoundBuffer(Tone(plat::kMixRate, 220.0 + 30 * i)));
    plat::SetSoundVolume(buffers.back(), -300 * (i % 4));
    plat::PlaySound(buffers.back(), true);
  }
  std::vector<int16_t> out(kBlock);
  for (auto _ : state) {
    for (int done = 0; done < plat::kMixRate; done += kBlock) plat::headless::RenderAudio(out.data(), kBlock);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["rt"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  for (plat::SoundBuffer b : buffers) plat::ReleaseSoundBuffer(b);
  plat::CloseAudio();
}
BENCHMARK(BM_EffectsMixer)->Arg(4)->Arg(31)->Unit(benchmark::kMillisecond);

void BM_Synthesiser(benchmark::State& state) {
  std::string font = plat::FindSoundFont();
  std::unique_ptr<plat::Synth> synth = font.empty() ? nullptr : plat::Synth::Create(font, plat::kMixRate);
  if (!synth) {
    state.SkipWithError("no soundfont");
    return;
  }
  plat::Sequencer seq;
  seq.SetSong(BusySong());
  plat::FrameClock clock(plat::kMixRate);
  std::vector<float> acc(kBlock);
  for (auto _ : state) {
    // One second, split at the events exactly as the device callback does.
    for (int done = 0; done < plat::kMixRate;) {
      seq.FireDue(synth.get());
      if (seq.AtEnd()) {
        synth->AllNotesOff();
        seq.Seek(0);
        continue;
      }
      int n = int(std::min<uint64_t>({uint64_t(kBlock), uint64_t(plat::kMixRate - done), clock.FramesFor(seq.UntilNext())}));
      synth->AddTo(acc.data(), n);
      seq.Move(clock.Advance(uint64_t(n)));
      done += n;
    }
    benchmark::DoNotOptimize(acc.data());
  }
  state.counters["rt"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Synthesiser)->Unit(benchmark::kMillisecond);

// Prints each benchmark's cost per second of audio as a ratio to real time.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.error_occurred) continue;
      auto it = r.counters.find("rt");
      if (it == r.counters.end()) continue;
      std::string name = r.benchmark_name();
      for (char& c : name)
        if (c == '/') c = '_';
      std::printf("audio_mix_%s: %.5f x\n", name.c_str() + 3, it->second.value);
    }
  }
  bool ReportContext(const Context&) override { return true; }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
