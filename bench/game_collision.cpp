// The solid-chara and hit passes of the play sub-step on a 256 x 64 stage at 10 sub-steps a frame,
// from 100 charas and 500 shots up to 50,000 of each: a tenth of the charas solid (some moving), a
// fifth riding them, the rest walking or flying among them, four factions shooting at each other.
// Each figure is the processor time of one sub-step (the solid pass without the walkers' own moves),
// and of the sub-steps of one displayed frame; the plain walks over every pair are measured in the
// same run where they finish in reasonable time, and the ratio printed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <time.h>

#include "game/game_harness.h"
#include "game/objects/character.h"
#include "stage/stage_model.h"

namespace {

double NowUs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
}

struct Field {
  PlayHarness play;
  std::vector<TestActor*> owners;
  std::vector<Character*> walkers;
  size_t shotTarget = 0;
  int fired = 0;

  Field(size_t charas, size_t shots) : shotTarget(shots) {
    std::vector<std::string> rows(64, std::string(256, '.'));
    for (int x = 0; x < 256; ++x) rows[63][x] = '#';
    for (int y = 8; y < 63; y += 8)
      for (int x = (y * 3) % 13; x < 256; x += 13) rows[y][x] = '#';
    play.Build(rows, {.hitLevel = 10});
    play.drawing = false;
    play.hashing = false;
    g_CharaList.clear();
    const size_t solids = charas / 10, riders = charas / 5;
    // Solid platforms on a lattice, every third one moving sideways.
    std::vector<Character*> platforms;
    for (size_t n = 0; n < solids; ++n) {
      CharaData cd = TestChara(1, int8_t(n % 4), 1);
      cd.cSolid = 1;
      cd.byHP = 255;
      Character& c = play.AddCharaAt(cd, MapX(int(n * 7 % 250) + 2) + double(n % 5), MapY(int(n * 11 % 60) + 1));
      c.m_dVX = n % 3 == 0 ? 0.25 : 0;
      c.m_bActive = 1;
      platforms.push_back(&c);
    }
    for (size_t n = 0; n < charas - solids; ++n) {
      CharaData cd = TestChara(1, int8_t(n % 4), int8_t(n % 9 == 0 ? 2 : 0));
      cd.byHP = 255;
      cd.byDamage = 1;
      double x = MapX(int(n * 13 % 252) + 2) + double(n % 17), y = MapY(int(n * 5 % 60) + 1);
      const bool rides = n < riders && !platforms.empty();
      if (rides) {
        const Character& p = *platforms[n % platforms.size()];
        x = p.m_dX + 4;
        y = p.m_dY - 30;
      }
      Character& c = play.AddCharaAt(cd, x, y);
      c.m_bActive = 1;
      if (rides) {
        const Character& p = *platforms[n % platforms.size()];
        c.m_bRiding = 1;
        c.m_nCarrierId = p.m_nId;
        c.m_rcCarrier[0] = p.m_dX;
        c.m_rcCarrier[1] = p.m_dY;
        c.m_rcCarrier[2] = p.m_dRight;
        c.m_rcCarrier[3] = p.m_dBottom;
      }
      walkers.push_back(&c);
    }
    for (int f = 0; f < 4; ++f) {
      play.actors.emplace_back();
      play.actors.back().Setup(2, 1000000 + f, TestChara(1, int8_t(f), 1), MapX(1), MapY(1));
      owners.push_back(&play.actors.back());
    }
    Refill();
  }

  // Shots spread over the stage until the list holds the target count again: bullets that pierce
  // charas, a few swords and a few that clash.
  void Refill() {
    ShotList& list = play.scene.m_ShotList;
    while (list.size() < shotTarget) {
      const int i = fired++;
      ActionData page = ShotPage(SHOTMOVE_STRAIGHT, 2, 0, 1, int8_t(i % 17 == 0 ? 2 : 0));
      page.cCharaPierce = 1;
      page.byDamage = 1;
      const double x = MapX(i * 37 % 254 + 1) + i % 23, y = MapY(i * 53 % 62 + 1) + i % 19;
      Shot* s = play.Fire(*owners[i % 4], page, x, y, 1, 0, i % 29 == 0 ? ACTION_SWORD : ACTION_SHOT, &list);
      if (s) s->m_bActive = 1;
    }
  }

