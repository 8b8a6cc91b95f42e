// The chara passes of the play sub-step with 10,000 awake charas of mixed patterns (walkers, homing
// flyers, shooters firing at interval 0) on a 512 x 64 stage at 10 sub-steps a frame, the hero idle:
// the update with patterns and actions, both moves and the map collision. Then the walkers' light probe
// against a whole temporary copy.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include <time.h>

#include "game/game_harness.h"
#include "game/play_map.h"
#include "game/probe_by_copy.h"

namespace {

constexpr int kFrames = 20;

double NowMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

std::vector<std::string> Rows() {
  std::vector<std::string> rows(64, std::string(512, '.'));
  for (int x = 0; x < 512; ++x) rows[63][x] = '#';
  for (int y = 8; y < 63; y += 8)
    for (int x = (y * 3) % 13; x < 512; x += 13) rows[y][x] = rows[y][x + 1 < 512 ? x + 1 : x] = '#';
  return rows;
}

CharaData Kind(int i) {
  CharaData cd = TestChara(1, 1, 0);
  cd.cGroup = 126;  // always awake
  cd.cFacing = int8_t(i % 2);
  switch (i % 3) {
    case 0:
      cd.cMoveType = MOVE_GROUND_TURN;
      cd.cSpeed = int8_t(1 + i % 4);
      break;
    case 1:
      cd.cMoveType = 10;  // homing
      cd.cFlight = 1;
      cd.cSpeed = int8_t(1 + i % 3);
      break;
    default:
      cd.cFlight = 1;
      cd.action[0] = ShotPage(SHOTMOVE_STRAIGHT, 4, 10);
      cd.action[0].cKey = 0;
      cd.action[0].cInterval = 0;
      cd.action[0].cDuration = 1;
      cd.action[0].cCount = 1;
      cd.action[0].cDirection = 0;
      break;
  }
  return cd;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  {
    PlayHarness play;
    StageSettings settings;
    settings.hitLevel = 10;
    play.Build(Rows(), settings);
    play.drawing = false;
    play.hashing = false;
    play.AddHero(HeroChara(1, 1), 200, 30, PadState{});
    for (int i = 0; i < 10000; ++i) play.AddChara(Kind(i), 20 + (i * 7) % 470, 1 + (i * 11) % 60);
    play.Frame();
    const double start = NowMs();
    for (int f = 0; f < kFrames; ++f) play.Frame();
    std::printf("game_charas_10k_b10: %.3f ms/frame\n", (NowMs() - start) / kFrames);

    // The probe of every walker, light and by copy.
    std::vector<Character*> walkers;
    for (Character& c : g_CharaList)
      if (c.m_Chara.cMoveType == MOVE_GROUND_TURN) walkers.push_back(&c);
    auto time = [&](auto probe) {
      const double t0 = NowMs();
      for (int r = 0; r < 50; ++r)
        for (Character* c : walkers) {
          const int facing = c->m_nFacing;
          probe(*c);
          c->m_nFacing = facing;
        }
      return NowMs() - t0;
    };
    const double light = time([](Character& c) { Character::ProbeMove(c.m_dMoveSpeed, 0, c, g_Player); });
    const double copy = time([](Character& c) { ProbeMoveByCopy(c.m_dMoveSpeed, 0, c); });
    std::printf("game_charas_probe_vs_copy: %.1f x\n", light > 0 ? copy / light : 0.0);
    g_CharaList.clear();
  }
  benchmark::Shutdown();
  return 0;
}
