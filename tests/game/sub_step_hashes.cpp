/*
 * Reduces the play state to one 64-bit hash per sub-step, so that two runs can be compared as
 * lists of numbers. A live SubStepHashes hooks CollectSubStep into play through g_SubStepHook, and
 * the hook finds it through s_collector. FirstDifference then tells where two collected lists
 * part.
 */
#include "sub_step_hashes.h"

#include <gtest/gtest.h>

#include "audio_input/pad.h"
#include "game/game_scene.h"
#include "game/input_log.h"
#include "game/objects/character.h"
#include "game/objects/item.h"
#include "game/objects/player.h"
#include "game_harness.h"

namespace {

SubStepHashes* s_collector = nullptr;

void CollectSubStep() {
  if (s_collector && g_GameScene) s_collector->hashes.push_back(SceneStateHash(*g_GameScene));
}

}  // namespace

uint64_t SceneStateHash(const GameScene& scene) {
  StateHash s;
  HashPlayer(s, g_Player);
  for (const Character& c : g_CharaList) HashCharacter(s, c);
  // Each list's size follows its elements, so the hash also covers where one list ends and the
  // next begins.
  s.Add(g_CharaList.size());
  for (const Shot& o : scene.m_ShotList) HashShot(s, o);
  s.Add(scene.m_ShotList.size());
  for (const Item& o : g_Items) HashItem(s, o);
  s.Add(g_Items.size());
  HashAxis(s, scene.m_ScrollX);
  HashAxis(s, scene.m_ScrollY);
  for (int32_t v : {scene.m_nState, scene.m_nTime, scene.m_nPointGot, scene.m_nPointAll, scene.m_nGoalStage,
                    scene.m_nFrame, scene.m_nSubStep, scene.m_nCharaId, scene.m_nItemId, scene.m_nShotId,
                    scene.m_nPopupCount, static_cast<int32_t>(scene.m_Messages.size())})
    s.Add(v);
  s.Add(scene.m_dwSwitch);
  s.Add(scene.m_dwAwakeGroups);
  s.Add(g_InputLog.m_nCursor);
  s.Add(g_Pad.wDir);
  s.Add(g_Pad.wButton);
  s.Add(g_Pad.nDirNumber);
  return s.h;
}

SubStepHashes::SubStepHashes() {
  EXPECT_EQ(s_collector, nullptr) << "one collector at a time";
  s_collector = this;
  g_SubStepHook = &CollectSubStep;
}

SubStepHashes::~SubStepHashes() {
  // Null is enough here, with no earlier hook to restore, because only one collector lives at a
  // time.
  g_SubStepHook = nullptr;
  s_collector = nullptr;
}

std::vector<uint64_t> SubStepHashes::Take() {
  std::vector<uint64_t> out;
  // The swap leaves hashes empty, so the next Take returns only later sub-steps.
  out.swap(hashes);
  return out;
}

std::string FirstDifference(const std::vector<uint64_t>& expected, const std::vector<uint64_t>& actual) {
  const size_t n = std::min(expected.size(), actual.size());
  for (size_t i = 0; i < n; ++i)
    if (expected[i] != actual[i]) return "they part at sub-step " + std::to_string(i + 1) + " of " + std::to_string(n);
  // Reached only when the shared part agrees: lengths 2 and 3 give "one ends after 2 sub-steps,
  // the other after 3".
  if (expected.size() != actual.size())
    return "one ends after " + std::to_string(n) + " sub-steps, the other after " +
           std::to_string(std::max(expected.size(), actual.size()));
  return "";
}
