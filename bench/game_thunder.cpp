// The editor's largest firing: a thunder of 127 rows on 7 tracks in 21 volleys (18,669 shots) fired
// by a chara into the game's shot list, then those shots crossing the view and leaving it, each taken
// out of its faction's attack list, through the game-play harness's shot pass.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include <time.h>

#include "game/formations.h"
#include "game/game_harness.h"

namespace {

double NowMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  PlayHarness play;
  std::vector<std::string> rows(64, std::string(512, '.'));
  StageSettings settings;
  settings.hitLevel = 10;
  play.Build(rows, settings);
  play.drawing = false;
  play.hashing = false;
  play.scene.m_ScrollX.m_dPos = MapX(200);
  play.scene.m_ScrollY.m_dPos = MapY(20);
  TestActor& owner = play.AddActor(TestChara(1, 0, 1), MapX(215), MapY(27), 2);
  TestActor& hero = play.AddActor(TestChara(1, 1, 1), MapX(205), MapY(27), 1);
  play.aimTarget = &hero;

  ActionData ad = ShotPage(SHOTMOVE_STRAIGHT, 60);
  ad.cFormation = FORMATION_THUNDER;
  ad.cDirection = 2;
  ad.cCount = 127;
  ad.cFormationValue = 7;
  ad.cCloneCount = 20;
  ad.cCloneSpeed = 0;
  ActionState s;
  s.adData = ad;
  ShotList& list = play.scene.m_ShotList;

  double fireMs = 0, cleanupMs = 0;
  size_t made = 0;
  int subSteps = 0;
  constexpr int kRounds = 5;
  for (int round = 0; round < kRounds; ++round) {
    const double t0 = NowMs();
    EmitShots(list, owner, s, &hero);
    const double t1 = NowMs();
    made = list.size();
    int d = 0;
    while (!list.empty() && d < 100000) play.SubStep(1 + d++ % g_StageHeader.nSubSteps);
    cleanupMs += NowMs() - t1;
    fireMs += t1 - t0;
    subSteps = d;
  }
  std::printf("game_thunder_max_shots: %zu shots\n", made);
  std::printf("game_thunder_max: %.3f ms\n", fireMs / kRounds);
  std::printf("game_thunder_cleanup_substeps: %d substeps\n", subSteps);
  std::printf("game_thunder_cleanup: %.3f ms\n", cleanupMs / kRounds);
  benchmark::Shutdown();
  return 0;
}
