// The host the platform layer stands on: SDL2 (a real window, sound and input) or headless
// (tests and benchmarks: no window, virtual clock, scripted input and dialog answers).
#pragma once

namespace plat {

enum class HostKind { Sdl, Headless };

bool InitHost(HostKind kind);
void ShutdownHost();
HostKind CurrentHost();
bool IsHeadless();

}  // namespace plat
