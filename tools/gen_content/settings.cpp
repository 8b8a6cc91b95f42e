// "System.ini" for a first run and the user_data folders the writers need.
#include <string>

#include "gen.h"

namespace gen {

bool WriteSettings(const std::string& gameDir) {
  // Values by position: back end (2: ask at start-up), windowed, depth (0: the desktop's), vsync
  // (2: automatic), a value without effect, FPS text off, game switch 0.
  const std::string ini =
      "Direct3D=2\r\n"
      "Window=1\r\n"
      "Bpp=0\r\n"
      "VSync=2\r\n"
      "Reserved=0\r\n"
      "FPS=0\r\n"
      "Game=0\r\n";
  if (!SaveBytes(gameDir + "/System.ini", std::vector<uint8_t>(ini.begin(), ini.end()))) return false;
  // Empty folders do not survive every copy; a marker file keeps each one.
  for (const char* sub : {"user_data/stgx", "user_data/rplx", "user_data/pltx"}) {
    const std::string dir = gameDir + "/" + sub;
    if (!MakeDirs(dir) || !SaveBytes(dir + "/.keep", {})) return false;
  }
  return true;
}

}  // namespace gen
