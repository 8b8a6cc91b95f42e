// The shot part of the play sub-step with 10,000 and 50,000 mixed shots on a 512 x 64 stage at 10
// sub-steps a frame: activation, movement, gravity, both moves, the off-screen and block tests,
// removal and refilling what was removed. The reference is a bare walk that only adds each shot's
// velocity to its position. Allocations are counted: a sub-step should make none.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include <time.h>

#include "game/game_harness.h"
#include "game/play_map.h"

namespace {

size_t s_allocations = 0;

}  // namespace

void* operator new(size_t n) {
  ++s_allocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void* operator new(size_t n, std::align_val_t a) {
  ++s_allocations;
  if (void* p = std::aligned_alloc(size_t(a), (n + size_t(a) - 1) / size_t(a) * size_t(a))) return p;
  throw std::bad_alloc();
}
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { std::free(p); }

namespace {

constexpr int kFrames = 60;

struct Field {
  PlayHarness play;
  TestActor owner, hero;
  size_t target = 0;
  int fired = 0;  // shots fired so far (refills included)

  explicit Field(size_t shots) : target(shots) {
    // A floor, a ceiling and a sparse grid of blocks, so that some shots stop on them.
    std::vector<std::string> rows(64, std::string(512, '.'));
    for (int x = 0; x < 512; ++x) rows[0][x] = rows[63][x] = '#';
    for (int y = 4; y < 63; y += 8)
      for (int x = (y * 5) % 11; x < 512; x += 11) rows[y][x] = '#';
    StageSettings settings;
    settings.hitLevel = 10;
    play.Build(rows, settings);
    play.drawing = false;
    play.hashing = false;
    play.scene.m_ScrollX.m_dPos = MapX(100);
    play.scene.m_ScrollY.m_dPos = MapY(20);
    owner.Setup(2, 1, TestChara(1, 2), MapX(110), MapY(27));
    hero.Setup(1, 0, TestChara(), MapX(105), MapY(30));
    play.aimTarget = &hero;
    Refill();
  }

  // Fires shots spread over the view until the list holds the target count again.
  void Refill() {
    ShotList& list = play.scene.m_ShotList;
    while (list.size() < target) {
      const int i = fired++;
      ActionData page = ShotPage(int8_t(i % 5), int8_t(1 + i % 7), int8_t(i % 3 == 0 ? 0 : 20), int8_t(1 + i % 10),
                                 int8_t(i % 2));
      const double x = play.scene.m_ScrollX.m_dPos + (i * 37) % 620;
      const double y = play.scene.m_ScrollY.m_dPos + (i * 53) % 460;
      const double vx = (i % 9) - 4.0, vy = (i % 5) - 2.0;
      play.Fire(owner, page, x, y, vx == 0 ? 1 : vx, vy, ACTION_SHOT, &list);
    }
  }

  void Frame() {
    for (int d = 1; d <= g_StageHeader.nSubSteps; ++d) {
      play.SubStep(d);
      Refill();
    }
  }

  void BareWalk() {
    for (int d = 1; d <= g_StageHeader.nSubSteps; ++d)
      for (Shot& s : play.scene.m_ShotList) {
        s.m_dX += s.m_dVX;
        s.m_dY += s.m_dVY;
      }
  }
};

// The thread's processor time: the machine may be busy with other work.
double NowMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

template <class F>
double MsPerFrame(F frame) {
  const double start = NowMs();
  for (int f = 0; f < kFrames; ++f) frame();
  return (NowMs() - start) / kFrames;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  double ms10k = 0;
  for (size_t n : {size_t(10000), size_t(50000)}) {
    Field field(n);
    // A second of firing first: the node pools and the order of the nodes are then as long firing
    // leaves them, not as a fresh list lies.
    for (int f = 0; f < kFrames; ++f) field.Frame();
    const size_t before = s_allocations;
    field.Frame();
    const size_t perFrame = s_allocations - before;
    const int firedBefore = field.fired;
    const double ms = MsPerFrame([&] { field.Frame(); });
    const std::string name = n == 10000 ? "10k" : "50k";
    std::printf("game_shots_%s_refilled: %.0f /frame\n", name.c_str(), double(field.fired - firedBefore) / kFrames);
    std::printf("game_shots_%s: %.3f ms/frame\n", name.c_str(), ms);
    std::printf("game_shots_%s_allocations: %zu /frame\n", name.c_str(), perFrame);
    if (n == 10000) {
      ms10k = ms;
      Field bare(n);
      const double walk = MsPerFrame([&] { bare.BareWalk(); });
      std::printf("game_shots_10k_vs_bare_walk: %.1f x\n", walk > 0 ? ms10k / walk : 0.0);
    }
  }
  benchmark::Shutdown();
  return 0;
}