  // The chara part of the sub-step that the solid charas shape: the solid charas move, then every
  // other chara follows its carrier, moves and is resolved against them.
  double SolidPass() {
    for (Character& c : g_CharaList) c.SavePosition();
    for (Character& c : g_CharaList) {
      if (c.m_Chara.cSolid != 1) continue;
      c.MoveX();
      if (c.m_dX > MapX(250) || c.m_dX < MapX(2)) c.m_dVX = -c.m_dVX;
    }
    // The walkers' own moves are the chara pass's, not timed here: every walker follows its carrier
    // first, then all move, then all are resolved (the solid charas stand still meanwhile, so this is
    // what a walk doing the three per chara gives).
    double start = NowUs();
    play.scene.IndexSolids();
    for (Character* c : walkers)
      if (c->m_bRiding) play.scene.FollowCarrier(*c);
    double us = NowUs() - start;
    for (Character* c : walkers) {
      c->ClearContactFlags();
      c->MoveX();
      c->MoveY();
    }
    start = NowUs();
    for (Character* c : walkers) play.scene.CollideSolids(*c, g_CharaList);
    play.scene.DropSolidIndex();
    us += NowUs() - start;
    for (Character* c : walkers) c->m_dVX = c->m_dVY = 0;
    return us;
  }

  double HitPass() {
    const double start = NowUs();
    play.scene.CheckFactionHits();
    const double us = NowUs() - start;
    Refill();
    return us;
  }
};

template <class F>
double Average(int steps, F f) {
  double total = 0;
  for (int i = 0; i < steps; ++i) total += f();
  return total / steps;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  const struct {
    size_t charas, shots;
    int steps;
    bool plain;  // the all-pairs walks finish in reasonable time
  } levels[] = {{100, 500, 200, true}, {1000, 5000, 40, true}, {10000, 20000, 6, true}, {50000, 50000, 4, false}};
  // COLLISION_LEVEL=n runs only the level of n charas; COLLISION_PLAIN=0 leaves out the plain walks
  // and COLLISION_REPEAT=k times the sub-steps by k (for profiles of the indexed passes alone).
  const char* only = std::getenv("COLLISION_LEVEL");
  const char* repeatEnv = std::getenv("COLLISION_REPEAT");
  const int repeat = repeatEnv ? std::max(1, std::atoi(repeatEnv)) : 1;
  const char* plainEnv = std::getenv("COLLISION_PLAIN");
  const bool withPlain = !(plainEnv && std::string(plainEnv) == "0");
  for (const auto& l : levels) {
    if (only && std::to_string(l.charas) != only) continue;
    Field field(l.charas, l.shots);
    const std::string n = std::to_string(l.charas);
    field.play.scene.m_bPlainLoops = false;
    field.SolidPass();
    const double solid = Average(l.steps * repeat, [&] { return field.SolidPass(); });
    const double hits = Average(l.steps * repeat, [&] { return field.HitPass(); });
    std::printf("solid_pass_%s: %.1f us\n", n.c_str(), solid);
    std::printf("hit_pass_%s: %.1f us\n", n.c_str(), hits);
    const int b = g_StageHeader.nSubSteps;
    std::printf("solid_pass_frame_%s: %.1f us\n", n.c_str(), solid * b);
    std::printf("hit_pass_frame_%s: %.1f us\n", n.c_str(), hits * b);
    if (!l.plain || !withPlain) continue;
    field.play.scene.m_bPlainLoops = true;
    const int plainSteps = l.steps > 4 ? l.steps / 4 : 1;
    const double plainSolid = Average(plainSteps, [&] { return field.SolidPass(); });
    const double plainHits = Average(plainSteps, [&] { return field.HitPass(); });
    std::printf("solid_pass_speedup_%s: %.1f x\n", n.c_str(), solid > 0 ? plainSolid / solid : 0.0);
    std::printf("hit_pass_speedup_%s: %.1f x\n", n.c_str(), hits > 0 ? plainHits / hits : 0.0);
  }
  benchmark::Shutdown();
  return 0;
}
