// The host the platform layer stands on: a real window, sound and input, or headless (tests and
// benchmarks: no window, virtual clock, scripted input and dialog answers). Chosen once here;
// the services call it through host/host_api.h.
#pragma once

namespace plat {

enum class HostKind { Sdl, Headless };

// Also sets what the process does on signals (a write past the file-size limit fails instead of
// killing it).
bool InitHost(HostKind kind);
void ShutdownHost();
HostKind CurrentHost();

}  // namespace plat
