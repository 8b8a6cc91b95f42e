// The environment variable that SDL programs read a soundfont list from (':' or ';' separated).
// Honoured on every host, so that tests can point the devices at fonts of their own.
#pragma once

namespace plat {

inline constexpr char kSoundFontsVariable[] = "SDL_SOUNDFONTS";

}  // namespace plat
