// The built-in stages by the names of their test data: world w stage s is "world<w>-<s>", hell stage n
// is "hell<n>" (routes under tests/data/routes/<name>.txt, replays under tests/data/replays/<name>.rplxk411).
#pragma once

#include <string>
#include <vector>

struct BuiltinStage {
  int world;  // 1.. for a world stage, 0 for a hell stage
  int stage;  // the stage in its world, or the hell stage's number
  std::string Name() const {
    return world ? "world" + std::to_string(world) + "-" + std::to_string(stage) : "hell" + std::to_string(stage);
  }
  // A name gtest accepts for a parameter.
  std::string TestName() const {
    return world ? "world" + std::to_string(world) + "_" + std::to_string(stage) : "hell" + std::to_string(stage);
  }
  // The generated file below the game directory (UTF-8, '/').
  std::string DataFile() const {
    return world ? std::string(reinterpret_cast<const char*>(u8"data/通常")) + std::to_string(world) + "-" +
                       std::to_string(stage) + ".stgxk411"
                 : std::string(reinterpret_cast<const char*>(u8"data/地獄")) + std::to_string(stage) + ".stgxk411";
  }
};

// Stages per world as designed; hell stages 1..8.
inline std::vector<BuiltinStage> BuiltinStageList() {
  const int perWorld[] = {5, 4, 4, 4};
  std::vector<BuiltinStage> all;
  for (int w = 1; w <= 4; ++w)
    for (int s = 1; s <= perWorld[w - 1]; ++s) all.push_back({w, s});
  for (int n = 1; n <= 8; ++n) all.push_back({0, n});
  return all;
}
