// Speed of the sound device's work, as seconds of audio made per second of processor time
// ("x real time": higher is faster): the effects mixer with many voices, the General MIDI
// synthesiser playing a busy song, and the whole sound path - the heaviest shipped tune (of the
// game's midi folder, next to this program's folder in the build: the one the synthesiser takes
// longest over) through
// the sequencer and the synthesiser with 8 effect voices mixed in, as the device callback does.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/music.h"
#include "platform/smf.h"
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

void SetRealTime(benchmark::State& state) {
  // Each iteration makes one second of audio.
  state.counters["rt"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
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
  SetRealTime(state);
  for (plat::SoundBuffer b : buffers) plat::ReleaseSoundBuffer(b);
  plat::CloseAudio();
}
BENCHMARK(BM_EffectsMixer)->Arg(4)->Arg(31)->Unit(benchmark::kMillisecond);

std::unique_ptr<plat::Synth> OpenSynth(benchmark::State& state) {
  std::string font = plat::FindSoundFont();
  std::unique_ptr<plat::Synth> synth = font.empty() ? nullptr : plat::Synth::Create(font, plat::kMixRate);
  if (!synth) state.SkipWithError("no soundfont");
  return synth;
}

// The music half of the device callback: the song through the sequencer and the synthesiser,
// split at the events, looping at its end.
class MusicRender {
 public:
  MusicRender(plat::Synth* synth, std::shared_ptr<const plat::MidiSong> song) : synth_(synth), clock_(plat::kMixRate) {
    seq_.SetSong(std::move(song));
  }
  void AddTo(float* acc, int frames) {
    for (int done = 0; done < frames;) {
      seq_.FireDue(synth_);
      if (seq_.AtEnd()) {
        synth_->AllNotesOff();
        seq_.Seek(0);
        continue;
      }
      const int n = int(std::min<uint64_t>(uint64_t(frames - done), clock_.FramesFor(seq_.UntilNext())));
      synth_->AddTo(acc + done, n);
      seq_.Move(clock_.Advance(uint64_t(n)));
      done += n;
    }
  }

 private:
  plat::Synth* synth_;
  plat::Sequencer seq_;
  plat::FrameClock clock_;
};

void BM_Synthesiser(benchmark::State& state) {
  std::unique_ptr<plat::Synth> synth = OpenSynth(state);
  if (!synth) return;
  MusicRender music(synth.get(), BusySong());
  std::vector<float> acc(kBlock);
  for (auto _ : state) {
    for (int done = 0; done < plat::kMixRate; done += kBlock) music.AddTo(acc.data(), std::min(kBlock, plat::kMixRate - done));
    benchmark::DoNotOptimize(acc.data());
  }
  SetRealTime(state);
}
BENCHMARK(BM_Synthesiser)->Unit(benchmark::kMillisecond);

// The shipped tunes: the build's game folder beside this program's folder.
std::filesystem::path MidiFolder() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return exe.parent_path().parent_path() / "game" / "midi";
}

struct Tune {
  std::string name;
  double realTime = 0;  // x real time of the synthesiser alone over its first seconds
  std::shared_ptr<plat::MidiSong> song;
};

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The tune that costs the synthesiser most (its cost follows the voices sounding at once, which
// the notes of a file do not tell: long releases and layered instruments add voices), measured
// over the first 20 seconds of each.
Tune HeaviestTune() {
  Tune best;
  const std::string font = plat::FindSoundFont();
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(MidiFolder(), ec)) {
    std::ifstream in(entry.path(), std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto song = std::make_shared<plat::MidiSong>();
    if (!plat::ParseSmf(bytes.data(), bytes.size(), song.get()) || song->endUs == 0) continue;
    std::unique_ptr<plat::Synth> synth = font.empty() ? nullptr : plat::Synth::Create(font, plat::kMixRate);
    if (!synth) break;
    MusicRender music(synth.get(), song);
    std::vector<float> acc(kBlock);
    constexpr int kSeconds = 20;
    const double start = CpuSeconds();
    for (int done = 0; done < kSeconds * plat::kMixRate; done += kBlock) music.AddTo(acc.data(), kBlock);
    const double took = CpuSeconds() - start;
    const double realTime = kBlock * double((kSeconds * plat::kMixRate + kBlock - 1) / kBlock) / plat::kMixRate / took;
    if (!best.song || realTime < best.realTime) best = Tune{entry.path().filename().string(), realTime, song};
  }
  return best;
}

const Tune& TheTune() {
  static const Tune tune = HeaviestTune();
  return tune;
}

void BM_SoundPath(benchmark::State& state) {
  const Tune& tune = TheTune();
  if (!tune.song) {
    state.SkipWithError("no shipped tunes (the game folder is made by the build)");
    return;
  }
  std::unique_ptr<plat::Synth> synth = OpenSynth(state);
  if (!synth) return;
  state.SetLabel(tune.name);
  plat::OpenAudio();
  std::vector<plat::SoundBuffer> voices;
  for (int i = 0; i < 8; ++i) {
    voices.push_back(plat::CreateSoundBuffer(Tone(plat::kMixRate / 2, 330.0 + 40 * i)));
    plat::SetSoundVolume(voices.back(), -300 * (i % 4));
    plat::PlaySound(voices.back(), true);
  }
  MusicRender music(synth.get(), tune.song);
  std::vector<int16_t> effects(kBlock), out(kBlock);
  std::vector<float> acc(kBlock);
  for (auto _ : state) {
    for (int done = 0; done < plat::kMixRate; done += kBlock) {
      const int n = std::min(kBlock, plat::kMixRate - done);
      plat::headless::RenderAudio(effects.data(), n);
      for (int i = 0; i < n; ++i) acc[size_t(i)] = float(effects[size_t(i)]);
      music.AddTo(acc.data(), n);
      for (int i = 0; i < n; ++i)
        out[size_t(i)] = int16_t(std::clamp(std::lround(acc[size_t(i)]), -32768L, 32767L));
    }
    benchmark::DoNotOptimize(out.data());
  }
  SetRealTime(state);
  for (plat::SoundBuffer b : voices) plat::ReleaseSoundBuffer(b);
  plat::CloseAudio();
}
BENCHMARK(BM_SoundPath)->Unit(benchmark::kMillisecond);

// Prints each benchmark's seconds of audio per second of processor time.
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
      std::printf("audio_mix_%s: %.1f x real time (higher is faster)\n", name.c_str() + 3, it->second.value);
    }
  }
  bool ReportContext(const Context&) override { return true; }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (const Tune& tune = TheTune(); tune.song)
    std::printf("audio_mix_SoundPath_tune_alone: %.1f x real time (%s, the heaviest shipped tune, synthesiser only)\n",
                tune.realTime, tune.name.c_str());
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
