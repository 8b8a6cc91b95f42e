// Routes through the built-in stages: the keys held on each play frame, as runs of (frames, keys), one
// small text file per stage under tests/data/routes/. A line is "FRAMES KEYS": KEYS letters of L R U D
// (directions) and Z X C V (buttons A..D), or "-" for none; '#' starts a comment.
#pragma once

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "audio_input/pad.h"
#include "platform/host/headless/headless.h"
#include "platform/keys.h"

struct RouteRun {
  int frames = 0;
  uint16_t dir = 0;     // PAD_LEFT ...
  uint16_t button = 0;  // 1 A, 2 B, 4 C, 8 D
  bool operator==(const RouteRun&) const = default;
};

// False with a message naming the line when the text is not a route.
inline bool ParseRoute(const std::string& text, std::vector<RouteRun>* out, std::string* err) {
  out->clear();
  std::istringstream in(text);
  std::string line;
  for (int n = 1; std::getline(in, line); ++n) {
    const size_t hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::string frames, keys, extra;
    if (!(words >> frames)) continue;
    RouteRun run;
    bool ok = static_cast<bool>(words >> keys) && !(words >> extra) && frames.find_first_not_of("0123456789") == std::string::npos &&
              frames.size() <= 6;
    if (ok) run.frames = std::stoi(frames);
    if (ok && keys != "-") {
      for (char k : keys) {
        switch (k) {
          case 'L': run.dir |= PAD_LEFT; break;
          case 'R': run.dir |= PAD_RIGHT; break;
          case 'U': run.dir |= PAD_UP; break;
          case 'D': run.dir |= PAD_DOWN; break;
          case 'Z': run.button |= 1; break;
          case 'X': run.button |= 2; break;
          case 'C': run.button |= 4; break;
          case 'V': run.button |= 8; break;
          default: ok = false;
        }
      }
    }
    if (!ok || run.frames == 0) {
      *err = "line " + std::to_string(n) + ": \"" + line + "\" is not FRAMES KEYS";
      return false;
    }
    out->push_back(run);
  }
  return true;
}

inline std::string FormatRoute(const std::vector<RouteRun>& runs) {
  std::string s;
  for (const RouteRun& r : runs) {
    std::string keys;
    const char* dirs = "LRUD";
    const char* buttons = "ZXCV";
    for (int i = 0; i < 4; ++i) {
      if (r.dir & (1 << i)) keys += dirs[i];
    }
    for (int i = 0; i < 4; ++i) {
      if (r.button & (1 << i)) keys += buttons[i];
    }
    s += std::to_string(r.frames) + " " + (keys.empty() ? "-" : keys) + "\n";
  }
  return s;
}

inline bool ReadRoute(const std::string& path, std::vector<RouteRun>* out, std::string* err) {
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    *err = path + ": cannot be read";
    return false;
  }
  std::ostringstream all;
  all << f.rdbuf();
  if (!ParseRoute(all.str(), out, err)) {
    *err = path + ": " + *err;
    return false;
  }
  return true;
}

// The keys of play frame `frame` (0-based); none past the route's end.
inline void RouteKeysAt(const std::vector<RouteRun>& runs, int frame, uint16_t* dir, uint16_t* button) {
  *dir = *button = 0;
  for (const RouteRun& r : runs) {
    if (frame < r.frames) {
      *dir = r.dir;
      *button = r.button;
      return;
    }
    frame -= r.frames;
  }
}

// Holds the keys of a route run on the headless host (the arrows and Z X C V), releasing the others.
inline void HoldRouteKeys(uint16_t dir, uint16_t button) {
  constexpr int kArrowKeys[4] = {plat::kVkLeft, plat::kVkRight, plat::kVkUp, plat::kVkDown};
  constexpr int kButtonKeys[4] = {'Z', 'X', 'C', 'V'};
  for (int i = 0; i < 4; ++i) {
    plat::headless::SetKey(kArrowKeys[i], (dir >> i) & 1);
    plat::headless::SetKey(kButtonKeys[i], (button >> i) & 1);
  }
}
