#include "platform/host.h"

#include <atomic>

#include "platform/host/headless/headless.h"
#include "platform/host/sdl/sdl_host.h"

namespace plat {
namespace {
// Headless until InitHost(Sdl): tests and tools need no set-up.
std::atomic<HostKind> g_kind{HostKind::Headless};
}  // namespace

bool InitHost(HostKind kind) {
  if (kind == HostKind::Sdl) {
    if (g_kind.load() == HostKind::Sdl) return true;
    if (!sdl::StartSdl()) return false;
    g_kind.store(HostKind::Sdl);
    return true;
  }
  ShutdownHost();
  headless::Reset();
  return true;
}

void ShutdownHost() {
  if (g_kind.load() == HostKind::Sdl) {
    sdl::StopSdl();
    g_kind.store(HostKind::Headless);
  }
}

HostKind CurrentHost() { return g_kind.load(); }
bool IsHeadless() { return g_kind.load() == HostKind::Headless; }

}  // namespace plat
