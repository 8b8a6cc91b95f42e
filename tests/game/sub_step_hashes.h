// The state of the whole game scene after every sub-step of play, for the replay checks: an attempt
// and its playback must agree at every sub-step, not only at the frames.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class GameScene;

// Every object of play (the hero and its shots, the charas, the charas' shots, the items), the camera,
// the scene's play values, the input log's cursor and the pad as the sub-step used it.
uint64_t SceneStateHash(const GameScene& scene);

// Collects SceneStateHash of the live game scene after each sub-step the play frame runs, for as long
// as it lives (one at a time).
class SubStepHashes {
 public:
  SubStepHashes();
  ~SubStepHashes();
  SubStepHashes(const SubStepHashes&) = delete;
  SubStepHashes& operator=(const SubStepHashes&) = delete;

  // Takes the hashes collected so far.
  std::vector<uint64_t> Take();

  std::vector<uint64_t> hashes;
};

// "" when the two runs agree; else where they part: the first sub-step that differs (counted from 1),
// or the one where the shorter run ends.
std::string FirstDifference(const std::vector<uint64_t>& expected, const std::vector<uint64_t>& actual);
