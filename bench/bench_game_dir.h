// A game folder of its own for a benchmark, in the temp folder: the generated pictures, sounds and tunes (and
// the built-in stages when asked) linked, the user data copied, and a System.ini when one is given.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

inline std::filesystem::path MakeBenchGameDir(const char* name, bool withStages, const char* systemIni) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path game = OSTRELLE_GAME_DIR;
  for (const char* folder : {"bmp", "wave", "midi", "data"})
    if (withStages || std::string(folder) != "data") fs::create_directory_symlink(game / folder, dir / folder);
  fs::copy(game / "user_data", dir / "user_data", fs::copy_options::recursive);
  if (systemIni) std::ofstream(dir / "System.ini", std::ios::binary) << systemIni;
  return dir;
}

// Direct3D off, windowed, 32 bits, no vertical sync, no frame cap.
inline constexpr const char* kBenchSystemIniWindowed =
    "Direct3D=0\r\nWindow=1\r\nBpp=32\r\nVSync=0\r\nReserved=0\r\nFPS=0\r\nGame=0\r\n";
