// 10,000 awake charas of mixed patterns (walkers, homing flyers, shooters firing at interval 0) on a
// 512 x 64 stage at 10 sub-steps a frame, the hero idle, through the game's own sub-step. Two
// figures: the chara passes (the opening's part of the charas, the solid charas, their index, the hero and
// the other charas: the updates with patterns and actions, both moves, the map and solid collision),
// and the whole sub-step (with the shots they fire and the hits) without the frame's drawing. Then
// the walkers' light probe against a whole temporary copy.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <time.h>

#include "game/game_harness.h"
#include "game/game_scene.h"
#include "game/play_map.h"
#include "game/probe_by_copy.h"

namespace {

constexpr int kFrames = 20;

double NowMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

// One frame of the game's sub-steps; none of them is taken for the last, so nothing is drawn.
void PlayFrame(GameScene& scene) {
  for (int d = 1; d <= g_StageHeader.nSubSteps; ++d)
    if (!scene.RunSubStep(d, 0)) std::abort();
}

// One frame of sub-steps in the play frame's order with the chara passes timed; the input, the
// shots, the hits and the caps run untimed. The time of the chara passes in ms.
double CharaPassesFrame(GameScene& scene) {
  Player& h = g_Player;
  double ms = 0;
  for (int d = 1; d <= g_StageHeader.nSubSteps; ++d) {
    scene.m_nSubStep = d;
    h.TickContactTimers();
    h.m_bActive = 1;
    double t = NowMs();
    scene.m_dwAwakeGroups = 0;
    const bool solids = scene.PrepareCharas();
    ms += NowMs() - t;
    ActivateShots(h.m_Shots);
    ActivateShots(scene.m_ShotList);
    h.ClearContactFlags();
    h.SavePosition();
    h.SaveFacing();
    scene.m_ScrollX.Step();
    scene.m_ScrollY.Step();
    t = NowMs();
    bool ok = !solids || scene.RunCharas(true);
    scene.IndexSolids(solids);
    ok = ok && scene.RunHero() && scene.RunCharas(false);
    scene.DropSolidIndex();
    scene.FinishCharaPrep();
    ms += NowMs() - t;
    if (!ok) std::abort();
    scene.RunShots(h.m_Shots, true);
    scene.RunShots(scene.m_ShotList, false);
    if (scene.CheckFactionHits() != 0) std::abort();
    scene.TrimLists();
  }
  return ms;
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

// The stage with the hero and the charas, one frame run.
void Populate(PlayHarness& play) {
  StageSettings settings;
  settings.hitLevel = 10;
  play.Build(Rows(), settings);
  play.AddHero(HeroChara(1, 1), 200, 30, PadState{});
  for (int i = 0; i < 10000; ++i) play.AddChara(Kind(i), 20 + (i * 7) % 470, 1 + (i * 11) % 60);
  PlayFrame(play.scene);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  {
    PlayHarness play;
    Populate(play);
    double ms = 0;
    for (int f = 0; f < kFrames; ++f) ms += CharaPassesFrame(play.scene);
    std::printf("game_charas_10k_b10: %.3f ms/frame\n", ms / kFrames);
  }
  {
    PlayHarness play;
    Populate(play);
    const double start = NowMs();
    for (int f = 0; f < kFrames; ++f) PlayFrame(play.scene);
    std::printf("game_charas_10k_b10_substep: %.3f ms/frame\n", (NowMs() - start) / kFrames);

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
